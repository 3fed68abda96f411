#include "app/settings_location.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "platform/machine_identity.h"

namespace quorvel {
namespace {

// Asking the folder is the only sure test: on Windows the access rights of a folder are not
// what its attributes say.
bool CanWriteIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quorvel-XXXXXX")));
    return probe.open();
}

QString UserFolder() {
    return QString::fromStdString(UserSettingsFolder());
}

}  // namespace

bool InstalledCopy(const QString& programFolder) {
    const QDir folder(programFolder);
    return (folder.dirName() == QStringLiteral("bin") &&
            folder.exists(QStringLiteral("../share/doc/quorvel-analog"))) ||
           folder.exists(QStringLiteral("Uninstall.exe"));
}

QString SettingsPath(const QString& programFolder) {
    return SettingsPath(programFolder, !InstalledCopy(programFolder) && CanWriteIn(programFolder));
}

QString SettingsPath(const QString& programFolder, bool programFolderWritable) {
    const QString name = QStringLiteral("config.ini");
    if (programFolderWritable) {
        return QDir::toNativeSeparators(QDir(programFolder).filePath(name));
    }
    const QString folder = UserFolder();
    QDir().mkpath(folder);
    const QString own = QDir(folder).filePath(name);
    const QString administrators = QDir(programFolder).filePath(name);
    if (!QFile::exists(own) && QFile::exists(administrators)) {
        QFile::copy(administrators, own);
        // A copy of a read-only file is read-only: the user's own must be written at exit.
        QFile(own).setPermissions(QFile(own).permissions() | QFileDevice::WriteOwner);
    }
    return QDir::toNativeSeparators(own);
}

}  // namespace quorvel
