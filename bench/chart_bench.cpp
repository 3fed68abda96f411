// One frame of the trend chart in its sliding state: four points in, one paint of the
// 385 x 402 chart into an image; our chart against Qt Charts with the same data. Then a day
// of history looked at through zoomed views, against the live frame at 25,000 points
// measured in the same run, and the cursor's search for the nearest point.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QTemporaryDir>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/day_recording.h"
#include "recording/recording_reader.h"
#include "report/run_report.h"
#include "trend/span_stats.h"
#include "trend/trend_store_sink.h"
#include "view/recording_viewer.h"
#include "view/trend_chart.h"

namespace quorvel {
namespace {

constexpr double kStep = 0.04;  // the display refresh

QApplication& App() {
    static int argc = 1;
    static char name[] = "quorvel-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

std::array<float, 4> Values(double t) {
    return {static_cast<float>(5 + 4 * std::sin(t)), static_cast<float>(12 + 6 * std::cos(t / 3)),
            static_cast<float>(17 + 3 * std::sin(t * 7)),
            static_cast<float>(-3 + std::sin(t / 11))};
}

// The live chart at its sliding state with `points` points a line in its window.
struct LiveChart {
    explicit LiveChart(size_t points) : window(points * kStep) {
        chart.resize(385, 402);
        chart.ApplyChartSettings(0, "-10", "30", window);
        // Filled through the display refresh's own step, so the window holds them all.
        for (size_t i = 0; i < points; ++i) Step(window);
    }
    void Step(double windowSeconds) {
        const std::array<float, 4> v = Values(t);
        m.Ch1 = v[0], m.Ch2 = v[1], m.Fx1 = v[2], m.Fx2 = v[3];
        chart.UpdateTrend(t, m, windowSeconds);
        t += kStep;
    }
    void Frame() {
        Step(window - kStep);  // sliding
        chart.Render(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    TrendChart chart;
    double window;
    double t = 0;
    MeasurementSet m;
    QImage image{385, 402, QImage::Format_RGB32};
};

void BM_ChartFrame_Own(benchmark::State& state) {
    App();
    LiveChart live(static_cast<size_t>(state.range(0)));
    for (auto _ : state) live.Frame();
    const double perPoint =
        static_cast<double>(live.chart.Store().BytesUsed()) / live.chart.Store().Size();
    state.counters["bytes_per_point"] = perPoint / 4.0;
    // The chart keeps every measurement: a day's history at the module's top rate.
    state.counters["day_at_100Hz_MB"] = perPoint * 8640000 / 1e6;
}
// The last: a day of measurements at 100 Hz, the history the live chart holds at most.
BENCHMARK(BM_ChartFrame_Own)
    ->Arg(25000)
    ->Arg(250000)
    ->Arg(2160000)
    ->Arg(8640000)
    ->Unit(benchmark::kMillisecond);

// The yardstick of the zoomed views: a live frame at 25,000 points, the median of 500 after
// 50 to warm up (the median, as the machines are shared), measured once a run.
double LiveFrameSeconds() {
    static const double seconds = [] {
        LiveChart live(25000);
        for (int i = 0; i < 50; ++i) live.Frame();
        std::vector<double> frames;
        for (int i = 0; i < 500; ++i) frames.push_back(SecondsOf([&] { live.Frame(); }));
        return Median(std::move(frames));
    }();
    return seconds;
}

// A day of points (2,160,000 a line at the display rate), shared by the runs below.
TrendChart& DayChart(size_t points) {
    static std::unique_ptr<TrendChart> chart;
    if (!chart || chart->Store().Size() != points) {
        chart = std::make_unique<TrendChart>();
        chart->resize(385, 402);
        chart->ApplyChartSettings(0, "-10", "30", 10);
        for (size_t i = 0; i < points; ++i) chart->AddPoints(i * kStep, Values(i * kStep));
    }
    return *chart;
}

// One frame of a view of `span` seconds at a random place in the day; the figure is the
// ratio of its median to the live frame's at 25,000 points (at most 2).
void BM_ChartFrame_Zoomed(benchmark::State& state) {
    App();
    const double yardstick = LiveFrameSeconds();
    TrendChart& chart = DayChart(static_cast<size_t>(state.range(0)));
    const double span = static_cast<double>(state.range(1));
    const double first = chart.Store().X(0);
    const double last = chart.Store().X(chart.Store().Size() - 1);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(first, std::max(first, last - span));
    QImage image(chart.size(), QImage::Format_RGB32);
    std::vector<double> frames;
    for (auto _ : state) {
        const double min = place(random);
        frames.push_back(SecondsOf([&] {
            chart.ShowTime(min, min + span);
            chart.Render(image);
            benchmark::DoNotOptimize(image.constBits());
        }));
    }
    state.counters["x_live_25000"] = Median(std::move(frames)) / yardstick;
    state.counters["bytes_per_point"] =
        static_cast<double>(chart.Store().BytesUsed()) / (chart.Store().Size() * 4.0);
}
BENCHMARK(BM_ChartFrame_Zoomed)
    ->ArgsProduct({{2160000}, {1, 10, 60, 600, 3600, 21600, 86400}})
    ->ArgNames({"points", "span_s"})
    ->Unit(benchmark::kMillisecond);

// The figures of the view (StatsOfSpan) for a span of `span` seconds at a random place in a
// day's history: the ratio of their median to the live frame's at 25,000 points (at most 1).
void BM_SpanStats(benchmark::State& state) {
    App();
    const double yardstick = LiveFrameSeconds();
    TrendChart& chart = DayChart(2160000);
    const double span = static_cast<double>(state.range(0));
    const double first = chart.Store().X(0);
    const double last = chart.Store().X(chart.Store().Size() - 1);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> place(first, std::max(first, last - span));
    std::vector<double> figures;
    for (auto _ : state) {
        const double min = place(random);
        figures.push_back(SecondsOf(
            [&] { benchmark::DoNotOptimize(StatsOfSpan(chart.Store(), min, min + span)); }));
    }
    state.counters["x_live_25000"] = Median(std::move(figures)) / yardstick;
}
BENCHMARK(BM_SpanStats)
    ->Arg(1)
    ->Arg(60)
    ->Arg(3600)
    ->Arg(21600)
    ->Arg(86400)
    ->ArgName("span_s")
    ->Unit(benchmark::kMicrosecond);

// The cursor's point: the nearest in time to a random moment of the day, O(log n).
// The day's recording read on every core into the store of `plot`, as the viewer does.
void ShowDay(RecordingPlot& plot) {
    TrendStore store;
    std::vector<size_t> breaks;
    TrendStoreSink sink(store, breaks);
    ReadOptions options;
    options.regional = RegionalSettings::Polish();
    const ReadResult result = ReadRecording({DayRecording()}, sink, options);
    plot.ShowRecording(std::move(store), {}, result.summary);
}

// A day's recording at 100 records a second (8.64 million points a line) opened in the
// viewer and drawn whole, its first frame and the frames after it, against the live frame
// at 25,000 points (at most 2, the budget of the history's zoomed frames).
void BM_ViewerFirstFrame(benchmark::State& state) {
    App();
    const double yardstick = LiveFrameSeconds();
    static RecordingPlot* plot = [] {
        auto* recording = new RecordingPlot;
        recording->resize(385, 402);
        ShowDay(*recording);
        return recording;
    }();
    QImage image(plot->size(), QImage::Format_RGB32);
    // The text engine's first glyphs are not the recording's: an empty plot draws them first.
    RecordingPlot empty;
    empty.resize(plot->size());
    empty.Render(image);
    const auto frame = [&] {
        plot->GoLive();
        plot->Render(image);
        benchmark::DoNotOptimize(image.constBits());
    };
    // The first frame of a day just read, as the viewer draws it once the reading is done.
    // One such frame alone is too few to tell on a shared machine: the day is read again for
    // each of 5, and their median is the figure.
    std::vector<double> firsts;
    for (int i = 0; i < 5; ++i) {
        RecordingPlot fresh;
        fresh.resize(plot->size());
        ShowDay(fresh);
        firsts.push_back(SecondsOf([&] {
            fresh.Render(image);
            benchmark::DoNotOptimize(image.constBits());
        }));
    }
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(SecondsOf(frame));
    state.counters["first_x_live_25000"] = Median(std::move(firsts)) / yardstick;
    state.counters["x_live_25000"] = Median(std::move(frames)) / yardstick;
    state.counters["points"] = static_cast<double>(plot->Store().Size());
}
BENCHMARK(BM_ViewerFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// A day's recording from the file to the viewer's first full plot: read into the store on
// every core, handed to the plot and drawn once, against the day's figures alone read in
// turn with it (`quorvel-cli stats`).
void BM_ViewerFirstPlot(benchmark::State& state) {
    App();
    DayRecording();  // made before the clock runs
    QImage image(385, 402, QImage::Format_RGB32);
    {
        RecordingPlot empty;  // the text engine's first glyphs are not the recording's
        empty.resize(image.size());
        empty.Render(image);
    }
    std::vector<double> figures, runs;
    for (auto _ : state) {
        figures.push_back(DayFiguresSeconds());
        auto plot = std::make_unique<RecordingPlot>();
        plot->resize(image.size());
        runs.push_back(SecondsOf([&] {
            ShowDay(*plot);
            plot->Render(image);
            benchmark::DoNotOptimize(image.constBits());
        }));
        state.PauseTiming();  // the store's memory given back is not reading
        plot.reset();
        state.ResumeTiming();
    }
    state.counters["x_figures"] = Median(std::move(runs)) / Median(std::move(figures));
}
BENCHMARK(BM_ViewerFirstPlot)->Unit(benchmark::kMillisecond)->Iterations(7);

// A day's report, from the file to the PDF (read into the store on every core, the chart at
// print resolution, the figures, every file's SHA-256 and the seal's check), against the
// day's figures alone read in turn with it (`quorvel-cli stats`).
void BM_RunReport(benchmark::State& state) {
    App();
    RunReportRequest request;
    request.files = {DayRecording()};  // made before the clock runs
    request.regional = RegionalSettings::Polish();
    const QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("raport.pdf"));
    std::vector<double> figures, runs;
    for (auto _ : state) {
        figures.push_back(DayFiguresSeconds());
        QString error;
        runs.push_back(SecondsOf([&] {
            if (MakeRunReport(request, pdf, error) != RunReportStatus::Made) {
                state.SkipWithError(qPrintable(error));
            }
        }));
    }
    state.counters["x_stats"] = Median(std::move(runs)) / Median(std::move(figures));
}
BENCHMARK(BM_RunReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChartCursor(benchmark::State& state) {
    App();
    const TrendStore& store = DayChart(static_cast<size_t>(state.range(0))).Store();
    std::mt19937 random(9);
    std::uniform_real_distribution<double> moment(store.X(0), store.X(store.Size() - 1));
    for (auto _ : state) benchmark::DoNotOptimize(store.Nearest(moment(random)));
}
BENCHMARK(BM_ChartCursor)->Arg(2160000)->Unit(benchmark::kNanosecond);

void BM_ChartFrame_QtCharts(benchmark::State& state) {
    App();
    const auto points = static_cast<size_t>(state.range(0));
    auto* chart = new QChart();
    std::array<QLineSeries*, 4> series;
    double t = 0;
    std::array<QList<QPointF>, 4> initial;
    for (size_t i = 0; i < points; ++i, t += kStep) {
        const auto v = Values(t);
        for (int s = 0; s < 4; ++s) initial[s].append(QPointF(t, v[s]));
    }
    auto* x = new QValueAxis();
    auto* y = new QValueAxis();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    y->setRange(-10, 30);
    for (int s = 0; s < 4; ++s) {
        series[s] = new QLineSeries();
        series[s]->replace(initial[s]);
        chart->addSeries(series[s]);
        series[s]->attachAxis(x);
        series[s]->attachAxis(y);
    }
    QChartView view(chart);
    view.resize(385, 402);
    QImage image(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        const auto v = Values(t);
        for (int s = 0; s < 4; ++s) {
            series[s]->append(t, v[s]);
            series[s]->remove(0);
        }
        x->setRange(t - points * kStep, t);
        t += kStep;
        QPainter painter(&image);
        view.render(&painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bytes_per_point"] = sizeof(QPointF);
}
BENCHMARK(BM_ChartFrame_QtCharts)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
