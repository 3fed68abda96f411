// The recording viewer offscreen: a recording opened, its span and its known extremes shown.
#include "view/recording_viewer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <iterator>
#include <optional>

#include "alarm/event_line.h"
#include "record/csv_recorder.h"

namespace quorvel {
namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);

struct Viewer {
    // `fifo`: the path is a FIFO instead of a file holding `bytes`; `events`: the events
    // file beside it, when given.
    explicit Viewer(const std::string& bytes, bool fifo = false,
                    const std::optional<std::string>& events = std::nullopt) {
        path = dir.filePath(QStringLiteral("pomiary.csv")).toStdString();
        if (events) {
            std::ofstream(dir.filePath(QStringLiteral("pomiary.events.csv")).toStdString(),
                          std::ios::binary)
                << *events;
        }
#ifndef _WIN32
        if (fifo) mkfifo(path.c_str(), 0600);
#endif
        if (!fifo) std::ofstream(path, std::ios::binary) << bytes;
        window = new RecordingViewer({path}, RegionalSettings::Polish(),
                                     {QStringLiteral("Wejście 1"), QStringLiteral("Wejście 2"),
                                      QStringLiteral("Funkcja 1"), QStringLiteral("Funkcja 2")});
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(800, 500);
        window->show();
        QEventLoop loop;
        QObject::connect(window, &RecordingViewer::ReadingEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (window->Reading()) loop.exec();
    }
    ~Viewer() {
        delete window;
    }

    // The rows of the plot where a pixel of the colour is drawn.
    std::pair<int, int> RowsOf(QRgb colour) {
        RecordingPlot& plot = window->Plot();
        QImage image(plot.size(), QImage::Format_RGB32);
        plot.Render(image);
        const QRect rect = plot.PlotRect();
        int top = -1, bottom = -1;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (image.pixel(x, y) != colour) continue;
                if (top < 0) top = y;
                bottom = y;
            }
        }
        return {top, bottom};
    }
    int RowOf(double value) {
        RecordingPlot& plot = window->Plot();
        const QRect rect = plot.PlotRect();
        return rect.top() +
               static_cast<int>(std::round((plot.LeftMax() - value) * (rect.height() - 1) /
                                           (plot.LeftMax() - plot.LeftMin())));
    }

    QTemporaryDir dir;
    std::string path;
    RecordingViewer* window = nullptr;
};

// Two minutes at 100 records a second, WEJŚCIE 1 between -5 and 15 with one peak of 40 and
// one dip of -25, and a line that cannot be read.
std::string TwoMinutes() {
    std::string bytes(kCsvHeader);
    char line[128];
    for (int i = 0; i < 12000; ++i) {
        const int second = i / 100;
        double v = 5 + 10 * std::sin(i * 0.001);
        if (i == 3000) v = 40;
        if (i == 9000) v = -25;
        std::snprintf(line, sizeof line, "2014-05-30;08:%02d:%02d;%d;%.2f;;;;\r\n", 5 + second / 60,
                      second % 60, i, v);
        std::string text(line);
        std::replace(text.begin() + 20, text.end(), '.', ',');
        bytes += text;
        if (i == 500) bytes += "2014-05-30;08:05:05;zepsuty\r\n";
    }
    return bytes;
}

TEST(RecordingViewer, ShowsTheWholeRecordingWithItsSpanAndExtremes) {
    Viewer v(TwoMinutes());
    ASSERT_EQ(v.window->Result().status, ReadResult::Status::Read);
    EXPECT_EQ(
        v.window->windowTitle(),
        QStringLiteral("pomiary.csv (2014-05-30 08:05:00 – 2014-05-30 08:06:59) - Quorvel Analog"));
    EXPECT_TRUE(v.window->StatusText().contains(QStringLiteral("12000 pomiarów")));
    EXPECT_TRUE(v.window->StatusText().endsWith(QStringLiteral("Pominięto 1 wiersz")));
    RecordingPlot& plot = v.window->Plot();
    EXPECT_TRUE(plot.Live());  // the home view: the whole recording
    EXPECT_NEAR(plot.BottomMax() - plot.BottomMin(), 119 + 99 / 100.0, 1e-6);
    // The peak and the dip are drawn at their rows, nothing beyond them.
    const auto [top, bottom] = v.RowsOf(kRed);
    EXPECT_EQ(top, v.RowOf(40));
    EXPECT_EQ(bottom, v.RowOf(-25));
    // Columns the file does not hold cannot be shown; hiding WEJŚCIE 1 leaves nothing.
    const auto boxes = v.window->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 4);
    EXPECT_TRUE(boxes[0]->isEnabled());
    EXPECT_FALSE(boxes[1]->isEnabled());
    boxes[0]->setChecked(false);
    EXPECT_EQ(v.RowsOf(kRed).first, -1);
}

