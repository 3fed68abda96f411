// The main window on Qt's offscreen platform.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/device_box.h"
#include "app/intro_window.h"
#include "app/panels/publish_panel.h"
#include "app/qt_translation.h"
#include "app/recording_opener.h"
#include "app/widget_kit.h"
#include "link/frame_builder.h"
#include "seal/audit_log.h"
#include "sim/demo_port.h"
#ifndef _WIN32
#include "sim/pty_module_server.h"
#include "test_broker.h"
#include "test_influx.h"
#endif
#include "record/csv_recorder.h"
#include "view/recording_viewer.h"
#include "view/trend_chart.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace quorvel {
namespace {

#ifndef _WIN32  // for the tests with the module on a pseudo-terminal
QByteArray Read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
#endif

// What a modal box that opened showed, before the helper answered it.
struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;  // the one Enter presses
};

// Answers the next modal message box with `answer`, recording what it showed; every box
// after it is closed too, so that a test never waits for a person.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            texts << box->text();
            if (!seen.shown) {
                seen.shown = true;
                seen.title = box->windowTitle();
                seen.text = box->text();
                seen.icon = box->icon();
                for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
                if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
                ++count;
                box->button(answer)->click();
            } else {
                ++count;
                box->reject();
            }
        });
        timer_.start(20);
    }
    SeenBox seen;
    int count = 0;
    QStringList texts;  // of every box, in order

  private:
    QTimer timer_;
};

void Click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

