#pragma once

// The window's status bar: the states it is given, each drawn in one place.
#include <QStatusBar>
#include <QString>
#include <array>

class QLabel;

namespace quorvel {

// Panels: the connection, the measurement rate (or why none come), the recording, and in the
// room left the publishing and the database, each shown only while it is on, and the alarms. Each
// shows its state with a hint that tells more.
class WindowStatusBar final : public QStatusBar {
  public:
    explicit WindowStatusBar(QWidget* parent);

    void ShowConnection(const QString& text);
    // The rate of the last second, with what was lost on the way in its hint; while no
    // measurement comes (`silence` says for how long) "Brak pomiarów" instead.
    void ShowRate(const QString& rate, const QString& lost);
    void ShowSilence(const QString& silence);
    void ShowRecording(const QString& text, const QString& hint);
    // An empty text hides the panel; red while `troubled`.
    void ShowPublishing(const QString& text, const QString& hint, bool troubled);
    // The same for the database.
    void ShowDatabase(const QString& text, const QString& hint, bool troubled);
    // The alarms on, by name ("Alarm: gorąco"), in red, their lines in the hint; hidden while
    // there is none.
    void ShowAlarms(const QString& names, const QString& lines);

  private:
    void PaintRate();
    static void ShowOutput(QLabel* panel, const QString& text, const QString& hint, bool troubled);

    std::array<QLabel*, 6> panels_{};
    QString rate_;
    QString lost_;
    QString silence_;
};

}  // namespace quorvel
