// The chart's look back through its history, driven as the user does: wheel, drags,
// double-click, Esc and the cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

#include "record/record_writer.h"
#include "recording/recording_reader.h"
#include "regional/date_time_text.h"
#include "trend/span_stats.h"
#include "view/trend_chart.h"
#include "view/trend_overlay.h"

namespace quorvel {
namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr double kSpikeTime = 1800;  // line 1 reaches 75 here
constexpr double kDipTime = 2700;    // line 2 reaches -60 here

// An hour at the display rate, the lines flat at 0, 5, -20 and -30 but for one spike and
// one dip, shown live in a window of an hour over -100..100.
struct HourChart {
    HourChart() {
        chart.resize(385, 402);
        chart.SetRegional(RegionalSettings::Polish());
        chart.ApplyChartSettings(0, "-100", "100", 3600);
        for (int i = 0; i < 90000; ++i) {
            const double t = i * 0.04;
            MeasurementSet m{0, 5, -20, -30, 0, 0, {}};
            if (std::abs(t - kSpikeTime) < 0.01) m.Ch1 = 75;
            if (std::abs(t - kDipTime) < 0.01) m.Ch2 = -60;
            chart.UpdateTrend(t, m, 3600);
        }
    }
    QPoint At(double t, double value) const {
        const QRect plot = chart.PlotRect();
        const double x =
            (t - chart.BottomMin()) * plot.width() / (chart.BottomMax() - chart.BottomMin());
        const double y =
            (chart.LeftMax() - value) * (plot.height() - 1) / (chart.LeftMax() - chart.LeftMin());
        return QPoint(plot.left() + static_cast<int>(x),
                      plot.top() + static_cast<int>(std::lround(y)));
    }
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(at, chart.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &event);
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, chart.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(&chart, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::MouseButton button) {
        Mouse(QEvent::MouseButtonPress, from, button);
        Mouse(QEvent::MouseMove, (from + to) / 2, button);
        Mouse(QEvent::MouseMove, to, button);
        Mouse(QEvent::MouseButtonRelease, to, button);
    }
    bool LiveButtonShown() const {
        return chart.findChild<QToolButton*>(QStringLiteral("LiveButton"))->isVisibleTo(&chart);
    }
    // The topmost and lowest row of the plot holding a colour, and a column where it is.
    struct Extent {
        int top = -1;
        int bottom = -1;
        int columnAtTop = -1;
    };
    Extent Find(const QImage& image, QRgb rgb) const {
        Extent e;
        const QRect plot = chart.PlotRect();
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            for (int x = plot.left(); x <= plot.right(); ++x) {
                if (image.pixel(x, y) != rgb) continue;
                if (e.top < 0) {
                    e.top = y;
                    e.columnAtTop = x;
                }
                e.bottom = y;
            }
        }
        return e;
    }
    TrendChart chart;
};

// The day's extremes are on the plot at every zoom: a spike of one point among 90,000 is
// drawn at its height when the hour is squeezed into the plot and when a second is spread
// over it.
TEST(TrendChartNavigation, AZoomedViewShowsTheKnownExtremes) {
    HourChart h;
    const QImage hour = h.chart.Picture();
    EXPECT_EQ(h.Find(hour, kRed).top, h.At(kSpikeTime, 75).y());
    EXPECT_EQ(h.Find(hour, kGreen).bottom, h.At(kDipTime, -60).y());

    // Zoom in on the spike: 40 notches of the wheel at its column.
    for (int i = 0; i < 40; ++i) h.Wheel(h.At(kSpikeTime, 0), 120);
    EXPECT_NEAR(h.chart.BottomMax() - h.chart.BottomMin(), 1.0, 1e-9);
    EXPECT_LE(h.chart.BottomMin(), kSpikeTime);
    EXPECT_GE(h.chart.BottomMax(), kSpikeTime);
    const QImage second = h.chart.Picture();
    const HourChart::Extent spike = h.Find(second, kRed);
    EXPECT_EQ(spike.top, h.At(kSpikeTime, 75).y());
    EXPECT_EQ(spike.columnAtTop, h.At(kSpikeTime, 75).x());
    EXPECT_EQ(h.Find(second, kGreen).bottom, h.At(kSpikeTime, 5).y());  // the dip is elsewhere
    EXPECT_EQ(second, [&] {
        QImage naive(h.chart.size(), QImage::Format_RGB32);
        h.chart.Render(naive, true);
        return naive;
    }());
}