[[maybe_unused]] void Type(QWidget* widget, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// The next file dialog that opens is given `name` and accepted, as a person would.
void AnswerFileDialog(const QString& name) {
    QTimer::singleShot(50, [name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
}

template <typename Condition>
bool Wait(Condition condition, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());  // recordings of a bare file name go here
        OpenWindow();
    }
    // The window closed, its settings file made of `options` ("Key=value\r\n"...), and
    // opened again.
    void ReopenWith(const QByteArray& options) {
        window.reset();
        QFile config(dir.filePath("config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[Options]\r\n" + options);
        config.close();
        OpenWindow();
    }
    void OpenWindow() {
        window = std::make_unique<TFMain>(RegionalSettings::Polish(),
                                          dir.filePath("config.ini").toStdString(),
                                          [this](const QString& text) { errors << text; });
        window->show();
    }
    void TearDown() override {
        window.reset();
        QDir::setCurrent(previous);
    }
    template <typename T>
    T* Find(const char* name) {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Status(int panel) {
        return window->findChild<QStatusBar*>()->findChildren<QLabel*>()[panel]->text();
    }
    void ConnectToDemo() {
        auto* box = Find<TscDeviceBox>("scDeviceBox");
        box->ChoosePort(kDemoPortName);
        Find<QPushButton>("ConnectButton")->click();
    }

    QTemporaryDir dir;
    QString previous;
    QStringList errors;
    std::unique_ptr<TFMain> window;
};

TEST_F(MainWindowTest, LayoutsFollowTheOptionsAndBannerSwitches) {
    EXPECT_EQ(window->size(), QSize(410, 600));  // narrow, with the banner
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel Analog PC  [1.0]"));
    auto* options = Find<QPushButton>("OptionsButton");
    EXPECT_EQ(options->text(), QStringLiteral("Opcje >>"));
    EXPECT_TRUE(Find<QWidget>("ImgBaner2")->isVisible());
    EXPECT_FALSE(Find<QWidget>("ImgBaner1")->isVisible());
    // Tab goes along the button row, then into the open panel.
    QWidget* next = options;
    for (const char* name : {"OptionsAdcMathButton", "OptionsSaveButton", "OptionsConnectionButton",
                             "OptionsViewButton", "OptionsAlarmButton", "OptionsMoreButton"}) {
        next = next->nextInFocusChain();
        EXPECT_EQ(next, Find<QWidget>(name)) << name;
    }

    options->click();
    EXPECT_EQ(window->size(), QSize(664, 600));
    EXPECT_EQ(options->text(), QStringLiteral("Opcje <<"));
    EXPECT_TRUE(Find<QWidget>("ImgBaner1")->isVisible());
    EXPECT_TRUE(Find<QWidget>("OptionsConnectionPanel")->isVisible());
    EXPECT_EQ(Find<QWidget>("Baner")->width(), 646);
    EXPECT_EQ(Find<QWidget>("LabelBaner")->x(), 219);

    Find<QCheckBox>("ShowBaner")->click();  // banner off in the wide layout
    EXPECT_EQ(window->size(), QSize(664, 520));
    EXPECT_FALSE(Find<QWidget>("ImgBaner1")->isVisible());
    EXPECT_FALSE(Find<QWidget>("Label41")->isVisible());
    EXPECT_EQ(Find<QWidget>("DisplayPanel")->y(), 8);
    EXPECT_EQ(Find<QWidget>("OptionsViewPanel")->y(), 8);
    EXPECT_EQ(options->y(), 418);
    EXPECT_EQ(Find<QWidget>("Baner")->y(), 472);
    Find<QCheckBox>("ShowBaner")->click();
    EXPECT_EQ(window->height(), 600);
    EXPECT_TRUE(Find<QWidget>("ImgBaner1")->isVisible());
    EXPECT_EQ(options->y(), 498);
    options->click();
    EXPECT_EQ(window->width(), 410);
    EXPECT_TRUE(Find<QWidget>("ImgBaner2")->isVisible());
    EXPECT_EQ(Find<QWidget>("LabelBaner")->x(), 115);
}

TEST_F(MainWindowTest, PanelGroupsShowOneMemberEach) {
    Find<QPushButton>("OptionsButton")->click();
    const char* const panels[] = {"OptionsAdcMathPanel", "OptionsSavePanel",
                                  "OptionsConnectionPanel", "OptionsViewPanel", "OptionsMorePanel"};
    const char* const buttons[] = {"OptionsAdcMathButton", "OptionsSaveButton",
                                   "OptionsConnectionButton", "OptionsViewButton",
                                   "OptionsMoreButton"};
    for (int b = 0; b < 5; ++b) {
        Find<QPushButton>(buttons[b])->click();
        Find<QPushButton>(buttons[b])->click();  // already down: nothing changes
        for (int p = 0; p < 5; ++p) EXPECT_EQ(Find<QWidget>(panels[p])->isVisible(), p == b);
    }
    Find<QPushButton>("OptionsAdcMathButton")->click();
    const char* const subs[] = {"PanelAdc1", "PanelAdc2", "PanelMath1", "PanelMath2"};
    const char* const subButtons[] = {"SpeedButton25", "SpeedButton20", "SpeedButton26",
                                      "SpeedButton27"};
    for (int b = 0; b < 4; ++b) {
        Find<QPushButton>(subButtons[b])->click();
        for (int p = 0; p < 4; ++p) EXPECT_EQ(Find<QWidget>(subs[p])->isVisible(), p == b);
    }
    Find<QPushButton>("ChartButton")->click();
    EXPECT_TRUE(Find<QWidget>("ChartPanel")->isVisible());
    EXPECT_FALSE(Find<QWidget>("DisplayPanel")->isVisible());
    Find<QPushButton>("ChartButton")->click();
    EXPECT_TRUE(Find<QWidget>("ChartPanel")->isVisible());
    auto* more = Find<QComboBox>("MoreItem");
    more->setCurrentIndex(3);
    EXPECT_TRUE(Find<QWidget>("MoreMemo")
                    ->property("plainText")
                    .toString()
                    .startsWith(QStringLiteral("Personalizacja:\n")));
}

TEST_F(MainWindowTest, ChannelNamesInEveryCaption) {
    Find<QLineEdit>("name1")->setText(QStringLiteral("Temperatura zewnętrzna"));
    EXPECT_EQ(window->ShowCaption(0),
              QStringLiteral("Pokaż w programie wielkość: Wejście 1 [Temperatura ...a]"));
    EXPECT_EQ(Find<QCheckBox>("save_adc1")->text(),
              QStringLiteral("Zapisz wartość Wejście 1 [Tempera...a]"));
    EXPECT_EQ(window->Chart().SeriesTitle(0), QStringLiteral("Wejście 1 [Temperatur...a]"));
    EXPECT_EQ(window->Chart().SeriesTitle(3), QStringLiteral("Funkcja 2"));  // others untouched
}

TEST_F(MainWindowTest, ShowOptionsAndPositions) {
    Find<QComboBox>("Position3")->setCurrentIndex(2);
    EXPECT_EQ(Find<QWidget>("MathMeasure1")->y(), 24 + 97 * 2);
    Find<QCheckBox>("ShowMath2")->click();
    EXPECT_FALSE(Find<QWidget>("MathMeasure2")->isVisible());
    EXPECT_FALSE(window->Chart().SeriesActive(3));
    Find<QCheckBox>("ShowMath2")->click();
    EXPECT_TRUE(Find<QWidget>("MathMeasure2")->isVisible());
    EXPECT_TRUE(window->Chart().SeriesActive(3));
}

TEST_F(MainWindowTest, MissingPortStaysSilent) {
    window->Link().com.SetPortPath("/dev/quorvel-missing");
    Find<QPushButton>("ConnectButton")->click();
    EXPECT_EQ(Find<QPushButton>("ConnectButton")->text(), QStringLiteral("Połącz"));
    EXPECT_EQ(Status(0), QStringLiteral("Rozłączony"));
    EXPECT_TRUE(QApplication::topLevelWidgets().size() >= 1);
}

TEST_F(MainWindowTest, DemoModuleEndToEnd) {
    Find<QComboBox>("Position2")->setCurrentIndex(1);
    Find<QTimeEdit>("ChartTime")->setTime(QTime(0, 0, 10));
    // Before any measurement: no number, and no unit guessed for an input.
    EXPECT_EQ(Find<QLineEdit>("AdcMeasure1")->text(), QStringLiteral("---"));
    EXPECT_EQ(Find<QLineEdit>("MathMeasure1")->text(), QStringLiteral("--- [...]"));
    // Recording switched on with no link: it waits, and says why.
    Find<QPushButton>("save_button")->click();
    EXPECT_EQ(Status(2), QStringLiteral("Zapis: oczekuje"));
    EXPECT_EQ(Find<QLabel>("record_error_label")->text(),
              QStringLiteral("Zapis czeka na połączenie z modułem."));
    Find<QPushButton>("save_button")->click();
    ConnectToDemo();
    EXPECT_EQ(Status(0), QStringLiteral("Połączony   Symulator:115200:8:n:1"));
    EXPECT_EQ(Find<QPushButton>("ConnectButton")->text(), QStringLiteral("Rozłącz"));
    EXPECT_FALSE(Find<QWidget>("RefreshButton")->isEnabled());
    ASSERT_TRUE(Wait([&] { return Find<QLabel>("firm_label")->text() == "SIM1"; }));
    ASSERT_TRUE(Wait([&] { return Find<QLineEdit>("AdcMeasure2")->text().endsWith("[mA]"); }));
    EXPECT_TRUE(Find<QLineEdit>("AdcMeasure1")->text().endsWith(QStringLiteral(" [V]")));
    ASSERT_TRUE(Wait([&] { return window->Chart().Store().Size() > 3; }));

    // Writes from the parameter panels: a clamped integer, then text that is not a number.
    auto* freq = Find<QLineEdit>("freq");
    freq->setText(QStringLiteral("0"));
    Find<QPushButton>("SetFreqButton")->click();
    EXPECT_EQ(freq->text(), QStringLiteral("1"));
    EXPECT_EQ(freq->palette().color(QPalette::Base), QColor(192, 220, 192));
    freq->setText(QStringLiteral("12x"));
    Find<QPushButton>("SetFreqButton")->click();
    EXPECT_EQ(freq->palette().color(QPalette::Base), QColor(253, 124, 102));
    // A read clears the field; the module's answer fills it on the window colour.
    Find<QPushButton>("GetUartButton")->click();
    ASSERT_TRUE(Wait([&] { return Find<QLineEdit>("uart")->text() == "50"; }));
    Find<QPushButton>("GetMode2Button")->click();
    ASSERT_TRUE(Wait([&] { return Find<QComboBox>("mode2")->currentText() == "4~20mA"; }));

    // Recording to pomiary.csv in the working folder; disconnecting closes the file.
    Find<QPushButton>("save_button")->click();
    EXPECT_EQ(Status(2), QStringLiteral("Zapis: aktywny"));
    ASSERT_TRUE(Wait([&] { return !window->Link().recorder.OpenFileName().empty(); }));
    Find<QPushButton>("ConnectButton")->click();
    EXPECT_EQ(Status(0), QStringLiteral("Rozłączony"));
    EXPECT_TRUE(window->Link().recorder.OpenFileName().empty());
    EXPECT_TRUE(window->Link().recorder.RecordingActive());
    EXPECT_EQ(Status(2), QStringLiteral("Zapis: oczekuje"));
    // Disconnected: the last values are gone from the readouts, greyed, the units kept.
    ASSERT_TRUE(Wait([&] { return Find<QLineEdit>("AdcMeasure2")->text() == "--- [mA]"; }));
    EXPECT_EQ(Find<QLineEdit>("AdcMeasure1")->text(), QStringLiteral("--- [V]"));
    EXPECT_TRUE(
        Find<QLineEdit>("AdcMeasure1")->styleSheet().contains(QColor(150, 150, 150).name()));
    EXPECT_TRUE(window->Link().recorder.WaitForWriter(std::chrono::seconds(10)));
    EXPECT_TRUE(QFile::exists(dir.filePath("pomiary.csv")));
}

#ifndef _WIN32
// The "more" panel publishes the demo module's measurements to a broker; the URL is kept
// without the password, and the password only when allowed.
TEST_F(MainWindowTest, PublishesToABrokerFromTheMorePanel) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/okno/#");
    ASSERT_TRUE(subscriber.Subscribed());
    Find<QLineEdit>("PublishUrl")
        ->setText(QStringLiteral("mqtt://jan:tajne@127.0.0.1:%1/lab/okno").arg(broker.Port()));
    Find<QCheckBox>("PublishOn")->setChecked(true);
    EXPECT_EQ(Find<QLineEdit>("PublishPassword")->text(), QStringLiteral("tajne"));
    EXPECT_EQ(Find<QLineEdit>("PublishUrl")->text(),
              QStringLiteral("mqtt://jan@127.0.0.1:%1/lab/okno").arg(broker.Port()));
    ConnectToDemo();
    ASSERT_TRUE(Wait([&] { return subscriber.Payloads("lab/okno/measurement").size() >= 20; }));
    ASSERT_TRUE(Wait([&] {
        return Find<QLabel>("PublishState")->text().startsWith(QStringLiteral("Połączony"));
    }));
    // The status bar says it too, whichever panel is open.
    EXPECT_TRUE(Find<QLabel>("PublishStatus")->isVisibleTo(window.get()));
    EXPECT_EQ(Find<QLabel>("PublishStatus")->text(), QStringLiteral("MQTT: OK"));
    const std::string first = subscriber.Payloads("lab/okno/measurement").front();
    EXPECT_EQ(first.find("{\"time\":\""), 0u) << first;
    EXPECT_NE(first.find("\"seq\":0,"), std::string::npos) << first;
    ASSERT_TRUE(Wait([&] {
        const auto info = subscriber.Payloads("lab/okno/info");
        return !info.empty() && info.back().find("\"firmware\":\"SIM1\"") != std::string::npos &&
               info.back().find("\"unit\":\"mA\"") != std::string::npos;
    }));
    // A bad address is said on the panel.
    Find<QLineEdit>("PublishUrl")->setText(QStringLiteral("http://nie-mqtt/x"));
    Q_EMIT Find<QLineEdit>("PublishUrl")->editingFinished();
    EXPECT_TRUE(Find<QLabel>("PublishState")->text().startsWith(QStringLiteral("Błędny adres")));
    EXPECT_EQ(Find<QLabel>("PublishStatus")->text(), QStringLiteral("MQTT: błąd"));
    Find<QCheckBox>("PublishOn")->setChecked(false);
    EXPECT_FALSE(Find<QLabel>("PublishStatus")->isVisibleTo(window.get()));
    Find<QCheckBox>("PublishOn")->setChecked(true);
    Find<QLineEdit>("PublishUrl")->setText(QStringLiteral("mqtt://127.0.0.1/lab/okno"));
    window.reset();
    QFile file(dir.filePath("config.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(
        saved.contains("PublishOn=1\r\nPublishUrl=mqtt://127.0.0.1/lab/okno\r\n"
                       "PublishKeepPassword=0\r\nPublishPassword=\r\nPublishQueue=400000\r\n"))
        << saved.constData();
    EXPECT_TRUE(subscriber.WaitFor("lab/okno/status", 2, 10));
    EXPECT_EQ(subscriber.Payloads("lab/okno/status").back(), "offline");
}

// A broker away longer than the queue lasts (five messages here): the losses show in the
// status bar, red, whichever panel is open, as records that cannot be written do.
// Closing the window while measurements still wait for a slow broker (2 s each way) waits
// for them, with a window that counts them, instead of dropping them without a word.
TEST_F(MainWindowTest, ClosingWaitsForWhatASlowBrokerHasNotTaken) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/wolny/measurement");
    ASSERT_TRUE(subscriber.Subscribed());
    DelayingProxy slow(broker.Port(), std::chrono::milliseconds(2000));
    Find<QLineEdit>("PublishUrl")
        ->setText(QStringLiteral("mqtt://127.0.0.1:%1/lab/wolny").arg(slow.Port()));
    Find<QCheckBox>("PublishOn")->setChecked(true);
    ConnectToDemo();
    ASSERT_TRUE(Wait(
        [&] {
            return Find<QLabel>("PublishState")->text().startsWith(QStringLiteral("Połączony"));
        },
        15000));
    Wait([] { return false; }, 1000);  // a second of measurements on their way
    Find<QPushButton>("ConnectButton")->click();
    const uint64_t measured = window->Link().MeasurementCount();
    ASSERT_GT(measured, 20u);
    window.reset();
    EXPECT_TRUE(subscriber.WaitFor("lab/wolny/measurement", measured, 10));
    EXPECT_EQ(subscriber.Payloads("lab/wolny/measurement").size(), measured);
    for (const QString& error : errors) EXPECT_FALSE(error.contains(QStringLiteral("MQTT")));
}

// The window takes its rules before it starts publishing: each rule's state is still at the
// broker, retained, from the start.
TEST_F(MainWindowTest, AlarmStatesAtTheBrokerFromTheStart) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    ReopenWith("PublishOn=1\r\nPublishUrl=mqtt://127.0.0.1:" + QByteArray::number(broker.Port()) +
               "/lab/a\r\nAlarmRules=goraco:in1>2;cisza:silence>30\r\n");
    TestSubscriber subscriber(broker.Port(), "lab/a/alarm/#");
    ASSERT_TRUE(subscriber.WaitFor("lab/a/alarm/goraco", 1, 10));
    ASSERT_TRUE(subscriber.WaitFor("lab/a/alarm/cisza", 1, 10));
    EXPECT_EQ(subscriber.Payloads("lab/a/alarm/goraco").front().rfind(R"({"state":"normal",)", 0),
              0u);
    // The first subscriber may have come before the states and seen them live; one that comes
    // after them must be given both, kept by the broker.
    TestSubscriber later(broker.Port(), "lab/a/alarm/#", "later");
    ASSERT_TRUE(later.WaitFor("lab/a/alarm/goraco", 1, 10));
    ASSERT_TRUE(later.WaitFor("lab/a/alarm/cisza", 1, 10));
    for (const auto& message : later.Messages()) EXPECT_TRUE(message.retained) << message.topic;
}

// The box of Home Assistant's discovery: the four sensors announced while it is ticked, taken
// away (an empty retained config) when it is not.
TEST_F(MainWindowTest, HomeAssistantSensorsComeAndGoWithTheirBox) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    ReopenWith("PublishOn=1\r\nPublishUrl=mqtt://127.0.0.1:" + QByteArray::number(broker.Port()) +
               "/lab/c\r\nPublishDiscovery=1\r\n");
    const std::string topic = "homeassistant/sensor/lab_c/in1/config";
    TestSubscriber subscriber(broker.Port(), "homeassistant/sensor/lab_c/#");
    ASSERT_TRUE(subscriber.WaitFor(topic, 1, 10));
    EXPECT_NE(subscriber.Payloads(topic).front().find(R"("state_topic":"lab/c/state")"),
              std::string::npos);
    Find<QCheckBox>("PublishDiscovery")->setChecked(false);
    ASSERT_TRUE(subscriber.WaitFor(topic, 2, 10));
    EXPECT_EQ(subscriber.Payloads(topic).back(), "");
}

