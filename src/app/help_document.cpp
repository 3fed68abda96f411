/*
 * Tests three candidate paths for the manual in order and opens the first one it finds with the
 * desktop's default handler. When no file is found, or the handler cannot open it, a box tells the
 * user instead.
 */
#include "app/help_document.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "app/widget_kit.h"

namespace quorvel {

QString FindHelpDocument(const QString& programFolder) {
    const QString name = QStringLiteral("help.pdf");
    const QString candidates[] = {
        QDir::current().absoluteFilePath(name),
        QDir(programFolder).absoluteFilePath(name),
        QDir(programFolder).absoluteFilePath(QStringLiteral("../share/doc/quorvel-analog/") + name),
    };
    for (const QString& path : candidates) {
        // The first candidate that is a regular file wins, and cleanPath resolves its ".."
        // segments, so the installed-documentation candidate comes back without "../" in it.
        if (QFileInfo(path).isFile()) return QDir::cleanPath(path);
    }
    return QString();
}

void ShowHelpDocument() {
    const QString manual = FindHelpDocument(QCoreApplication::applicationDirPath());
    if (manual.isEmpty()) {
        QMessageBox::information(nullptr, Text("Pomoc programu"),
                                 Text("Nie znaleziono instrukcji obsługi (help.pdf)."));
        return;
    }
    // openUrl returns false when nothing on the desktop can open the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual))) {
        QMessageBox::information(
            nullptr, Text("Pomoc programu"),
            Text("Nie można otworzyć instrukcji obsługi: brak programu do plików PDF.\n%1")
                .arg(QDir::toNativeSeparators(manual)));
    }
}

}  // namespace quorvel
