// quorvel-analog: the program's entry.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/exit_signals.h"
#include "app/intro_window.h"
#include "app/main_window.h"
#include "app/qt_translation.h"
#include "app/recording_opener.h"
#include "app/report_call.h"
#include "app/settings_location.h"

int main(int argc, char** argv) {
    if (quorvel::IsReportCall(argc, argv)) {
#ifndef _WIN32
        // No window is shown, and there may be no display at all (a script, a service).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        // Only what goes wrong with the report is said, not the platform's notices.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) {
                std::fprintf(stderr, "%s\n", qPrintable(text));
            }
        });
        QApplication app(argc, argv);
        return quorvel::RunReportCall(QCoreApplication::arguments().mid(2));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Analog"));
    quorvel::InstallQtTranslation(QLocale::system());
    // From the start: a SIGTERM during start-up still ends through the exit sequence.
    quorvel::QuitOnExitSignals();
    try {
        // The settings lie beside the program, wherever it is started from, unless its folder
        // cannot be written.
        const QString settings = quorvel::SettingsPath(QCoreApplication::applicationDirPath());
        quorvel::TFMain window(quorvel::ReadUserRegionalSettings(), settings.toStdString());
        quorvel::TFIntro intro(window, [] { QCoreApplication::quit(); });
        // quorvel-analog FILE.csv: the recording in a viewer over the window, once the
        // window has come up (a viewer opened before would end up under it).
        window.Viewers().OpenWhenShown(QCoreApplication::arguments().mid(1));
        if (!quorvel::ExitRequested()) QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel Analog"),
                              QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QStringLiteral("Quorvel Analog"), QString());
    }
    return 0;
}
