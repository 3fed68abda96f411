// "config.ini": the first start, malformed values, a round trip, a file that cannot be
// written, and the real program ended by SIGTERM.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimeEdit>

#include "app/help_document.h"
#include "app/main_window.h"
#include "app/settings_location.h"
#include "view/trend_chart.h"

namespace quorvel {
namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SettingsTest : public ::testing::Test {
  protected:
    QString Config() const { return dir.filePath("config.ini"); }
    std::unique_ptr<TFMain> Open(const QString& path) {
        return std::make_unique<TFMain>(RegionalSettings::Polish(), path.toStdString(),
                                        [this](const QString& text) { errors << text; });
    }
    template <typename T>
    static T* Find(TFMain& w, const char* name) {
        T* widget = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QTemporaryDir dir;
    QStringList errors;
};

const char kDefaults[] =
    "[Options]\r\nCh1Unit=\r\nCh2Unit=\r\nFx1Unit=\r\nFx2Unit=\r\nCh1Name=\r\nCh2Name=\r\n"
    "Fx1Name=\r\nFx2Name=\r\nCh1Show=1\r\nCh2Show=1\r\nFx1Show=1\r\nFx2Show=1\r\nDecPoint1=2\r\n"
    "DecPoint2=2\r\nScreenTop=10\r\nScreenLeft=10\r\nStartWidth=0\r\nSaveStart=0\r\n"
    "SaveDate=1\r\nSaveTime=1\r\nSaveCnt=1\r\nSaveCh1=1\r\nSaveCh2=1\r\nSaveFx1=1\r\nSaveFx2=1\r\n"
    "FileName=pomiary.csv\r\nCutFile=0\r\nClearCnt=0\r\nCutCnt=3\r\nPosition1=0\r\nPosition2=1\r\n"
    "Position3=2\r\nPosition4=3\r\nShowBaner=1\r\nShowHint=1\r\nChartYmin=-100\r\n"
    "ChartYmax=1000\r\nChartTime=10\r\n";

TEST_F(SettingsTest, FirstStartWritesTheDefaults) {
    auto window = Open(Config());
    EXPECT_EQ(Read(Config()), QByteArray(kDefaults));
    EXPECT_EQ(window->size(), QSize(410, 600));
    EXPECT_EQ(window->pos(), QPoint(10, 10));
    EXPECT_EQ(Find<QComboBox>(*window, "file_cnt")->currentText(), QStringLiteral("10000"));
    EXPECT_EQ(Find<QLineEdit>(*window, "chmin")->text(), QStringLiteral("-1,00"));
    EXPECT_EQ(Find<QLineEdit>(*window, "chmax")->text(), QStringLiteral("10,00"));
    EXPECT_EQ(Find<QTimeEdit>(*window, "ChartTime")->time(), QTime(0, 0, 10));
    EXPECT_EQ(Find<QWidget>(*window, "MathMeasure2")->y(), 24 + 97 * 3);
    EXPECT_FALSE(window->Link().recorder.RecordingActive());
    window.reset();
    // Saved unchanged, in place; the keys added since follow the 38 keys.
    EXPECT_EQ(
        Read(Config()),
        QByteArray(kDefaults) +
            "KeepConnection=0\r\nSaveMsec=0\r\nPort=\r\nConnectAtStart=0\r\nPublishOn=0\r\n"
            "PublishUrl=\r\nPublishKeepPassword=0\r\nPublishPassword=\r\nPublishQueue=400000\r\n"
            "AlarmRules=\r\nAlarmCommand=\r\nAlarmSound=1\r\nPublishDiscovery=0\r\n"
            "InfluxOn=0\r\nInfluxUrl=\r\nInfluxKeepPassword=0\r\nInfluxPassword=\r\n");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsTest, MalformedValues) {
    Write(Config(),
          "[options]\r\nCH1UNIT=  bar  \r\nCh1Name=\"quoted name\"\r\nCh2Show=-1\r\nFx1Show=2\r\n"
          "Fx2Show=yes\r\nSaveStart=yes\r\nCutFile=2\r\nStartWidth=\r\nCutCnt=0x3\r\n"
          "Position1=7\r\nDecPoint1=\r\nChartTime=90000\r\n[Other]\r\nKeep=this\r\n");
    auto window = Open(Config());
    EXPECT_EQ(Find<QLineEdit>(*window, "unit1")->text(), QStringLiteral("bar"));
    EXPECT_EQ(Find<QLineEdit>(*window, "name1")->text(), QStringLiteral("quoted name"));
    EXPECT_TRUE(Find<QCheckBox>(*window, "ShowAdc2")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(*window, "ShowMath1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(*window, "ShowMath2")->isChecked());   // default
    EXPECT_FALSE(Find<QCheckBox>(*window, "save_auto")->isChecked());  // default
    EXPECT_TRUE(Find<QCheckBox>(*window, "cut_file")->isChecked());
    EXPECT_TRUE(Find<QComboBox>(*window, "file_cnt")->isEnabled());
    EXPECT_EQ(window->width(), 410);
    EXPECT_EQ(Find<QComboBox>(*window, "file_cnt")->currentIndex(), 3);
    EXPECT_EQ(Find<QComboBox>(*window, "Position1")->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>(*window, "DecimalPoint1ComboBox")->currentIndex(), 2);
    EXPECT_EQ(Find<QTimeEdit>(*window, "ChartTime")->time(), QTime(0, 0, 10));
    // Missing limits show as 0; texts typed now are stored in hundredths, truncated.
    EXPECT_EQ(Find<QLineEdit>(*window, "chmin")->text(), QStringLiteral("0,00"));
    Find<QLineEdit>(*window, "chmin")->setText(QStringLiteral("-0,5"));
    Find<QLineEdit>(*window, "chmax")->setText(QStringLiteral("12,345"));
    window.reset();
    const QByteArray saved = Read(Config());
    EXPECT_TRUE(saved.contains("Position1=-1\r\n"));
    EXPECT_TRUE(saved.contains("ChartYmin=-50\r\n"));
    EXPECT_TRUE(saved.contains("ChartYmax=1234\r\n"));
    EXPECT_TRUE(saved.startsWith("[options]\r\nCh1Unit=bar\r\n"));  // replaced on its own line
    EXPECT_TRUE(saved.endsWith("[Other]\r\nKeep=this\r\n"));
    EXPECT_EQ(saved.count("ShowHint="), 1);

    window = Open(Config());
    Find<QLineEdit>(*window, "chmax")->setText(QStringLiteral("abc"));
    window.reset();
    EXPECT_TRUE(Read(Config()).contains("ChartYmin=-1\r\nChartYmax=1\r\n"));
    window = Open(Config());
    EXPECT_EQ(Find<QLineEdit>(*window, "chmin")->text(), QStringLiteral("-0,01"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsTest, RoundTripKeepsEveryOption) {
    auto window = Open(Config());
    Find<QLineEdit>(*window, "unit2")->setText(QStringLiteral("bar"));
    Find<QLineEdit>(*window, "namem1")->setText(QStringLiteral("Próba"));
    Find<QCheckBox>(*window, "ShowAdc1")->setChecked(false);
    Find<QComboBox>(*window, "DecimalPoint2ComboBox")->setCurrentIndex(4);
    Find<QPushButton>(*window, "OptionsButton")->click();
    Find<QCheckBox>(*window, "save_time")->setChecked(false);
    Find<QCheckBox>(*window, "clear_cnt")->setChecked(true);
    Find<QComboBox>(*window, "file_cnt")->setCurrentIndex(0);
    Find<QComboBox>(*window, "Position4")->setCurrentIndex(0);
    Find<QCheckBox>(*window, "ShowBaner")->setChecked(false);
    Find<QTimeEdit>(*window, "ChartTime")->setTime(QTime(1, 2, 3));
    Find<QLineEdit>(*window, "chmax")->setText(QStringLiteral("25,5"));
    Find<QCheckBox>(*window, "KeepConnection")->setChecked(true);
    Find<QCheckBox>(*window, "save_msec")->setChecked(true);
    window->move(40, 50);
    window.reset();
    window = Open(Config());
    EXPECT_EQ(Find<QLineEdit>(*window, "unit2")->text(), QStringLiteral("bar"));
    EXPECT_EQ(Find<QLineEdit>(*window, "namem1")->text(), QStringLiteral("Próba"));
    EXPECT_FALSE(Find<QCheckBox>(*window, "ShowAdc1")->isChecked());
    EXPECT_EQ(Find<QComboBox>(*window, "DecimalPoint2ComboBox")->currentIndex(), 4);
    EXPECT_EQ(window->size(), QSize(664, 520));
    EXPECT_FALSE(Find<QCheckBox>(*window, "save_time")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(*window, "clear_cnt")->isChecked());
    EXPECT_EQ(Find<QComboBox>(*window, "file_cnt")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(*window, "Position4")->currentIndex(), 0);
    EXPECT_EQ(Find<QTimeEdit>(*window, "ChartTime")->time(), QTime(1, 2, 3));
    EXPECT_EQ(Find<QLineEdit>(*window, "chmax")->text(), QStringLiteral("25,50"));
    EXPECT_TRUE(Find<QCheckBox>(*window, "KeepConnection")->isChecked());
    EXPECT_TRUE(window->Link().com.KeepConnection());
    EXPECT_TRUE(Find<QCheckBox>(*window, "save_msec")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*window, "save_msec")->isEnabled());  // no time column
    EXPECT_TRUE(window->Link().recorder.Options().saveMsec);
    EXPECT_EQ(window->pos(), QPoint(40, 50));
}

// Options the program reads come back unchanged when nobody touched them: the limits keep
// their hundredths over restarts (1,15 is 114.999... in binary), long values are shown
// whole, and a stored option has the effect of the control's own change.
TEST_F(SettingsTest, StoredValuesSurviveRestartsUnchanged) {
    const struct {
        int32_t stored;
        const char* shown;
    } limits[] = {{115, "1,15"},     {-115, "-1,15"},     {29, "0,29"},   {57, "0,57"},
                  {10000, "100,00"}, {100000, "1000,00"}, {-100, "-1,00"}};
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.stored);
        Write(Config(), QStringLiteral("[Options]\r\nChartYmin=%1\r\nChartYmax=%1\r\n"
                                       "ChartTime=0\r\nCh1Show=0\r\nCh2Unit=kg/m3xx9\r\n")
                            .arg(limit.stored)
                            .toLatin1());
        for (int run = 0; run < 2; ++run) {
            auto window = Open(Config());
            EXPECT_EQ(Find<QLineEdit>(*window, "chmin")->text(), QString::fromUtf8(limit.shown));
            EXPECT_EQ(Find<QLineEdit>(*window, "chmax")->text(), QString::fromUtf8(limit.shown));
            EXPECT_EQ(Find<QTimeEdit>(*window, "ChartTime")->time(), QTime(0, 0, 1));
            EXPECT_FALSE(Find<QWidget>(*window, "AdcMeasure1")->isVisibleTo(window.get()));
            EXPECT_FALSE(window->Chart().SeriesActive(0));
            EXPECT_EQ(Find<QLineEdit>(*window, "unit2")->text(), QStringLiteral("kg/m3xx9"));
        }
        const QByteArray saved = Read(Config());
        const QByteArray hundredths = QByteArray::number(limit.stored);
        EXPECT_TRUE(saved.contains("ChartYmin=" + hundredths + "\r\n")) << saved.constData();
        EXPECT_TRUE(saved.contains("ChartYmax=" + hundredths + "\r\n"));
        EXPECT_TRUE(saved.contains("ChartTime=1\r\n"));
        EXPECT_TRUE(saved.contains("Ch2Unit=kg/m3xx9\r\n"));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsTest, FileThatCannotBeWrittenIsReportedAndTheProgramGoesOn) {
    const QString path = dir.filePath("missing-folder/config.ini");
    auto window = Open(path);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Unable to write to %1.").arg(path));
    // The start-up went on with the defaults: no half-built window.
    EXPECT_EQ(Find<QComboBox>(*window, "DecimalPoint1ComboBox")->currentIndex(), 2);
    EXPECT_EQ(Find<QWidget>(*window, "MathMeasure2")->y(), 24 + 97 * 3);
    EXPECT_EQ(Find<QLineEdit>(*window, "chmin")->text(), QStringLiteral("-1,00"));
    window.reset();
    EXPECT_EQ(errors.size(), 2);  // and again at exit
}

// Two windows on one settings file (two modules on one PC): the second says that it will not
// save, and does not; the first one's settings are kept. A lock that a crash left behind
// (its process is gone) is taken over.
TEST_F(SettingsTest, TwoWindowsOnOneSettingsFile) {
    auto first = Open(Config());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    auto second = Open(Config());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("nie zostaną zapisane")));
    Find<QLineEdit>(*first, "unit1")->setText(QStringLiteral("bar"));
    Find<QLineEdit>(*second, "unit1")->setText(QStringLiteral("mA"));
    first.reset();
    second.reset();
    EXPECT_TRUE(Read(Config()).contains("Ch1Unit=bar\r\n"));

    // The lock of a process that no longer runs, in the form this system's locks take.
    QByteArray lock;
    {
        QLockFile sample(dir.filePath("sample.lock"));
        ASSERT_TRUE(sample.tryLock(0));
        QFile written(dir.filePath("sample.lock"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        lock = written.readAll();
    }
    lock = "999999999" + lock.mid(lock.indexOf('\n'));
    Write(Config() + ".lock", lock);
    errors.clear();
    auto after = Open(Config());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A program folder that cannot be written keeps its settings in the user's folder instead.
TEST(SettingsLocation, BesideTheProgramOrInTheUsersFolder) {
    QTemporaryDir program;
    EXPECT_EQ(SettingsPath(program.path()),
              QDir::toNativeSeparators(QDir(program.path()).filePath("config.ini")));
    // The Windows installer's copy, with its uninstaller beside it.
    QTemporaryDir installed;
    EXPECT_FALSE(InstalledCopy(installed.path()));
    ASSERT_TRUE(QFile(QDir(installed.path()).filePath("Uninstall.exe")).open(QIODevice::WriteOnly));
    EXPECT_TRUE(InstalledCopy(installed.path()));
#ifndef _WIN32
    QTemporaryDir home;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString path = SettingsPath(QStringLiteral("/proc"));  // not even root writes there
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(path, QDir(home.path()).filePath("quorvel-analog/config.ini"));
    EXPECT_TRUE(QDir(home.path()).exists("quorvel-analog"));
    // An installed copy uses the user's folder even where its own could be written.
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath("bin"));
    const QString bin = QDir(prefix.path()).filePath("bin");
    EXPECT_FALSE(InstalledCopy(bin));
    ASSERT_TRUE(QDir(prefix.path()).mkpath("share/doc/quorvel-analog"));
    EXPECT_TRUE(InstalledCopy(bin));
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    EXPECT_EQ(SettingsPath(bin), QDir(home.path()).filePath("quorvel-analog/config.ini"));
    qputenv("XDG_CONFIG_HOME", saved);
#endif
}

// Settings an administrator put beside a program that the user cannot write to: they are
// the start of the user's own copy, which is never overwritten by them again.
TEST(SettingsLocation, AnAdministratorsSettingsAreTheStartOfTheUsersOwn) {
    QTemporaryDir program;
    QTemporaryDir home;
    QFile administrators(QDir(program.path()).filePath("config.ini"));
    ASSERT_TRUE(administrators.open(QIODevice::WriteOnly));
    administrators.write("[Options]\r\nKeepConnection=1\r\n");
    administrators.close();
    administrators.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadOther);
#ifdef _WIN32
    const char* variable = "APPDATA";
    const QString own = QDir(home.path()).filePath("Quorvel Analog/config.ini");
#else
    const char* variable = "XDG_CONFIG_HOME";
    const QString own = QDir(home.path()).filePath("quorvel-analog/config.ini");
#endif
    const QByteArray saved = qgetenv(variable);
    qputenv(variable, home.path().toLocal8Bit());
    const QString path = SettingsPath(program.path(), false);
    EXPECT_EQ(path, QDir::toNativeSeparators(own));
    QFile copy(own);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));  // the user's own can be written
    EXPECT_EQ(copy.readAll(), "[Options]\r\nKeepConnection=1\r\n");
    copy.resize(0);
    copy.write("[Options]\r\nKeepConnection=0\r\n");
    copy.close();
    SettingsPath(program.path(), false);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "[Options]\r\nKeepConnection=0\r\n");
    qputenv(variable, saved);
}

