// quorvel-manual: makes help.pdf, the user manual, from its Markdown source. The pictures of
// the window are taken from the program itself, offscreen, connected to the demo module, so
// the manual never shows an outdated window.
//   quorvel-manual SOURCE.md OUTPUT.pdf VERSION [PICTURES_FOLDER]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "alarm/alarm_evaluator.h"
#include "alarm/events_file.h"
#include "app/artwork.h"
#include "app/device_box.h"
#include "app/main_window.h"
#include "control/alarm_watch.h"
#include "manual/manual_printer.h"
#include "record/csv_recorder.h"
#include "report/pdf_pages.h"
#include "report/run_report.h"
#include "seal/seal_verifier.h"
#include "sim/demo_port.h"
#include "view/captions.h"
#include "view/recording_viewer.h"
#include "view/trend_chart.h"

namespace {

using namespace quorvel;

// The widest picture, in pixels of the page's 96 dpi: the text of an A4 page is 640 wide.
constexpr int kPictureWidth = 520;

void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Click(QWidget& window, const char* name) {
    if (auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name))) button->click();
}

// The window in each of its layouts and panels, connected to the demo module.
bool TakePictures(const QString& folder) {
    QTemporaryDir settings;
    TFMain window(RegionalSettings::Polish(),
                  QDir(settings.path()).filePath(QStringLiteral("config.ini")).toStdString(),
                  [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    window.show();
    auto* box = window.findChild<TscDeviceBox*>(QStringLiteral("scDeviceBox"));
    box->ChoosePort(kDemoPortName);
    Click(window, "ConnectButton");
    Settle(3000);
    struct Picture {
        const char* file;
        std::vector<const char*> clicks;
        std::function<void()> then = [] {};
        bool chartOnly = false;  // the chart alone, at its own size
    };
    // The chart looked at closer: two notches of the wheel and the pointer a little to the
    // right of where they were turned, showing the cursor.
    TrendChart& chart = window.Chart();
    const auto lookCloser = [&chart] {
        const QRect plot = chart.PlotRect();
        const QPointF at(plot.left() + plot.width() * 0.6, plot.center().y());
        QWheelEvent wheel(at, chart.mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &wheel);
        const QPointF pointer = at + QPointF(plot.width() * 0.1, 0);
        QMouseEvent move(QEvent::MouseMove, pointer, chart.mapToGlobal(pointer), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
    };
    // The figures of the view in their box, then two markers set by clicks instead.
    const auto showStats = [&chart] {
        QEvent leave(QEvent::Leave);  // no cursor over the box
        QApplication::sendEvent(&chart, &leave);
        chart.SetStatsShown(true);
    };
    const auto setMarkers = [&chart] {
        chart.SetStatsShown(false);
        const QRect plot = chart.PlotRect();
        for (double at : {0.3, 0.75}) {
            const QPointF point(plot.left() + plot.width() * at, plot.center().y());
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent click(type, point, chart.mapToGlobal(point), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(&chart, &click);
            }
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&chart, &leave);
    };
    const Picture pictures[] = {
        {"okno-waskie.png", {}},
        {"okno-wskazania.png", {"OptionsButton", "OptionsConnectionButton"}},
        {"okno-wykres.png", {"ChartButton"}},
        {"wykres-historia.png", {}, lookCloser},
        {"wykres-statystyka.png", {}, showStats, true},
        {"wykres-znaczniki.png", {}, setMarkers, true},
        {"panel-modul.png",
         {"DisplayButton", "OptionsAdcMathButton"},
         [&chart] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&chart, &escape);  // the markers
             chart.GoLive();
         }},
        {"panel-zapis.png", {"OptionsSaveButton"}},
        {"panel-widok.png", {"OptionsViewButton"}},
        {"panel-wiecej.png", {"OptionsMoreButton"}},
        // Two rules over the demo module's waves: their limits on the chart, the time in
        // alarm shaded, the flags of the alarms' beginnings and ends.
        {"panel-alarmy.png",
         {"ChartButton", "OptionsAlarmButton"},
         [&window] {
             window.findChild<QPlainTextEdit*>(QStringLiteral("AlarmRules"))
                 ->setPlainText(QStringLiteral("wysoko:in1>6,hysteresis=0.2\nprad:in2<4.5"));
             Click(window, "AlarmApply");
             Settle(9000);
         }},
        // The module told to send nothing (transmission 0 Hz): the readouts greyed.
        {"wskazania-bez-pomiarow.png",
         {"DisplayButton", "OptionsConnectionButton"},
         [&window] {
             window.findChild<QPlainTextEdit*>(QStringLiteral("AlarmRules"))->clear();
             Click(window, "AlarmApply");
             window.findChild<QLineEdit*>(QStringLiteral("uart"))->setText(QStringLiteral("0"));
             Click(window, "SetUartButton");
             Settle(3000);
         }},
    };
    for (const Picture& picture : pictures) {
        for (const char* name : picture.clicks) Click(window, name);
        picture.then();
        Settle(400);
        // A wide window is narrowed to fit the page's text.
        QImage image = picture.chartOnly ? chart.grab().toImage() : window.grab().toImage();
        if (image.width() > kPictureWidth) {
            image = image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
        }
        if (!image.save(QDir(folder).filePath(QString::fromLatin1(picture.file)))) return false;
    }
    // The icon for the manual's title page, and at each size of an icon theme.
    for (int size : kAppIconSizes) {
        const QString name = QStringLiteral("ikona-%1.png").arg(size);
        if (!AppIconPixmap(size).save(QDir(folder).filePath(name))) return false;
    }
    return AppIconPixmap(256).save(QDir(folder).filePath(QStringLiteral("ikona.png")));
}

// A recording made for a picture, with the files beside it.
void RemoveRecording(const std::string& path) {
    QFile::remove(QString::fromStdString(path));
    QFile::remove(QString::fromStdString(EventsFileOf(path)));
    QFile::remove(QString::fromStdString(SealPathOf(path)));
}

// A day of a bench in the recorder's own lines, 5 records a second: a slow drift of the
// inputs under a faster ripple, and half an hour at noon when the recording was stopped
// (recorded again after it, with a header of its own).
std::string BenchDay(const QString& folder) {
    const std::string path = QDir(folder).filePath(QStringLiteral("zapis-doby.csv")).toStdString();
    const double start = LocalSeconds({2026, 12, 11, 0, 0, 0, 0});
    // Made faster than any disk takes it: the recorder waits for the disk rather than lose.
    CsvRecorder recorder(RegionalSettings::Polish(), std::make_unique<OsRecordFile>(),
                         RecordQueue{.waitWhenFull = true});
    recorder.file_name_editChange(path);
    recorder.save_buttonClick();
    // Its events: a note in the morning, the afternoon's warmth past a limit, and the noon's
    // stop and start.
    AlarmEvaluator alarms(ParseAlarmRules({"goraco:in1>6.5,hysteresis=0.4,delay=60"}).rules);
    alarms.Start(start, start);
    std::vector<AlarmChange> changes;
    const auto mark = [&recorder](EventKind kind, double at, std::string text) {
        RecordingEvent event;
        event.kind = kind;
        event.when = FromLocalSeconds(at);
        event.text = std::move(text);
        recorder.RecordEvent(event);
    };
    mark(EventKind::RecordStart, start, "");
    bool stopped = false;
    for (int i = 0; i < 86400 * 5; ++i) {
        const double t = start + i * 0.2;
        const double hours = i * 0.2 / 3600;
        if (hours >= 12 && hours < 12.5) {
            if (!stopped) mark(EventKind::RecordStop, t, "");
            stopped = true;
            continue;
        }
        if (stopped) {
            recorder.CloseRecordFile();  // recorded again: a header of its own
            mark(EventKind::RecordStart, t, "");
        }
        stopped = false;
        if (i == 5 * 3600 * 10 + 5 * 1800)
            mark(EventKind::Note, t, "wymiana czujnika na wejściu 2");
        const double warm = 20 + 15 * std::sin((hours - 9) * std::numbers::pi / 12);
        MeasurementSet m;
        m.Ch1 = static_cast<float>(warm / 5 + 0.3 * std::sin(i * 0.05));
        m.Ch2 = static_cast<float>(12 + 4 * std::cos(hours * std::numbers::pi / 3));
        m.Fx1 = m.Ch1 + m.Ch2;
        m.Fx2 = static_cast<float>(m.Ch2 - m.Ch1);
        m.Time = FromLocalSeconds(t);
        recorder.RecordMeasurement(m);
        changes.clear();
        alarms.Measured(LocalSeconds(m.Time), t, {AsRecorded(m.Ch1, 2), 0, 0, 0}, changes);
        for (const AlarmChange& change : changes) {
            RecordingEvent event;
            event.kind = change.on ? EventKind::AlarmOn : EventKind::AlarmOff;
            event.when = m.Time;
            event.counter = recorder.LastCounter();
            event.name = "goraco";
            event.value = change.value;
            event.text = AlarmEventText(alarms.Rules()[0], change.on);
            recorder.RecordEvent(event);
        }
    }
    mark(EventKind::RecordStop, start + 86400, "");
    recorder.save_buttonClick();
    recorder.WaitForWriter(std::chrono::minutes(1));
    return path;
}

// The viewer onto that day, the pointer in the afternoon showing the cursor, the figures of
// the whole day below.
bool TakeViewerPicture(const QString& folder) {
    const std::string day = BenchDay(folder);
    RecordingViewer viewer(
        {day}, RegionalSettings::Polish(),
        {ChannelBaseName(0), ChannelBaseName(1), ChannelBaseName(2), ChannelBaseName(3)});
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.resize(760, 620);
    viewer.show();
    QElapsedTimer timer;
    timer.start();
    while (viewer.Reading() && timer.elapsed() < 20000) Settle(20);
    RecordingPlot& plot = viewer.Plot();
    const QRect rect = plot.PlotRect();
    const QPointF pointer(rect.left() + rect.width() * 0.7, rect.center().y());
    QMouseEvent move(QEvent::MouseMove, pointer, plot.mapToGlobal(pointer), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plot, &move);
    Settle(200);
    const QImage image =
        viewer.grab().toImage().scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    RemoveRecording(day);
    return image.save(QDir(folder).filePath(QStringLiteral("przegladarka-zapisu.png")));
}

// An hour of a bench recorded with its seal, in the viewer with the seal's verdict below the
// plot.
bool TakeSealPicture(const QString& folder) {
    const std::string path = QDir(folder).filePath(QStringLiteral("proba-7.csv")).toStdString();
    {
        CsvRecorder recorder(RegionalSettings::Polish(), std::make_unique<OsRecordFile>(),
                             RecordQueue{.waitWhenFull = true});
        recorder.file_name_editChange(path);
        recorder.ModuleFacts = [] {
            SealRun module;
            module.port = "COM3";
            module.firmware = "SIM1";
            module.parameters = {{"mode1", "0~10V"}, {"mode2", "4~20mA"}, {"freq", "5"}};
            return module;
        };
        recorder.save_buttonClick();
        const double start = LocalSeconds({2026, 12, 14, 9, 0, 0, 0});
        for (int i = 0; i < 3600 * 5; ++i) {
            const double minutes = i * 0.2 / 60;
            MeasurementSet m;
            m.Ch1 = static_cast<float>(4 + 2 * (1 - std::exp(-minutes / 12)) +
                                       0.05 * std::sin(i * 0.3));
            m.Ch2 = static_cast<float>(12 + 0.5 * std::sin(minutes / 5));
            m.Fx1 = m.Ch1 + m.Ch2;
            m.Fx2 = m.Ch2 - m.Ch1;
            m.Time = FromLocalSeconds(start + i * 0.2);
            recorder.RecordMeasurement(m);
            if (i % 5 == 4) recorder.FlushTick();  // once a second, as the window's tick
        }
        recorder.save_buttonClick();
        recorder.WaitForWriter(std::chrono::minutes(1));
    }
    RecordingViewer viewer(
        {path}, RegionalSettings::Polish(),
        {ChannelBaseName(0), ChannelBaseName(1), ChannelBaseName(2), ChannelBaseName(3)});
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.resize(760, 560);
    viewer.show();
    QElapsedTimer timer;
    timer.start();
    while (viewer.SealText().isEmpty() && timer.elapsed() < 20000) Settle(20);
    Settle(100);
    const QImage image =
        viewer.grab().toImage().scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    // The first page of the hour's report, as the PDF shows it.
    RunReportRequest request;
    request.files = {path};
    request.regional = RegionalSettings::Polish();
    for (int k = 0; k < 4; ++k) request.titles[static_cast<size_t>(k)] = ChannelBaseName(k);
    RunReport report(request);
    const QImage page =
        PageImage(report.Document(), 0, 1.0).scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    RemoveRecording(path);
    return !viewer.SealText().isEmpty() && report.Status() == RunReportStatus::Made &&
           image.save(QDir(folder).filePath(QStringLiteral("pieczec-zapisu.png"))) &&
           page.save(QDir(folder).filePath(QStringLiteral("raport-strona-1.png")));
}

// The manual's text, its pictures loaded from their folder by name. A printed document is a
// copy that asks the original for its resources, so the loading is here.
class ManualDocument final : public QTextDocument {
  public:
    explicit ManualDocument(QString pictures) : pictures_(std::move(pictures)) {}

  protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource) {
            return QImage(QDir(pictures_).filePath(name.toString()));
        }
        return QTextDocument::loadResource(type, name);
    }

  private:
    QString pictures_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The recordings made for the pictures are sealed with a key of their own, not with the
    // key of whoever builds the manual.
    QTemporaryDir keyFolder;
    qputenv("XDG_CONFIG_HOME", keyFolder.path().toLocal8Bit());
    qputenv("APPDATA", keyFolder.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: quorvel-manual SOURCE.md OUTPUT.pdf VERSION [PICTURES]\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quorvel-manual: cannot read %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir scratch;
    const QString pictures = argc > 4 ? QString::fromLocal8Bit(argv[4]) : scratch.path();
    QDir().mkpath(pictures);
    if (!TakePictures(pictures) || !TakeViewerPicture(pictures) || !TakeSealPicture(pictures)) {
        std::fprintf(stderr, "quorvel-manual: cannot save the pictures in %s\n",
                     qPrintable(pictures));
        return 1;
    }
    ManualDocument document(pictures);
    QFont font = ProgramFont(13);
    font.setPointSize(10);
    document.setDefaultFont(font);
    QString error;
    if (!PrintManual(document, QString::fromUtf8(source.readAll()), QString::fromLocal8Bit(argv[3]),
                     QString::fromLocal8Bit(argv[2]), error)) {
        std::fprintf(stderr, "quorvel-manual: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