// The database from the more panel: every measurement of the link a point, said in the
// status bar; the address kept without the password.
TEST_F(MainWindowTest, WritesToInfluxDBFromTheMorePanel) {
    TestInflux server;
    ASSERT_TRUE(server.Running()) << server.Log();
    const QString url = QString::fromStdString(server.Url("okno"));
    Find<QLineEdit>("InfluxUrl")->setText(url.left(7) + QStringLiteral("jan:tajne@") + url.mid(7));
    Find<QCheckBox>("InfluxOn")->setChecked(true);
    EXPECT_EQ(Find<QLineEdit>("InfluxPassword")->text(), QStringLiteral("tajne"));
    ConnectToDemo();
    auto* status = Find<QLabel>("InfluxStatus");
    ASSERT_TRUE(Wait([&] { return status->text() == QStringLiteral("Baza: OK"); }, 15000))
        << status->toolTip().toStdString();
    Find<QPushButton>("ConnectButton")->click();
    const uint64_t measured = window->Link().MeasurementCount();
    ASSERT_GT(measured, 5u);
    window.reset();
    const std::string counted = server.Query("okno", "SELECT count(in1) FROM quorvel");
    EXPECT_NE(counted.find("," + std::to_string(measured) + "]]"), std::string::npos) << counted;
    QFile config(dir.filePath("config.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray saved = config.readAll();
    EXPECT_TRUE(saved.contains("InfluxOn=1\r\nInfluxUrl=http://jan@127.0.0.1:"))
        << saved.constData();
    EXPECT_FALSE(saved.contains("tajne"));
}

TEST_F(MainWindowTest, PublishedMessagesLostShowInTheStatusBar) {
    ReopenWith("PublishOn=1\r\nPublishUrl=mqtt://127.0.0.1:" +
               QByteArray::number(TestBroker::FreePort()) + "/lab/x\r\nPublishQueue=5\r\n");
    auto* status = Find<QLabel>("PublishStatus");
    EXPECT_TRUE(status->isVisibleTo(window.get()));
    ConnectToDemo();
    ASSERT_TRUE(Wait([&] { return status->text() == QStringLiteral("MQTT: straty"); }));
    EXPECT_TRUE(status->styleSheet().contains(QStringLiteral("rgb(203, 29, 33)")));
    // The hint: how many, and why.
    EXPECT_TRUE(status->toolTip().startsWith(QStringLiteral("Brak połączenia, czeka ")))
        << status->toolTip().toStdString();
    EXPECT_TRUE(status->toolTip().contains(QStringLiteral(", utracono ")))
        << status->toolTip().toStdString();
}
#endif

// Records that cannot be written show in the status bar for as long as they are lost, with
// the system's reason on the recording panel and the count in the hint.
TEST_F(MainWindowTest, RecordsThatCannotBeWrittenAreShown) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pomiary.csv")));
    Find<QPushButton>("save_button")->click();
    ConnectToDemo();
    ASSERT_TRUE(Wait([&] { return Status(2) == QStringLiteral("Zapis: błąd zapisu"); }));
    EXPECT_TRUE(
        Find<QLabel>("record_error_label")->text().startsWith(QStringLiteral("Błąd zapisu: ")));
    auto* panel = window->findChild<QStatusBar*>()->findChildren<QLabel*>()[2];
    ASSERT_TRUE(
        Wait([&] { return panel->toolTip().startsWith(QStringLiteral("Utracone rekordy: ")); }));
    Find<QPushButton>("save_button")->click();  // stopped: the failure is over
    EXPECT_EQ(Status(2), QStringLiteral("Zapis: niektywny"));
    EXPECT_TRUE(Find<QLabel>("record_error_label")->text().isEmpty());
}

#ifndef _WIN32  // the module on a pseudo-terminal
// A pulled cable with "Łącz ponownie po utracie portu": the window waits for the port with
// the recording open, and when the port is back (another pseudo-terminal behind the same
// link) the records go on in the same file, under one header, the counter continuing.
TEST_F(MainWindowTest, RecordingSurvivesAPulledCable) {
    PtyModuleServer::Options options;
    options.rate = 50;
    options.constant = MeasurementSet{1, 2, 3, 4, 0, 0, {}};
    auto first = std::make_unique<PtyModuleServer>(options);
    std::string error;
    ASSERT_TRUE(first->Start(error)) << error;
    const QString link = dir.filePath("port");
    const auto point = [&](const std::string& target) {
        QFile::remove(link + ".new");
        ASSERT_TRUE(QFile::link(QString::fromStdString(target), link + ".new"));
        ASSERT_EQ(::rename(QFile::encodeName(link + ".new"), QFile::encodeName(link)), 0);
    };
    point(first->SlavePath());
    Find<QCheckBox>("KeepConnection")->setChecked(true);
    Find<QCheckBox>("save_time")->setChecked(false);
    Find<QCheckBox>("save_date")->setChecked(false);
    window->Link().com.SetPortPath(link.toStdString());
    Find<QPushButton>("save_button")->click();
    Find<QPushButton>("ConnectButton")->click();
    CsvRecorder& recorder = window->Link().recorder;
    ASSERT_TRUE(Wait([&] { return recorder.MeasurementCounter() > 10; }));

    first->HangUp();
    ASSERT_TRUE(Wait([&] { return Status(0) == QStringLiteral("Oczekiwanie na port"); }));
    EXPECT_EQ(Find<QLabel>("status_label1")->text(), QStringLiteral("Oczekiwanie na port"));
    EXPECT_EQ(Find<QPushButton>("ConnectButton")->text(), QStringLiteral("Rozłącz"));
    EXPECT_FALSE(recorder.OpenFileName().empty());  // the recording stays open
    const uint32_t before = recorder.MeasurementCounter();
    PtyModuleServer second(options);
    ASSERT_TRUE(second.Start(error)) << error;
    point(second.SlavePath());
    ASSERT_TRUE(Wait([&] { return Status(0).startsWith(QStringLiteral("Połączony")); }, 10000));
    ASSERT_TRUE(Wait([&] { return recorder.MeasurementCounter() > before + 10; }));
    window.reset();
    QFile file(dir.filePath("pomiary.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.count(lines[0]), 1);  // one header
    for (int i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].split(';')[2].toInt(), i - 1);  // the counter goes on
    }
    first.reset();
}

// A bench PC that restarted: the window connects by itself to the port last used (here a
// pseudo-terminal, given as a path), and records with "Automatycznie rozpocznij zapis"; a
// port that is not there yet is waited for with keep-connection.
TEST_F(MainWindowTest, ConnectsAtStartToThePortLastUsed) {
    PtyModuleServer::Options options;
    options.rate = 50;
    PtyModuleServer module(options);
    std::string error;
    ASSERT_TRUE(module.Start(error)) << error;
    const QString late = dir.filePath("late-port");
    ReopenWith("SaveStart=1\r\nFileName=auto.csv\r\nKeepConnection=1\r\nPort=" +
               QFile::encodeName(late) + "\r\nConnectAtStart=1\r\n");
    ASSERT_TRUE(Wait([&] { return Status(0) == QStringLiteral("Oczekiwanie na port"); }));
    EXPECT_EQ(Find<QLabel>("status_label1")->text(), QStringLiteral("Oczekiwanie na port"));
    EXPECT_EQ(Find<TscDeviceBox>("scDeviceBox")->currentText(), late);
    ASSERT_TRUE(QFile::link(QString::fromStdString(module.SlavePath()), late));
    ASSERT_TRUE(Wait([&] { return window->Link().recorder.MeasurementCounter() > 10; }, 10000));
    EXPECT_TRUE(Status(0).startsWith(QStringLiteral("Połączony")));
    window.reset();
    EXPECT_TRUE(Read(dir.filePath("auto.csv")).startsWith(QByteArray(kCsvHeader.data(), 20)));
    EXPECT_TRUE(Read(dir.filePath("config.ini")).contains("\r\nPort=" + QFile::encodeName(late)));
}

// "Inny port..." asks for any device path, which becomes the port connected to and saved.
TEST_F(MainWindowTest, AnyDevicePathCanBeChosen) {
    PtyModuleServer module(PtyModuleServer::Options{});
    std::string error;
    ASSERT_TRUE(module.Start(error)) << error;
    auto* box = Find<TscDeviceBox>("scDeviceBox");
    const QString path = QString::fromStdString(module.SlavePath());
    box->AskForPath = [&]() -> std::optional<QString> { return path; };
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("Inny port..."));
    box->setCurrentIndex(box->count() - 1);
    emit box->activated(box->count() - 1);
    EXPECT_EQ(box->currentText(), path);
    Find<QPushButton>("ConnectButton")->click();
    ASSERT_TRUE(window->Link().state.Connected);
    EXPECT_EQ(Find<QLabel>("status_label2")->text(), path);
    box->AskForPath = [] { return std::optional<QString>(); };  // a cancelled question
    window.reset();
    EXPECT_TRUE(Read(dir.filePath("config.ini")).contains("\r\nPort=" + path.toUtf8() + "\r\n"));
}
#endif
#ifndef _WIN32  // Windows draws them in its own Tahoma Bold; Wine's bold face is thin
// The connection panel's titles are drawn in the bold face of the program's font.
TEST_F(MainWindowTest, BoldCaptionsAreDrawnBold) {
    QLabel* status = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Status:")) status = label;
    }
    ASSERT_NE(status, nullptr);
    // The ink of the caption against the same text in the regular face: a bold face that
    // only spaces its letters wider leaves as much ink as the regular one.
    const auto ink = [&](const QFont& font) {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(4, 20, status->text());
        painter.end();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) dark += 255 - qGray(image.pixel(x, y));
        }
        return dark;
    };
    QFont regular = status->font();
    regular.setBold(false);
    EXPECT_GT(ink(status->font()), ink(regular) * 6 / 5)
        << QFontInfo(regular).family().toStdString();
}
#endif