// Settings files people really have: a window position on a monitor that is gone, readout
// positions outside the list.
TEST_F(SettingsTest, PositionsThatCannotBeUsed) {
    Write(Config(),
          "[Options]\r\nScreenTop=-20000\r\nScreenLeft=30000\r\nPosition1=7\r\n"
          "Position2=-3\r\nPosition3=9\r\nPosition4=99\r\n");
    auto window = Open(Config());
    EXPECT_NE(QGuiApplication::screenAt(window->pos() + QPoint(40, 20)), nullptr);
    for (int i = 0; i < 4; ++i) {
        const char* names[] = {"AdcMeasure1", "AdcMeasure2", "MathMeasure1", "MathMeasure2"};
        EXPECT_EQ(Find<QWidget>(*window, names[i])->y(), 24 + 97 * i) << names[i];
    }
}

// The manual is found from the working folder, beside the program, or where a package puts
// it; a program started from a shortcut whose working folder is elsewhere finds it too.
TEST(HelpDocument, FoundWhereverTheProgramIsStartedFrom) {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("usr/bin"));
    QDir(root.path()).mkpath(QStringLiteral("usr/share/doc/quorvel-analog"));
    QDir(root.path()).mkpath(QStringLiteral("elsewhere"));
    const QString bin = QDir(root.path()).filePath("usr/bin");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QDir(root.path()).filePath("elsewhere"));
    EXPECT_TRUE(FindHelpDocument(bin).isEmpty());
    const QString installed = QDir(root.path()).filePath("usr/share/doc/quorvel-analog/help.pdf");
    Write(installed, "%PDF");
    EXPECT_EQ(FindHelpDocument(bin), installed);
    Write(QDir(bin).filePath("help.pdf"), "%PDF");
    EXPECT_EQ(FindHelpDocument(bin), QDir(bin).filePath("help.pdf"));
    Write(QDir::current().filePath("help.pdf"), "%PDF");
    EXPECT_EQ(FindHelpDocument(bin), QDir::current().filePath("help.pdf"));
    QDir::setCurrent(previous);
}

