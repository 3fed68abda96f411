#pragma once

// The alarms panel (OptionsAlarmPanel): the rules the link's measurements are watched with,
// the program run at each alarm's beginning and end, and notes of what happened.
#include <QObject>
#include <array>
#include <memory>

#include "app/alarm_sound.h"
#include "app/panels/options_panel.h"
#include "control/alarm_command.h"
#include "control/device_link.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace quorvel {

class AlarmsPanel final : public QObject, public OptionsPanel {
    Q_OBJECT
  public:
    AlarmsPanel(QWidget* window, DeviceLink& link, const RegionalSettings& regional);

    QFrame* Frame() const override { return frame_; }
    // The rules are taken at once, and a rule that cannot be is said.
    void Load(const AppOptions& options) override;
    void Save(AppOptions& options) const override;

    // "Zastosuj": the rules as written, each line one (quorvel-cli --alarm's form); a rule
    // that cannot be taken keeps the rules before, marks the field and says why.
    bool Apply();
    // "Notatka..." and Ctrl+N: a note in the events file at this moment.
    void AskForNote();
    // Once a second: silences that begin, and the alarm programs that have ended let go.
    void Tick();
    // The rules in alarm now: their names and a line each ("gorąco: in1>12.5 od 08:00:02")
    // for the status bar, and each channel's lines for its readout.
    struct AlarmsNow {
        QString names;
        QString lines;
        std::array<QString, 4> channels;
    };
    AlarmsNow Now() const;
    // The sound while any alarm is `raised`, unless the user switched it off.
    void Ring(bool raised);
    bool Ringing() const { return ringer_.Ringing(); }

  signals:
    // An event written (to the events file while recording), as the recording writes it.
    void EventWritten(const quorvel::RecordingEvent& event, const quorvel::EventLineFormat& format);
    // New rules taken.
    void RulesTaken(const std::vector<quorvel::AlarmRule>& rules);

  private:
    QString AlarmLine(size_t rule) const;

    DeviceLink& link_;
    RegionalSettings regional_;
    QWidget* window_;
    QFrame* frame_ = nullptr;
    QPlainTextEdit* rules_ = nullptr;
    QLabel* error_ = nullptr;
    QLineEdit* command_ = nullptr;
    QPushButton* ack_ = nullptr;
    QCheckBox* sound_ = nullptr;
    AlarmSound ringer_;
    std::unique_ptr<AlarmCommand> program_;
};

}  // namespace quorvel
