#pragma once

#include <QString>
#include <array>

#include "regional/regional_settings.h"

class QWidget;

namespace quorvel {

class RecordingViewer;

// The file dialog of "Otwórz zapis...", with the recorder's filter, opened in `folder`, which
// it sets to the chosen file's folder. Empty when cancelled.
QString AskForRecording(QWidget* parent, QString& folder);

// A viewer window onto the recording `path`: when the file is one part of a recording split
// into parts, the whole recording is offered first. `titles` are the series' titles.
RecordingViewer* OpenRecording(QWidget* parent, const QString& path,
                               const RegionalSettings& regional,
                               const std::array<QString, 4>& titles);

}  // namespace quorvel