#ifndef _WIN32  // the real program, started and signalled as on Linux
// The real program, from another working folder: the settings lie beside the executable,
// SIGTERM ends it through the exit sequence.
TEST_F(SettingsTest, SigtermRunsTheExitSequence) {
    const QString program = dir.filePath("quorvel-analog");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_ANALOG_PATH), program));
    Write(Config(), "[Options]\r\nCh1Name=Temperatura\r\n");
    QTemporaryDir elsewhere;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(elsewhere.path().toLocal8Bit().constData()) != 0) _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.toLocal8Bit().constData(), "quorvel-analog", static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(2500 * 1000);  // past the splash window's hand-over
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const QByteArray saved = Read(Config());
    EXPECT_TRUE(saved.startsWith("[Options]\r\nCh1Name=Temperatura\r\n"));
    // Missing keys are appended in the saving order; missing limits were read as 0.
    EXPECT_TRUE(
        saved.endsWith("ChartTime=10\r\nChartYmin=0\r\nChartYmax=0\r\nKeepConnection=0\r\n"
                       "SaveMsec=0\r\nPort=\r\nConnectAtStart=0\r\nPublishOn=0\r\nPublishUrl=\r\n"
                       "PublishKeepPassword=0\r\nPublishPassword=\r\nPublishQueue=400000\r\n"
                       "AlarmRules=\r\nAlarmCommand=\r\nAlarmSound=1\r\nPublishDiscovery=0\r\n"
                       "InfluxOn=0\r\nInfluxUrl=\r\nInfluxKeepPassword=0\r\nInfluxPassword=\r\n"))
        << saved.constData();
    EXPECT_EQ(saved.count("="), 55);
    EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath("config.ini")));
}

