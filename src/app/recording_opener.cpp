#include "app/recording_opener.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "recording/part_files.h"
#include "view/recording_viewer.h"

namespace quorvel {

QString AskForRecording(QWidget* parent, QString& folder) {
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Otwórz zapis"), folder,
        QStringLiteral("Plik z danymi oddzielonymi średnikami (*.csv);;Plik tekstowy (*.txt);;"
                       "Wszystkie pliki (*)"));
    if (!path.isEmpty()) folder = QFileInfo(path).absolutePath();
    return path;
}

RecordingViewer* OpenRecording(QWidget* parent, const QString& path,
                               const RegionalSettings& regional,
                               const std::array<QString, 4>& titles) {
    const std::string file = QDir::toNativeSeparators(path).toStdString();
    std::vector<std::string> files{file};
    const std::vector<std::string> parts = RecordingParts(file);
    if (parts.size() > 1) {
        const QString question =
            QStringLiteral(
                "Plik %1 jest częścią zapisu podzielonego na pliki (%2 plików: %3 ... "
                "%4).\nOtworzyć cały zapis?")
                .arg(QFileInfo(path).fileName())
                .arg(parts.size())
                .arg(QFileInfo(QString::fromStdString(parts.front())).fileName(),
                     QFileInfo(QString::fromStdString(parts.back())).fileName());
        if (QMessageBox::question(parent, QStringLiteral("Quorvel Analog"), question,
                                  QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Yes) == QMessageBox::Yes) {
            files = parts;
        }
    }
    auto* viewer = new RecordingViewer(std::move(files), regional, titles, parent);
    viewer->show();
    return viewer;
}

}  // namespace quorvel
