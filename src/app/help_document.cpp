#include "app/help_document.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

QString FindHelpDocument(const QString& programFolder) {
    const QString name = QStringLiteral("help.pdf");
    const QString candidates[] = {
        QDir::current().absoluteFilePath(name),
        QDir(programFolder).absoluteFilePath(name),
        QDir(programFolder).absoluteFilePath(QStringLiteral("../share/doc/quorvel-analog/") + name),
    };
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) return QDir::cleanPath(path);
    }
    return QString();
}

}  // namespace quorvel