TEST_F(MainWindowTest, ChartLimitsThatAreNotNumbers) {
    auto* chmin = Find<QLineEdit>("chmin");
    chmin->setText(QStringLiteral("abc"));
    Find<QPushButton>("SpeedButton3")->click();
    EXPECT_EQ(chmin->palette().color(QPalette::Base), QColor(253, 124, 102));
    chmin->setText(QStringLiteral("30"));
    emit chmin->textEdited(chmin->text());
    EXPECT_NE(chmin->palette().color(QPalette::Base), QColor(253, 124, 102));
    auto* time = Find<QTimeEdit>("ChartTime");
    time->setTime(QTime(0, 0, 5));
    time->setTime(QTime(0, 0, 0));  // a window of no time becomes one second at once
    EXPECT_EQ(time->time(), QTime(0, 0, 1));
    Find<QLineEdit>("chmax")->setText(QStringLiteral("-5"));
    Find<QPushButton>("SpeedButton3")->click();
    EXPECT_EQ(window->Chart().LeftMin(), -5);
    EXPECT_EQ(window->Chart().LeftMax(), 30);
}

// A file that passes the rows a spreadsheet keeps is said on the recording panel, and the
// notice stays past the ticks that follow.
TEST_F(MainWindowTest, AFileTooLongForASpreadsheetIsSaid) {
    QFile existing(dir.filePath("pomiary.csv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(static_cast<qsizetype>(kSpreadsheetRows) - 2, '\n'));
    existing.close();
    Find<QPushButton>("save_button")->click();
    ConnectToDemo();
    auto* notice = Find<QLabel>("record_error_label");
    ASSERT_TRUE(Wait([&] { return notice->text().startsWith(QStringLiteral("Plik ma ponad")); }));
    const uint32_t records = window->Link().recorder.MeasurementCounter();
    ASSERT_TRUE(Wait([&] { return window->Link().recorder.MeasurementCounter() > records + 120; }));
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Plik ma ponad 1 048 576 wierszy")));
}

// Closing the program while connected and recording: the file is closed with every line.
TEST_F(MainWindowTest, ClosingWhileRecordingKeepsEveryLine) {
    Find<QCheckBox>("save_time")->setChecked(false);
    Find<QPushButton>("save_button")->click();
    ConnectToDemo();
    ASSERT_TRUE(Wait([&] { return window->Link().recorder.MeasurementCounter() > 20; }));
    const uint32_t records = window->Link().recorder.MeasurementCounter();
    window.reset();
    QFile file(dir.filePath("pomiary.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.last().isEmpty());  // the last line is complete
    EXPECT_GE(static_cast<uint32_t>(lines.size() - 2), records);
    for (int i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].count(';'), 7);
}

#ifndef _WIN32  // the module on a pseudo-terminal
// A scripted module on a pseudo-terminal: it says only what the test puts on the line, and
// keeps every byte the window sends.
class ScriptedModuleTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        PtyModuleServer::Options options;
        options.streaming = false;
        options.answerCommands = false;
        module = std::make_unique<PtyModuleServer>(options);
        std::string error;
        ASSERT_TRUE(module->Start(error)) << error;
        window->Link().com.SetPortPath(module->SlavePath());
        Find<QPushButton>("ConnectButton")->click();
        ASSERT_TRUE(window->Link().state.Connected);
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        module.reset();
    }
    template <typename Frame>
    void Answer(const Frame& frame) {
        module->SendRaw(std::vector<uint8_t>(frame.begin(), frame.end()));
    }
    template <typename Frame>
    bool Sent(const Frame& frame) {
        const std::vector<uint8_t> bytes = module->ReceivedBytes();
        return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
    }

    std::unique_ptr<PtyModuleServer> module;
};

// A rule from the alarms panel: a bad one refused with the rule quoted; a good one turns its
// channel's readout red with the rule in its hint, says so in the status bar, and the events
// file beside the recording has the beginning and the end.
TEST_F(ScriptedModuleTest, AnAlarmFromThePanel) {
    auto* rules = Find<QPlainTextEdit>("AlarmRules");
    rules->setPlainText(QStringLiteral("gorąco:in1>2"));
    Find<QPushButton>("AlarmApply")->click();
    EXPECT_TRUE(Find<QLabel>("AlarmError")->text().contains(QStringLiteral("\"gorąco:in1>2\"")));
    rules->setPlainText(
        QStringLiteral("goraco:in1>2,hysteresis=0.5\n\ncisza:silence>30\nmroz:in2<-1,latch"));
    Find<QPushButton>("AlarmApply")->click();
    EXPECT_TRUE(Find<QLabel>("AlarmError")->text().isEmpty());
    Find<QPushButton>("save_button")->click();
    auto* readout = Find<QLineEdit>("AdcMeasure1");
    auto* latched = Find<QLineEdit>("AdcMeasure2");
    auto* ack = Find<QPushButton>("AlarmAck");
    const QString red = QStringLiteral("background-color: ") + QColor(203, 29, 33).name();
    Answer(MakeMeasurementFrame(1.5f, 0, 0, 0, 0, 0));
    Answer(MakeMeasurementFrame(3.0f, 0, 0, 0, 0, 0));
    ASSERT_TRUE(Wait([&] { return readout->styleSheet().contains(red); }));
    EXPECT_TRUE(readout->toolTip().startsWith(QStringLiteral("goraco: in1>2,hysteresis=0.5 od ")))
        << readout->toolTip().toStdString();
    EXPECT_FALSE(latched->styleSheet().contains(red));
    EXPECT_EQ(Find<QLabel>("AlarmStatus")->text(), QStringLiteral("Alarm: goraco"));
    EXPECT_FALSE(ack->isEnabled());
    // On the chart: the limits of the value rules, the record's start and the alarm as flags.
    const TrendMarks& marks = Find<TrendChart>("Chart1")->Marks();
    ASSERT_EQ(marks.Flags().size(), 2u);
    EXPECT_TRUE(marks.Flags()[1].text.contains(QStringLiteral(" alarm-on goraco 3,00: alarm: ")))
        << marks.Flags()[1].text.toStdString();
    EXPECT_EQ(marks.Spans().size(), 1u);
    // A latched alarm stays red after its value is back, until it is acknowledged.
    Answer(MakeMeasurementFrame(1.0f, -2.0f, 0, 0, 0, 0));
    ASSERT_TRUE(Wait([&] { return !readout->styleSheet().contains(red); }));
    Answer(MakeMeasurementFrame(1.0f, 0, 0, 0, 0, 0));
    ASSERT_TRUE(Wait([&] {
        return latched->toolTip().endsWith(QStringLiteral(", do potwierdzenia"));
    })) << latched->toolTip().toStdString();
    EXPECT_TRUE(latched->styleSheet().contains(red));
    EXPECT_EQ(Find<QLabel>("AlarmStatus")->text(), QStringLiteral("Alarm: mroz"));
    ASSERT_TRUE(ack->isEnabled());
    ack->click();
    EXPECT_FALSE(ack->isEnabled());
    ASSERT_TRUE(Wait([&] { return !latched->styleSheet().contains(red); }));
    EXPECT_FALSE(Find<QLabel>("AlarmStatus")->isVisibleTo(window.get()));
    // The sound is built into the program, on every system (a static build too).
    QFile sound(QStringLiteral(":/sounds/alarm.wav"));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sound.read(4) == "RIFF");
    Find<QPushButton>("save_button")->click();
    ASSERT_TRUE(window->Link().recorder.WaitForWriter(std::chrono::seconds(10)));
    QFile events(QStringLiteral("pomiary.events.csv"));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    const QByteArray lines = events.readAll();
    EXPECT_TRUE(lines.contains(";record-start;;;")) << lines.constData();
    EXPECT_TRUE(lines.contains(";1;alarm-on;goraco;3,00;")) << lines.constData();
    EXPECT_TRUE(lines.contains(";2;alarm-off;goraco;1,00;")) << lines.constData();
    EXPECT_TRUE(lines.contains(";2;alarm-on;mroz;-2,00;")) << lines.constData();
    EXPECT_TRUE(lines.contains(";3;alarm-off;mroz;0,00;")) << lines.constData();
    EXPECT_TRUE(lines.contains(";ack;mroz;;potwierdzono: in2<-1,latch;")) << lines.constData();
    EXPECT_TRUE(lines.contains(";record-stop;;;")) << lines.constData();
    // Kept in the settings, a rule a line, and taken again at the next start.
    window.reset();
    QFile config(dir.filePath("config.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains(
        "AlarmRules=goraco:in1>2,hysteresis=0.5;cisza:silence>30;mroz:in2<-1,latch\r\n"));
}

