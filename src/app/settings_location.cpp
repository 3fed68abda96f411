#include "app/settings_location.h"

#include <QDir>
#include <QTemporaryFile>

namespace quorvel {
namespace {

// Asking the folder is the only sure test: on Windows the access rights of a folder are not
// what its attributes say.
bool CanWriteIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quorvel-XXXXXX")));
    return probe.open();
}

QString UserFolder() {
#ifdef _WIN32
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("Quorvel Analog"));
#else
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("quorvel-analog"));
#endif
}

}  // namespace

QString SettingsPath(const QString& programFolder) {
    QString folder = programFolder;
    if (!CanWriteIn(folder)) {
        folder = UserFolder();
        QDir().mkpath(folder);
    }
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("config.ini")));
}

}  // namespace quorvel