// Below the plot, the figures of the view, following it; the view saved as a file is a cut
// of the recording, its own lines byte for byte.
TEST(RecordingViewer, TheViewsFiguresAndItsSpanAsACutOfTheFile) {
    const std::string bytes = TwoMinutes();
    Viewer v(bytes);
    RecordingPlot& plot = v.window->Plot();
    const TrendStore& store = plot.Store();
    EXPECT_TRUE(v.window->FiguresText().contains(QStringLiteral("12000 pomiarów")));
    plot.ShowTime(store.X(2500), store.X(3500));
    const QString figures = v.window->FiguresText();
    EXPECT_TRUE(figures.contains(QStringLiteral("1001 pomiarów"))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral(">40,00<"))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral(">08:05:30<"))) << figures.toStdString();

    const QString path = v.dir.filePath(QStringLiteral("zakres.csv"));
    ASSERT_TRUE(plot.WriteVisibleSpan(path));
    std::ifstream file(path.toStdString(), std::ios::binary);
    const std::string copy((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // Records 2500 to 3500 are the file's lines 2502 to 3502: after the header and the line
    // that could not be read.
    size_t begin = 0;
    for (int line = 0; line < 2502; ++line) begin = bytes.find('\n', begin) + 1;
    size_t end = begin;
    for (int line = 0; line < 1001; ++line) end = bytes.find('\n', end) + 1;
    EXPECT_EQ(copy, std::string(kCsvHeader) + bytes.substr(begin, end - begin));
    EXPECT_FALSE(plot.WriteVisibleSpan(v.dir.filePath(QStringLiteral("brak/zakres.csv"))));
}

std::string ReadAll(const QString& path) {
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The events file beside a recording: each event listed and flagged, an alarm's time shaded,
// a line torn by a crash skipped; a click on an event moves the view there; the span saved
// takes its own events along.
TEST(RecordingViewer, TheEventsBesideTheRecording) {
    const std::string alarmOn = "2014-05-30;08:05:10;1000;alarm-on;goraco;20,00;alarm: in1>12;";
    const std::string events =
        std::string(kEventsHeader) + alarmOn + "\r\n" +
        "2014-05-30;08:05:20;2000;alarm-off;goraco;10,00;koniec alarmu: in1>12;\r\n"
        "2014-05-30;08:06:30;;note;;;wymiana czujnika \xB3\xB9;\r\n"
        "2014-05-30;08:06:4";
    Viewer v(TwoMinutes(), false, events);
    RecordingPlot& plot = v.window->Plot();
    const TrendStore& store = plot.Store();
    auto* list = v.window->findChild<QListWidget*>(QStringLiteral("EventList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(),
              QStringLiteral("2014-05-30 08:06:30 note: wymiana czujnika łą"));
    ASSERT_EQ(plot.Marks().Flags().size(), 3u);
    ASSERT_EQ(plot.Marks().Spans().size(), 1u);
    EXPECT_EQ(plot.Marks().Spans()[0].from, store.X(1000));
    EXPECT_EQ(plot.Marks().Spans()[0].to, store.X(2000));

    emit list->itemClicked(list->item(2));
    EXPECT_NEAR((plot.BottomMin() + plot.BottomMax()) / 2, store.X(9000), 1e-6);
    EXPECT_LT(plot.BottomMax() - plot.BottomMin(), 13);

    plot.ShowTime(store.X(500), store.X(1500));
    ASSERT_TRUE(plot.WriteVisibleSpan(v.dir.filePath(QStringLiteral("zakres.csv"))));
    EXPECT_EQ(ReadAll(v.dir.filePath(QStringLiteral("zakres.events.csv"))),
              std::string(kEventsHeader) + alarmOn + "\r\n");
}

// A recording the program sealed: the verdict as a badge once the files are checked; none for
// a file without a seal.
TEST(RecordingViewer, TheSealsVerdictAsABadge) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("pomiary.csv")).toStdString();
    {
        CsvRecorder recorder(RegionalSettings::Polish());
        recorder.file_name_editChange(path);
        recorder.save_buttonClick();
        for (int i = 0; i < 10; ++i) {
            recorder.RecordMeasurement({1.0f, 2.0f, 3.0f, 4.0f, 0, 0, {2014, 5, 30, 8, 5, i, 0}});
        }
        recorder.save_buttonClick();
        ASSERT_TRUE(recorder.WaitForWriter(std::chrono::seconds(10)));
    }
    const auto badge = [&] {
        RecordingViewer window({path}, RegionalSettings::Polish(), {});
        window.show();
        QEventLoop loop;
        QObject::connect(&window, &RecordingViewer::SealChecked, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return window.SealText();
    };
    EXPECT_TRUE(badge().startsWith(QStringLiteral(
        "Pieczęć: zapis nienaruszony: intact: 10 records in 1 file, 2014-05-30 08:05:00..")))
        << badge().toStdString();
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(80).put('9');
    EXPECT_EQ(badge(),
              QStringLiteral("Pieczęć: zapis zmieniony: pomiary.csv: altered within lines 1-11"));

    Viewer unsealed(TwoMinutes());
    EXPECT_EQ(unsealed.window->SealText(), QString());
    // "Raport PDF...", the whole recording in view: its report asked for at once.
    std::vector<std::pair<double, double>> asked;
    QObject::connect(unsealed.window, &RecordingViewer::ReportAsked,
                     [&](double from, double to) { asked.emplace_back(from, to); });
    unsealed.window->findChild<QPushButton*>(QStringLiteral("ReportButton"))->click();
    const RecordingSummary& s = unsealed.window->Result().summary;
    EXPECT_EQ(asked, (std::vector<std::pair<double, double>>{{s.firstX, s.lastX}}));
}

TEST(RecordingViewer, SaysWhatAFileOfAnotherFormatIs) {
    Viewer v("Czas,Napiecie\n0,1\n");
    EXPECT_EQ(v.window->Result().status, ReadResult::Status::NotARecording);
    EXPECT_TRUE(v.window->StatusText().contains(QStringLiteral("nie jest zapisem pomiarów")));
    EXPECT_EQ(v.window->Plot().Store().Size(), 0u);
}

#ifndef _WIN32
// A FIFO is refused at once, not waited on for a writer that may never come (a window that
// waits for its reader thread would not even end).
TEST(RecordingViewer, AFifoIsNoRecording) {
    Viewer v("", true);
    EXPECT_EQ(v.window->StatusText(),
              QStringLiteral("Nie można odczytać pliku pomiary.csv: to nie jest plik z zapisem"));
}
#endif

// A file with no measurement says so in the plot's place, with no axes drawn over nothing:
// an empty file, and one that holds only the header.
TEST(RecordingViewer, AnEmptyFileSaysItIsEmpty) {
    for (const std::string& bytes : {std::string(), std::string(kCsvHeader)}) {
        Viewer v(bytes);
        EXPECT_EQ(v.window->StatusText(), QStringLiteral("Plik jest pusty"));
        EXPECT_FALSE(v.window->Plot().isVisibleTo(v.window));
        auto* noPlot = v.window->findChild<QLabel*>(QStringLiteral("NoPlot"));
        ASSERT_NE(noPlot, nullptr);
        EXPECT_EQ(noPlot->text(), QStringLiteral("Plik jest pusty"));
        v.window->findChild<QCheckBox*>(QStringLiteral("Show2"))->toggle();
        EXPECT_TRUE(v.window->FiguresText().isEmpty());  // no figures of nothing
    }
}

}  // namespace
}  // namespace quorvel
