/*
 * Builds the alarm options frame and connects it to the link's alarm watch. Apply runs the typed
 * rules through ParseAlarmRules and, when parsing succeeds, hands them to link_.alarms. Load also
 * calls Apply, so rules read from the options take effect at once. The OnEvent callback set in the
 * constructor refreshes the Acknowledge button, emits EventWritten and runs the alarm program when
 * an alarm starts or ends. Tick drives the watch and reaps the program, and Now and AlarmLine turn
 * raised rules into text, both overall and per channel.
 */
#include "app/panels/alarms_panel.h"

#include <QCheckBox>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <iostream>

#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "regional/date_time_text.h"

namespace quorvel {

using namespace geometry;

// The window is the QObject parent, so the panel is destroyed with the window. The frame is
// created hidden like the other option frames only if Panel hides it; here it is only placed at
// the shared options rectangle.
AlarmsPanel::AlarmsPanel(QWidget* window, DeviceLink& link, const RegionalSettings& regional)
    : QObject(window), link_(link), regional_(regional), window_(window) {
    frame_ = Panel(window, "OptionsAlarmPanel", kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
    Caption(frame_, "Reguły alarmów (jedna w wierszu):", 8, 10, 217);
    rules_ = Make<QPlainTextEdit>(frame_, "AlarmRules", 8, 30, 217, 120);
    rules_->setPlaceholderText(
        QStringLiteral("gorąco:in1>12.5,hysteresis=0.5,delay=2\n"
                       "cisza:silence>5"));
    rules_->setToolTip(
        Text("NAZWA:KANAŁ>GRANICA albo NAZWA:KANAŁ<GRANICA (kanał in1, in2, fx1, fx2), potem "
             ",hysteresis=H ,delay=S ,clear-delay=S ,latch (trwa do potwierdzenia); albo "
             "NAZWA:silence>S. Liczby z kropką."));
    error_ = Make<QLabel>(frame_, "AlarmError", 8, 154, 217, 52);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    error_->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
    Caption(frame_, "Program przy alarmie (opcjonalnie):", 8, 210, 217);
    command_ = Make<QLineEdit>(frame_, "AlarmCommand", 8, 228, 217, 21);
    command_->setToolTip(
        Text("Uruchamiany przy początku i końcu każdego alarmu z argumentami: ZDARZENIE NAZWA "
             "WARTOŚĆ CZAS"));
    QPushButton* apply = Button(frame_, "AlarmApply", "Zastosuj",
                                "Obserwuj pomiary według tych reguł", 8, 256, 217, 30);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    ack_ = Button(frame_, "AlarmAck", "Potwierdź",
                  "Potwierdź alarmy z opcją latch: zgasną, gdy wartości wrócą", 8, 290, 217, 30);
    ack_->setEnabled(false);
    connect(ack_, &QPushButton::clicked, this,
            [this] { link_.alarms.Acknowledge(SystemClock::Shared().Now()); });
    QPushButton* note = Button(frame_, "NoteButton", "Notatka... (Ctrl+N)",
                               "Zapisz notatkę w pliku zdarzeń obok zapisu", 8, 324, 217, 30);
    connect(note, &QPushButton::clicked, this, [this] { AskForNote(); });
    sound_ = Check(frame_, "AlarmSoundOn", "Dźwięk, gdy trwa alarm", 8, 362, 217);
    sound_->setToolTip(Text("Trzy sygnały co dwie sekundy, dopóki jakiś alarm trwa"));
    // The shortcut belongs to the window, not the frame, so Ctrl+N asks for a note whichever panel
    // is showing.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), window);
    connect(shortcut, &QShortcut::activated, this, [this] { AskForNote(); });

    // The program is the window's; the events file and the broker are the link's.
    link_.alarms.OnEvent = [this](const RecordingEvent& event, const AlarmChange* change) {
        ack_->setEnabled(link_.alarms.AnyLatched());
        const RecorderOptions& o = link_.recorder.Options();
        const EventLineFormat format{o.saveMsec, o.decimals};
        emit EventWritten(event, format);
        // Events without an AlarmChange, such as notes, are only emitted; only alarm changes start
        // the program, and only when a command is set. A failed start is written to stderr and
        // shown in the error label, and later events still try again.
        if (change == nullptr || !program_) return;
        std::string error;
        if (!program_->Run(AlarmCommandArguments(event, format, regional_), error)) {
            std::cerr << "quorvel-analog: " << program_->Program()
                      << ": cannot be started: " << error << std::endl;
            ShowFitted(error_,
                       Text("Nie można uruchomić programu: %1").arg(QString::fromStdString(error)));
        }
    };
}

void AlarmsPanel::Load(const AppOptions& o) {
    QString rules = QString::fromStdString(o.alarmRules);
    // Options keep the rules on one line joined by ';', so each ';' becomes a line break here; a
    // ';' typed inside a rule comes back as two lines.
    rules.replace(QLatin1Char(';'), QLatin1Char('\n'));
    rules_->setPlainText(rules);
    command_->setText(QString::fromStdString(o.alarmCommand));
    sound_->setChecked(o.alarmSound);
    // Applying on load activates the stored rules without a click. If they no longer parse, the
    // error shows and the watch keeps whatever rules it had.
    Apply();
}

void AlarmsPanel::Save(AppOptions& o) const {
    QStringList lines;
    // Lines are trimmed and blank ones dropped: "  a:in1>1 \n\n b:silence>5" is saved as
    // "a:in1>1;b:silence>5".
    for (const QString& line : rules_->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    }
    o.alarmRules = lines.join(QLatin1Char(';')).toStdString();
    o.alarmCommand = command_->text().trimmed().toStdString();
    o.alarmSound = sound_->isChecked();
}

bool AlarmsPanel::Apply() {
    std::vector<std::string> texts;
    for (const QString& line : rules_->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) texts.push_back(line.trimmed().toStdString());
    }
    AlarmRulesParse parse = ParseAlarmRules(texts);
    // On a parse error the field gets the not-a-number colour, the message is shown, and nothing
    // below runs: the watch's rules and program_ stay as they were.
    const bool taken = parse.error.empty();
    rules_->setStyleSheet(taken ? QString()
                                : QStringLiteral("QPlainTextEdit { background-color: %1; }")
                                      .arg(ToQColor(kNotANumberColour).name()));
    ShowFitted(error_, QString::fromStdString(parse.error));
    if (!taken) return false;
    // The rules start from the wall clock for event times and from steady seconds for delays.
    // Acknowledge is disabled until an event reports a latched alarm.
    link_.alarms.SetRules(std::move(parse.rules), SystemClock::Shared().Now(), SteadySeconds());
    ack_->setEnabled(false);
    emit RulesTaken(link_.alarms.Evaluator().Rules());
    const std::string program = command_->text().trimmed().toStdString();
    // An empty command removes the program, so alarm changes then only produce events.
    program_ = program.empty() ? nullptr : std::make_unique<AlarmCommand>(program);
    return true;
}

void AlarmsPanel::AskForNote() {
    bool given = false;
    const QString text = QInputDialog::getText(window_, Text("Notatka"),
                                               Text("Co się stało (zapisane w pliku zdarzeń):"),
                                               QLineEdit::Normal, QString(), &given);
    // Cancel, or text that is only blanks, writes nothing.
    if (!given || text.trimmed().isEmpty()) return;
    link_.alarms.Mark(EventKind::Note, SystemClock::Shared().Now(), text.trimmed().toStdString());
}

void AlarmsPanel::Tick() {
    // The link counts as live while connected or while waiting to reopen a lost port, so the watch
    // treats a reconnect wait as part of the link being live.
    link_.alarms.Tick(SteadySeconds(), link_.state.Connected || link_.connection.WaitingForPort());
    if (program_) program_->Reap();
}

void AlarmsPanel::Ring(bool raised) {
    // The ringer sounds only while an alarm is raised and the sound box is checked; any other call
    // passes false.
    ringer_.Ring(raised && sound_->isChecked());
}

QString AlarmsPanel::AlarmLine(size_t rule) const {
    const AlarmWatch& alarms = link_.alarms;
    const AlarmRule& r = alarms.Evaluator().Rules()[rule];
    const QString since = QString::fromStdString(
        FormatLongTime(FromLocalSeconds(alarms.RaisedSince(rule)), regional_));
    // A raised rule that is no longer On is latched and waiting for acknowledgement, hence the
    // longer text.
    return (alarms.Evaluator().On(rule) ? Text("%1: %2 od %3")
                                        : Text("%1: %2 od %3, do potwierdzenia"))
        .arg(QString::fromStdString(r.name), QString::fromStdString(r.text), since);
}

AlarmsPanel::AlarmsNow AlarmsPanel::Now() const {
    const AlarmEvaluator& evaluator = link_.alarms.Evaluator();
    QStringList names;
    QStringList lines;
    std::array<QStringList, 4> channelLines;
    for (size_t i = 0; i < evaluator.Rules().size(); ++i) {
        if (!link_.alarms.Raised(i)) continue;
        const AlarmRule& rule = evaluator.Rules()[i];
        const QString line = AlarmLine(i);
        names << QString::fromStdString(rule.name);
        lines << line;
        // Silence rules have no channel and appear only in the overall lines. The channel is used
        // directly as an index into the four lists.
        if (rule.kind != AlarmRule::Kind::Silence) {
            channelLines[static_cast<size_t>(rule.channel)] << line;
        }
    }
    AlarmsNow now{names.join(QStringLiteral(", ")), lines.join(QLatin1Char('\n')), {}};
    for (size_t c = 0; c < 4; ++c) now.channels[c] = channelLines[c].join(QLatin1Char('\n'));
    return now;
}

}  // namespace quorvel
