#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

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

// The viewers a window opens: a recording asked for, one dropped on the window, and those
// named on the command line once the window is up (so that the viewers come over it).
// `titles` gives the series' titles at the time.
class WindowViewers final : public QObject {
  public:
    WindowViewers(QWidget* window, const RegionalSettings& regional,
                  std::function<std::array<QString, 4>()> titles);

    void Open(const QString& path);
    // Each path once the window has been shown (at once if it has been).
    void OpenWhenShown(const QStringList& paths);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OpenWaiting();

    QWidget* window_;
    RegionalSettings regional_;
    std::function<std::array<QString, 4>()> titles_;
    QStringList waiting_;
    bool shown_ = false;
};

}  // namespace quorvel