// A write to the module while recording is marked with the value the module last told and
// the value written; one never asked has "?" for its old value. Both are in the user's audit
// log, which the more panel lists, the latest first, as do the recording's start and stop and,
// once saved, an option changed.
TEST_F(ScriptedModuleTest, WritesToTheModuleAreMarkedAndAudited) {
    Find<QPushButton>("save_button")->click();
    Answer(MakeFloatFrame(0xFD, pcUmin1, 1.5f));
    ASSERT_TRUE(Wait([&] { return !Find<QLineEdit>("umin1")->text().isEmpty(); }));
    const QString old = Find<QLineEdit>("umin1")->text();
    Find<QLineEdit>("umin1")->setText(QStringLiteral("2,25"));
    Find<QPushButton>("SetUmin1Button")->click();
    Find<QLineEdit>("favg")->setText(QStringLiteral("20"));
    Find<QPushButton>("SetFavgButton")->click();
    Find<QPushButton>("save_button")->click();
    ASSERT_TRUE(window->Link().recorder.WaitForWriter(std::chrono::seconds(10)));
    QFile events(QStringLiteral("pomiary.events.csv"));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    const QByteArray lines = events.readAll();
    EXPECT_TRUE(lines.contains(";params-written;;;umin1: " + old.toLatin1() + " -> 2,25;\r\n"))
        << lines.constData();
    EXPECT_TRUE(lines.contains(";params-written;;;favg: ? -> 20;\r\n")) << lines.constData();

    Find<QComboBox>("MoreItem")->setCurrentIndex(5);
    const QString listing = Find<QPlainTextEdit>("MoreMemo")->toPlainText();
    EXPECT_TRUE(listing.contains(QStringLiteral("\nnienaruszony, wpisów: ")))
        << listing.toStdString();
    const qsizetype written = listing.indexOf(QStringLiteral(": parametr favg: ? → 20 ("));
    const qsizetype started = listing.indexOf(QStringLiteral(": zapis rozpoczęty: pomiary.csv"));
    EXPECT_GE(written, 0) << listing.toStdString();
    EXPECT_LT(written, started) << listing.toStdString();
    EXPECT_TRUE(
        listing.contains(QStringLiteral(": parametr umin1: ") + old + QStringLiteral(" → 2,25 (")))
        << listing.toStdString();

    Find<QCheckBox>("clear_cnt")->setChecked(true);
    window.reset();  // its settings saved
    const AuditLog log = ReadAuditLog(AuditLogPath(), std::nullopt);
    const AuditFields changed{{"new", "1"}, {"old", "0"}, {"option", "ClearCnt"}};
    EXPECT_NE(std::find_if(
                  log.entries.rbegin(), log.entries.rend(),
                  [&](const AuditEntry& e) { return e.type == "option" && e.fields == changed; }),
              log.entries.rend());
}