TEST(TrendChartNavigation, WheelAndDragsHoldTheViewUntilDoubleClickOrEsc) {
    HourChart h;
    EXPECT_TRUE(h.chart.Live());
    EXPECT_FALSE(h.LiveButtonShown());

    // The wheel zooms time around the pointer.
    const QPoint middle = h.At(kSpikeTime, 0);
    const double anchor = h.chart.TimeAt(middle.x());
    h.Wheel(middle, 120);
    EXPECT_FALSE(h.chart.Live());
    EXPECT_TRUE(h.LiveButtonShown());
    EXPECT_NEAR(h.chart.BottomMax() - h.chart.BottomMin(), 3600 / 1.25, 1e-6);
    EXPECT_NEAR(h.chart.TimeAt(middle.x()), anchor, 1e-6);

    // Held: new points go into the history, the view stays.
    const double min = h.chart.BottomMin();
    h.chart.UpdateTrend(3600, MeasurementSet{}, 3600);
    EXPECT_EQ(h.chart.BottomMin(), min);
    EXPECT_EQ(h.chart.Store().Size(), 90001u);

    // A left drag pans time by the pixels dragged, a right drag the values.
    const double perPixel =
        (h.chart.BottomMax() - h.chart.BottomMin()) / h.chart.PlotRect().width();
    h.Drag(middle, middle + QPoint(40, 0), Qt::LeftButton);
    EXPECT_NEAR(h.chart.BottomMin(), min - 40 * perPixel, 1e-6);
    h.Drag(middle, middle + QPoint(0, 33), Qt::RightButton);
    EXPECT_GT(h.chart.LeftMin(), -100);
    EXPECT_NEAR(h.chart.LeftMax() - h.chart.LeftMin(), 200, 1e-9);
    // Shift and the wheel zoom the values.
    h.Wheel(middle, -120, Qt::ShiftModifier);
    EXPECT_NEAR(h.chart.LeftMax() - h.chart.LeftMin(), 250, 1e-9);

    // Esc returns to the live window and the user's range.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&h.chart, &escape);
    EXPECT_TRUE(h.chart.Live());
    EXPECT_FALSE(h.LiveButtonShown());
    EXPECT_EQ(h.chart.BottomMax(), 3600);
    EXPECT_EQ(h.chart.LeftMin(), -100);
    EXPECT_EQ(h.chart.LeftMax(), 100);

    // So does a double-click, and the button.
    h.Wheel(middle, 120);
    h.Mouse(QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
    EXPECT_TRUE(h.chart.Live());
    h.Wheel(middle, 120);
    h.chart.findChild<QToolButton*>(QStringLiteral("LiveButton"))->click();
    EXPECT_TRUE(h.chart.Live());
}

// The cursor stands at the point nearest the pointer, and its box gets that point's values.
TEST(TrendChartNavigation, CursorAtTheNearestPoint) {
    HourChart h;
    for (int i = 0; i < 40; ++i) h.Wheel(h.At(kSpikeTime, 0), 120);  // a second on the plot
    std::optional<std::array<float, 4>> shown;
    h.chart.SetValueTexts([&](const std::array<float, 4>& values) {
        shown = values;
        return std::array<QString, 4>{};
    });
    // 0.015 s after the spike: the spike (0.04 s apart from its neighbours) is nearest.
    const QPoint pointer = h.At(kSpikeTime + 0.015, 0);
    h.Mouse(QEvent::MouseMove, pointer, Qt::NoButton);
    const QImage painted = h.chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ((*shown)[0], 75.0f);
    const QRect plot = h.chart.PlotRect();
    const int column = h.At(kSpikeTime, 0).x();
    EXPECT_EQ(painted.pixel(column, plot.bottom() - 2), qRgb(90, 90, 90));
}

// Looking back on the right half of the plot: the cursor's box goes below "Na żywo" instead
// of under it, and the time labels at the ends are drawn whole.
TEST(TrendChartNavigation, TheCursorBoxAndTheLabelsStayInSight) {
    HourChart h;
    h.chart.show();  // laid out: the button at its place
    QApplication::processEvents();
    h.Wheel(h.At(kSpikeTime, 0), 120);
    ASSERT_TRUE(h.LiveButtonShown());
    const QRect button = h.chart.findChild<QToolButton*>(QStringLiteral("LiveButton"))->geometry();
    const QRect plot = h.chart.PlotRect();
    // The pointer where the box, beside the line on its right, reaches under the button
    // (where that is depends on the font's widths).
    int boxTop = -1;
    for (int x = plot.left() + 4; x < button.left() && boxTop < 0; x += 4) {
        h.Mouse(QEvent::MouseMove, QPoint(x, plot.center().y()), Qt::NoButton);
        const QImage painted = h.chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int line = -1;
        for (int c = plot.left(); c <= plot.right() && line < 0; ++c) {
            if (painted.pixel(c, plot.bottom() - 2) == qRgb(90, 90, 90)) line = c;
        }
        if (line < 0) continue;
        int top = -1;
        for (int y = plot.top(); y <= plot.bottom() && top < 0; ++y) {
            if (painted.pixel(line + 6, y) == qRgb(160, 160, 160)) top = y;
        }
        if (top < 0) continue;  // the box is on the line's left
        int right = line + 6;
        while (right + 1 < painted.width() &&
               painted.pixel(right + 1, top) == qRgb(160, 160, 160)) {
            ++right;
        }
        if (right > button.left()) boxTop = top;
    }
    ASSERT_GE(boxTop, 0) << "no box seen reaching under the button's column: hidden by it?";
    EXPECT_GT(boxTop, button.bottom());

    // Live, a window of 10 s ending on a labelled second: its label is drawn whole, left of
    // the widget's edge, not centred past it.
    TrendChart live;
    live.resize(385, 402);
    live.SetRegional(RegionalSettings::Polish());
    live.ApplyChartSettings(0, "-100", "100", 10);
    for (int i = 0; i <= 250; ++i) live.UpdateTrend(i * 0.04, MeasurementSet{}, 10);
    const QImage labels = live.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(labels.width() - 40, live.PlotRect().bottom() + 3, 40,
                     QFontMetrics(live.font()).height());
    int inkColumns = 0;
    bool inkAtTheEdge = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        bool ink = false;
        for (int y = area.top(); y <= area.bottom(); ++y) ink |= qGray(labels.pixel(x, y)) < 128;
        inkColumns += ink ? 1 : 0;
        if (x >= labels.width() - 2) inkAtTheEdge |= ink;
    }
    EXPECT_GT(inkColumns, 10);   // the label is there
    EXPECT_FALSE(inkAtTheEdge);  // and not cut by the edge
}