// The real program with a settings file that cannot be written, ended by SIGTERM: the
// message goes to standard error and the program ends within seconds, waiting for nobody;
// also when the file could not even be made at the start and its box waits for a click.
TEST_F(SettingsTest, SigtermWithAnUnwritableSettingsFileEndsAtOnce) {
    const QString program = dir.filePath("quorvel-analog");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVEL_ANALOG_PATH), program));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config.ini.new")));  // no new file
    for (const bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "a box at the exit" : "a box at the start");
        if (fileThere) Write(Config(), "[Options]\r\nCh1Name=Temperatura\r\n");
        if (!fileThere) QFile::remove(Config());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execl(program.toLocal8Bit().constData(), "quorvel-analog", static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep((fileThere ? 2500 : 1000) * 1000);
        kill(child, SIGTERM);
        QElapsedTimer exiting;
        exiting.start();
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0 && exiting.elapsed() < 10000) {
            usleep(20 * 1000);
        }
        if (exiting.elapsed() >= 10000) kill(child, SIGKILL);
        ASSERT_TRUE(WIFEXITED(status)) << "still running after 10 s";
        EXPECT_LT(exiting.elapsed(), 5000);
        if (fileThere) {
            EXPECT_EQ(Read(Config()), QByteArray("[Options]\r\nCh1Name=Temperatura\r\n"));
        }
    }
}

#endif
}  // namespace
}  // namespace quorvel