TEST_F(ScriptedModuleTest, AnswersAreShownWholeAndWrittenBackUnchanged) {
    Find<QComboBox>("DecimalPoint2ComboBox")->setCurrentIndex(5);
    Answer(MakeIntFrame(0xFD, pcFreq, -1));
    Answer(MakeIntFrame(0xFD, pcFavg, 123456));
    Answer(MakeFloatFrame(0xFD, pcUmin1, -1234567.125f));
    auto* freq = Find<QLineEdit>("freq");
    auto* favg = Find<QLineEdit>("favg");
    auto* umin1 = Find<QLineEdit>("umin1");
    ASSERT_TRUE(Wait([&] { return umin1->text() == QStringLiteral("-1234567,12500"); }));
    EXPECT_EQ(freq->text(), QStringLiteral("4294967295"));
    EXPECT_EQ(favg->text(), QStringLiteral("123456"));

    // W after R sends what the module said, or nothing: never a cut number.
    Find<QPushButton>("SetUmin1Button")->click();
    ASSERT_TRUE(Wait([&] { return Sent(MakeFloatFrame(0xFE, pcUmin1, -1234567.125f)); }));
    Find<QPushButton>("SetFreqButton")->click();  // beyond a signed 32-bit number
    EXPECT_EQ(freq->palette().color(QPalette::Base), QColor(253, 124, 102));
    Find<QPushButton>("SetFavgButton")->click();  // 123456 brought to its bound
    ASSERT_TRUE(Wait([&] { return Sent(MakeIntFrame(0xFE, pcFavg, 1000)); }));
    EXPECT_EQ(favg->text(), QStringLiteral("1000"));
    Find<QPushButton>("SetUartButton")->click();  // an empty field: nothing
    QApplication::processEvents();
    EXPECT_FALSE(Sent(std::array<uint8_t, 3>{0xFF, 0xFE, pcFreq}));

    // Typing stays limited: three characters into an empty uart field, and a long answer
    // may be shortened but never lengthened.
    auto* uart = Find<QLineEdit>("uart");
    uart->setFocus();
    for (const char* digit : {"1", "2", "3", "4"}) {
        Type(uart, Qt::Key(Qt::Key_0 + digit[0] - '0'), QString::fromLatin1(digit));
    }
    EXPECT_EQ(uart->text(), QStringLiteral("123"));
    freq->setFocus();
    freq->end(false);
    Type(freq, Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(freq->text(), QStringLiteral("4294967295"));
    Type(freq, Qt::Key_Backspace);
    EXPECT_EQ(freq->text(), QStringLiteral("429496729"));
}

// The widest readout a user can ask for: the leading digits and the sign stay in view, the
// unit is what the field cuts.
// A port with nothing behind it is no measurement of zeros: until the first measurement the
// readouts are greyed with the silence in their hint and in the status bar, and the chart
// adds no points; a measurement brings the line's colours and the points back.
TEST_F(ScriptedModuleTest, NoMeasurementIsShownAsSuch) {
    auto* readout = Find<QLineEdit>("AdcMeasure1");
    ASSERT_TRUE(
        Wait([&] { return readout->toolTip().startsWith(QStringLiteral("Brak pomiarów od ")); }));
    EXPECT_TRUE(readout->styleSheet().contains(QColor(150, 150, 150).name()));
    ASSERT_TRUE(Wait([&] { return Status(1) == QStringLiteral("Brak pomiarów"); }));
    ASSERT_TRUE(Wait([&] {
        return window->findChild<QStatusBar*>()->findChildren<QLabel*>()[1]->toolTip() ==
               QStringLiteral("Brak pomiarów od 1 s");
    }));
    EXPECT_EQ(window->Chart().Store().Size(), 0u);
    Answer(MakeMeasurementFrame(1.5f, 0, 0, 0, 0, 0));
    ASSERT_TRUE(Wait([&] { return readout->toolTip().isEmpty(); }));
    EXPECT_TRUE(readout->styleSheet().contains(TrendChart::SeriesColor(0).name()));
    ASSERT_TRUE(Wait([&] { return window->Chart().Store().Size() > 0; }));
}

// The chart keeps every measurement, not one sample a refresh: its figures count them, and a
// spike of a single frame between two refreshes is the maximum.
TEST_F(ScriptedModuleTest, EveryMeasurementIsAPointOfTheChart) {
    std::vector<uint8_t> burst;
    for (int i = 0; i < 60; ++i) {
        const auto frame = MakeMeasurementFrame(i == 31 ? 9.0f : 1.0f, 0, 0, 0, 0, 0);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    module->SendRaw(burst);
    const TrendStore& store = window->Chart().Store();
    ASSERT_TRUE(Wait([&] { return store.Size() == 60; })) << store.Size();
    const TrendStore::LineStats stats = store.Stats(0, 0, store.Size());
    EXPECT_EQ(stats.count, 60u);
    EXPECT_EQ(stats.max, 9.0f);
    EXPECT_EQ(stats.maxAt, 31u);
}

TEST_F(ScriptedModuleTest, ReadoutsShowTheNumberFromItsFirstCharacter) {
    Find<QComboBox>("DecimalPoint1ComboBox")->setCurrentIndex(5);
    Find<QLineEdit>("unit1")->setText(QStringLiteral("kg/m3xx"));
    Answer(MakeMeasurementFrame(-8.65954f, 0, 0, 0, 0, 0));
    auto* readout = Find<QLineEdit>("AdcMeasure1");
    const QString whole = QStringLiteral("-8,65954 [kg/m3xx]");
    ASSERT_TRUE(Wait([&] { return readout->text() == whole; })) << readout->text().toStdString();
    EXPECT_EQ(readout->focusPolicy() & Qt::TabFocus, 0);
    const QFontMetrics metrics(readout->font());
    ASSERT_GT(metrics.horizontalAdvance(whole), readout->width());  // wider than the field
    readout->grab();  // painted, as on screen: the field has scrolled where it shows the text
    const int middle = readout->height() / 2;
    EXPECT_EQ(readout->cursorPositionAt(QPoint(6, middle)), 0);  // the sign at the left edge
    // The right edge cuts into the unit, after every digit of the number.
    const int atRightEdge = readout->cursorPositionAt(QPoint(readout->width() - 6, middle));
    EXPECT_GT(atRightEdge, static_cast<int>(QStringLiteral("-8,65954 ").size()));
    EXPECT_LT(atRightEdge, static_cast<int>(whole.size()));
}

#endif
TEST_F(MainWindowTest, QuestionsHaveNoIconAndSpeakTheSystemsLanguage) {
    ASSERT_TRUE(InstallQtTranslation(QLocale(QLocale::Polish, QLocale::Poland)));
    auto* web = Find<QLabel>("LabelBaner");
    {
        BoxAnswerer answerer(QMessageBox::No);
        // A press that is released elsewhere is no click.
        QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), web->mapToGlobal(QPoint(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(web, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(500, 5),
                            web->mapToGlobal(QPoint(500, 5)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(web, &release);
        EXPECT_FALSE(answerer.seen.shown);
        Click(web, QPoint(5, 5));
        ASSERT_TRUE(answerer.seen.shown);
        EXPECT_EQ(answerer.seen.title, QStringLiteral("Strona WWW producenta"));
        EXPECT_EQ(answerer.seen.text,
                  QStringLiteral("Czy chcesz przejść do strony internetowej producenta?"));
        EXPECT_EQ(answerer.seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(answerer.seen.buttons.size(), 2);
        EXPECT_TRUE(answerer.seen.buttons.contains(QStringLiteral("&Tak")))
            << answerer.seen.buttons.join(',').toStdString();
        EXPECT_TRUE(answerer.seen.buttons.contains(QStringLiteral("&Nie")));
    }
    {
        BoxAnswerer answerer(QMessageBox::No);
        Find<QPushButton>("SpeedButton1")->click();
        ASSERT_TRUE(answerer.seen.shown);
        EXPECT_EQ(answerer.seen.title, QStringLiteral("Przywracanie ustawień domyślnych"));
        EXPECT_EQ(answerer.seen.text,
                  QStringLiteral("Czy chcesz przeywrócić ustawienia domyślne w urządzeniu"));
        EXPECT_EQ(answerer.seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(answerer.seen.defaultButton, QStringLiteral("&Nie"));  // Enter keeps them
        EXPECT_EQ(answerer.count, 1);
    }
}

// The manual or the web page that no program here can open is said, not passed over (the
// offscreen platform opens nothing, as a PC without a PDF reader or a browser).
TEST_F(MainWindowTest, WhatCannotBeOpenedIsSaid) {
    QFile manual(dir.filePath("help.pdf"));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    {
        BoxAnswerer answerer(QMessageBox::Ok);
        Find<QPushButton>("HelpButton")->click();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts[0].startsWith(
            QStringLiteral("Nie można otworzyć instrukcji obsługi: brak programu do plików PDF.")));
    }
    {
        BoxAnswerer answerer(QMessageBox::Yes);
        Click(Find<QLabel>("LabelBaner"), QPoint(5, 5));
        ASSERT_EQ(answerer.texts.size(), 2);
        EXPECT_TRUE(answerer.texts[1].startsWith(
            QStringLiteral("Nie można otworzyć strony: brak przeglądarki.")));
    }
}

// Recording appends, so an existing file is taken without a question; a bare name becomes
// a csv file.
TEST_F(MainWindowTest, RecordingFileDialogAppendsToACsvFile) {
    QFile existing(dir.filePath("dane.csv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    BoxAnswerer overwriteQuestion(QMessageBox::Yes);
    AnswerFileDialog(QStringLiteral("dane"));
    Find<QPushButton>("file_name_button")->click();
    EXPECT_FALSE(overwriteQuestion.seen.shown);
    EXPECT_EQ(Find<QLineEdit>("file_name_edit")->text(),
              QDir::toNativeSeparators(QDir(dir.path()).absoluteFilePath("dane.csv")));
}

// "Otwórz zapis..." on the recording panel, a part file picked: the whole recording is
// offered, and opens in a viewer window of its own.
TEST_F(MainWindowTest, OpensARecordingInAViewer) {
    for (int part = 0; part < 2; ++part) {
        QFile file(dir.filePath(QStringLiteral("p_%1.csv").arg(part)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kCsvHeader.data(), static_cast<qint64>(kCsvHeader.size()));
        file.write(QStringLiteral("2026-12-12;10:00:0%1;0;1,5;;;;\r\n").arg(part).toLatin1());
    }
    BoxAnswerer wholeRecording(QMessageBox::Yes);
    AnswerFileDialog(QStringLiteral("p_1.csv"));
    Find<QPushButton>("OptionsButton")->click();
    Find<QPushButton>("OpenRecordingButton")->click();
    EXPECT_TRUE(wholeRecording.seen.text.contains(QStringLiteral("Otworzyć cały zapis?")));
    RecordingViewer* viewer = nullptr;
    ASSERT_TRUE(Wait([&] {
        viewer = window->findChild<RecordingViewer*>();
        return viewer && !viewer->Reading();
    }));
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->Result().summary.records, 2u);
    EXPECT_TRUE(viewer->windowTitle().startsWith(QStringLiteral("p_0.csv ... p_1.csv (2 pliki)")));
    // Wholly on the screen, even one smaller than the viewer.
    const QRect area = viewer->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(viewer->geometry())) << viewer->geometry().x();
    delete viewer;
    // A file named on the command line of a window already up opens at once.
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("p_0.csv")), dir.filePath("one.csv")));
    window->Viewers().OpenWhenShown({dir.filePath(QStringLiteral("one.csv"))});
    ASSERT_TRUE(Wait([&] {
        viewer = window->findChild<RecordingViewer*>();
        return viewer && !viewer->Reading();
    }));
    EXPECT_EQ(viewer->Result().summary.records, 1u);
}

TEST_F(MainWindowTest, ReadAndWriteHintsOnlyOnThePanelOfInput1) {
    const struct {
        const char* button;
        const char* hint;
    } rows[] = {{"GetUmin1Button", "Odczytaj parametr"},
                {"SetWmax1Button", "Zapisz parametr"},
                {"GetMode1Button", "Odczytaj parametr"},
                {"GetUmin2Button", ""},
                {"SetConstM1Button", ""},
                {"SetFreqButton", ""},
                {"CalibAdc2Button", "Wykonaj kalibrację"},
                {"CalibMath1Button", "Oblicz stałą K"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        EXPECT_EQ(Find<QPushButton>(row.button)->toolTip(), QString::fromUtf8(row.hint));
    }
}

// What the publisher tells reaches the window in Polish, counts with their plural forms, a
// refused login apart from a broker that is down, and an address that cannot be read.
TEST(PublishNoticeText, PolishWithPlurals) {
    const auto notice = [](PublishNotice::Kind kind, uint64_t count = 0, int error = 0) {
        PublishNotice n(kind, "English", count);
        n.url = "mqtt://lab/b1";
        n.systemError = error;
        n.reason = "Connection refused";
        return n;
    };
    const struct {
        PublishNotice notice;
        const char* text;
    } cases[] = {
        {notice(PublishNotice::Kind::Connected), "Połączono z mqtt://lab/b1"},
        {notice(PublishNotice::Kind::NotReached, 0, ECONNREFUSED),
         "Nie można połączyć z mqtt://lab/b1: serwer nie przyjmuje połączeń (nie działa?)"},
        {notice(PublishNotice::Kind::LoginRefused),
         "Serwer mqtt://lab/b1: odmowa logowania (złe hasło lub użytkownik)"},
        {notice(PublishNotice::Kind::ConnectionLost, 1),
         "Utracono połączenie z mqtt://lab/b1; czeka 1 wiadomość"},
        {notice(PublishNotice::Kind::ConnectionLost, 22),
         "Utracono połączenie z mqtt://lab/b1; czeka 22 wiadomości"},
        {notice(PublishNotice::Kind::Undelivered, 5), "Nie udało się wysłać: 5 wiadomości"},
    };
    for (const auto& c : cases) EXPECT_EQ(PublishNoticeText(c.notice), QString::fromUtf8(c.text));
    EXPECT_EQ(PublishAddressError("bad port 99999"), QStringLiteral("błędny numer portu"));
}

// A message too long for its label ends after a whole word, never in a word's middle, and
// its hint has it whole; on a wrapped label of two lines the same.
TEST(ShowFitted, WholeWordsAndTheWholeTextInTheHint) {
    const QString message = Text(
        "Nie można połączyć z mqtts://broker.laboratorium.example/hala2/stanowisko7: błąd "
        "TLS: certyfikat serwera nie przeszedł weryfikacji");
    for (const bool wrapped : {false, true}) {
        QLabel label;
        label.setWordWrap(wrapped);
        label.resize(217, wrapped ? 36 : 16);
        ShowFitted(&label, message, Text("wskazówka"));
        const QString shown = label.text();
        ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(message.startsWith(kept + QLatin1Char(' '))) << shown.toStdString();
        EXPECT_EQ(label.toolTip(), message + Text("\nwskazówka"));
        ShowFitted(&label, Text("Połączony"), Text("wskazówka"));
        EXPECT_EQ(label.text(), Text("Połączony"));
        EXPECT_EQ(label.toolTip(), Text("wskazówka"));
    }
}

TEST(IntroWindow, HandsOverAfterTwoHundredTicksOrAtEscAndEndsWhenClosed) {
    QWidget main;
    bool quit = false;
    {
        TFIntro intro(main, [&] { quit = true; });
        EXPECT_EQ(intro.findChild<QLabel*>("Label4")->text(), QStringLiteral("wersja: 1.0"));
        EXPECT_EQ(intro.size(), QSize(437, 209));
        ASSERT_TRUE(Wait([&] { return main.isVisible(); }, 10000));
        EXPECT_EQ(intro.TickCount(), 200);
        EXPECT_FALSE(intro.isVisible());
    }
    main.hide();
    {
        TFIntro intro(main, [&] { quit = true; });
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&intro, &other);
        EXPECT_FALSE(main.isVisible());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&intro, &esc);
        EXPECT_TRUE(main.isVisible());
        EXPECT_LT(intro.TickCount(), 200);
    }
    main.hide();
    {
        TFIntro intro(main, [&] { quit = true; });
        intro.findChild<QPushButton*>("SpeedButton1")->click();
        EXPECT_TRUE(quit);
        EXPECT_FALSE(main.isVisible());
    }
    quit = false;
    {
        // Closed by the system: the program ends, and the main window never comes.
        TFIntro intro(main, [&] { quit = true; });
        intro.close();
        EXPECT_TRUE(quit);
        EXPECT_FALSE(Wait([&] { return main.isVisible(); }, 2500));
    }
}

}  // namespace
}  // namespace quorvel