TEST(TrendChartNavigation, PictureIntoAPngFile) {
    HourChart h;
    QTemporaryDir folder;
    ASSERT_TRUE(h.chart.SavePictureTo(folder.filePath(QStringLiteral("wykres"))));
    const QImage saved(folder.filePath(QStringLiteral("wykres.png")));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), h.chart.Picture());
    // A folder that is not there: said, not silently lost.
    EXPECT_FALSE(h.chart.SavePictureTo(folder.filePath(QStringLiteral("brak/wykres.png"))));
}

// Clicks set the markers on the nearest points; a double-click sets none, and Esc clears
// them before it goes live. The markers stay on their points while the view moves.
TEST(TrendChartNavigation, TwoMarkersByClicks) {
    HourChart h;
    h.Wheel(h.At(kSpikeTime, 0), 120);
    const auto click = [&](QPoint at) {
        h.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        h.Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    };
    const TrendStore& store = h.chart.Store();
    const QPoint spike = h.At(kSpikeTime, 0), dip = h.At(kDipTime, 0);
    click(spike);
    const size_t a = store.Nearest(h.chart.TimeAt(spike.x()));
    EXPECT_EQ(h.chart.Markers().PointA(store), a);
    click(dip);
    const size_t b = store.Nearest(h.chart.TimeAt(dip.x()));
    auto reading = h.chart.Markers().Read(store);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->dt, store.X(b) - store.X(a));
    // Moved and zoomed, the markers keep their points; they are drawn where those are.
    h.Drag(spike, spike + QPoint(30, 0), Qt::LeftButton);
    h.Wheel(spike, 120);
    EXPECT_EQ(h.chart.Markers().PointA(store), a);
    const QImage picture = h.chart.Picture();
    const int column = h.chart.Renderer().MapX(store.X(a));
    const QRect plot = h.chart.PlotRect();
    int dark = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        dark += picture.pixel(column, y) == qRgb(40, 40, 40);
    EXPECT_GT(dark, plot.height() / 4);
    // A double-click goes live and leaves the markers as they were.
    h.Mouse(QEvent::MouseButtonPress, dip, Qt::LeftButton);
    h.Mouse(QEvent::MouseButtonRelease, dip, Qt::LeftButton);
    h.Mouse(QEvent::MouseButtonDblClick, dip, Qt::LeftButton);
    h.Mouse(QEvent::MouseButtonRelease, dip, Qt::LeftButton);
    EXPECT_TRUE(h.chart.Live());
    EXPECT_TRUE(h.chart.Markers().Read(store));
    EXPECT_EQ(h.chart.Markers().PointA(store), a);
    // Esc: first the markers, then the held view.
    h.Wheel(spike, 120);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&h.chart, &escape);
    EXPECT_TRUE(h.chart.Markers().Empty());
    EXPECT_FALSE(h.chart.Live());
    QApplication::sendEvent(&h.chart, &escape);
    EXPECT_TRUE(h.chart.Live());
}

// The menu offers the figures of the view and the visible span as a file; the file holds the
// span's points as the recorder writes them and reads back as they are.
TEST(TrendChartNavigation, TheMenuMeasuresTheView) {
    HourChart h;
    for (int i = 0; i < 40; ++i) h.Wheel(h.At(kSpikeTime, 0), 120);  // a second on the plot
    QStringList items;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            items << action->text();
            if (action->text() == QStringLiteral("Statystyka widoku")) action->trigger();
        }
        menu->close();
    });
    const QPoint middle = h.At(kSpikeTime, 0);
    h.Mouse(QEvent::MouseButtonPress, middle, Qt::RightButton);
    h.Mouse(QEvent::MouseButtonRelease, middle, Qt::RightButton);
    EXPECT_TRUE(items.contains(QStringLiteral("Zapisz widoczny zakres jako CSV...")))
        << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(h.chart.StatsShown());
    const SpanStats span = StatsOfSpan(h.chart.Store(), h.chart.BottomMin(), h.chart.BottomMax());
    const BoxRows rows = FigureRows(h.chart.Renderer(), span, h.chart.Store());
    const auto row = std::find_if(rows.begin(), rows.end(), [](const BoxRow& r) {
        return r.series == 0 && r.cells.value(0) == QStringLiteral("max");
    });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->cells, (QStringList{QStringLiteral("max"), QStringLiteral("75,00"),
                                       QStringLiteral("00:30:00,000")}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zakres.csv"));
    h.chart.SetSpanDecimals(3);
    ASSERT_TRUE(h.chart.WriteVisibleSpan(path));
    std::ifstream file(path.toStdString(), std::ios::binary);
    std::string header, first;
    std::getline(file, header);
    std::getline(file, first);
    EXPECT_EQ(header + "\n", std::string(kCsvHeader));
    EXPECT_EQ(first.substr(first.find(';') + 1),
              FormatLongTimeWithMilliseconds(FromLocalSeconds(h.chart.Store().X(span.begin)),
                                             RegionalSettings::Polish()) +
                  ";;0,000;5,000;-20,000;-30,000;\r");
    struct Back final : RecordingSink {
        void Append(double x, const std::array<float, 4>& v) override { points.push_back({x, v}); }
        void Break() override {}
        void Shift(size_t, size_t, double) override {}
        std::vector<std::pair<double, std::array<float, 4>>> points;
    } back;
    ReadOptions options;
    options.regional = RegionalSettings::Polish();
    ASSERT_EQ(ReadRecording({path.toStdString()}, back, options).status, ReadResult::Status::Read);
    ASSERT_EQ(back.points.size(), span.Points());
    for (size_t i = 0; i < back.points.size(); ++i) {
        const size_t k = span.begin + i;
        EXPECT_NEAR(back.points[i].first, h.chart.Store().X(k), 0.0005);
        EXPECT_EQ(back.points[i].second[0], h.chart.Store().Y(0, k));
    }

    // The export's work runs on a worker while the live chart takes more points; it holds
    // its own copy of the span. Cancelled, it leaves no file.
    const QString later = dir.filePath(QStringLiteral("drugi.csv"));
    TrendPlot::SpanWork work = h.chart.VisibleSpanWork(later);
    std::atomic<bool> cancel{false};
    double done = 0;
    std::thread worker([&] { EXPECT_TRUE(work(cancel, [&](double d) { done = d; })); });
    for (int i = 0; i < 1000; ++i) h.chart.UpdateTrend(3600 + i * 0.04, MeasurementSet{}, 3600);
    worker.join();
    EXPECT_EQ(QFileInfo(later).size(), QFileInfo(path).size());
    cancel = true;
    const QString cancelled = dir.filePath(QStringLiteral("przerwany.csv"));
    EXPECT_FALSE(h.chart.VisibleSpanWork(cancelled)(cancel, [](double) {}));
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

}  // namespace
}  // namespace quorvel
