/*
 * Runs the MQTT output of measurements from a row of widgets: a switch, the server address, a
 * masked password, a keep-password box and a state line. A change of the switch, or an edited
 * field while it is on, goes through Restart, which finishes the old publisher and builds a new
 * one from the parsed address. The window forwards measurements through Measured and calls Tick to
 * refresh the published info, the state line and an optional status bar label. Finish gives the
 * publisher its closing wait.
 */
#include "app/publish_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "app/widget_kit.h"

namespace quorvel {

PublishPanel::PublishPanel(QWidget* panel, std::function<PublishInfo()> info)
    : QObject(panel), info_(std::move(info)) {
    on_ = Check(panel, "PublishOn", "Publikuj pomiary (MQTT)", 8, 282, 217);
    on_->setToolTip(Text("Wysyłaj każdy pomiar do serwera MQTT laboratorium"));
    url_ = Make<QLineEdit>(panel, "PublishUrl", 8, 302, 217, 21);
    url_->setPlaceholderText(QStringLiteral("mqtt://serwer/laboratorium/stanowisko1"));
    url_->setToolTip(
        Text("Adres serwera i przedrostek tematów: mqtt://[użytkownik@]serwer[:port]/"
             "PRZEDROSTEK albo mqtts://... (TLS)"));
    Caption(panel, "Hasło:", 8, 329, 40);
    password_ = Make<QLineEdit>(panel, "PublishPassword", 50, 326, 175, 21);
    password_->setEchoMode(QLineEdit::Password);
    keepPassword_ =
        Check(panel, "PublishKeepPassword", "Zapamiętaj hasło (jawnie w config.ini)", 8, 350, 217);
    state_ = Make<QLabel>(panel, "PublishState", 8, 370, 217, 16);
    connect(on_, &QCheckBox::toggled, this, [this] { Restart(); });
    connect(url_, &QLineEdit::editingFinished, this, [this] {
        if (on_->isChecked()) Restart();
    });
    connect(password_, &QLineEdit::editingFinished, this, [this] {
        if (on_->isChecked()) Restart();
    });
}

PublishPanel::~PublishPanel() = default;

void PublishPanel::Load(const AppOptions& options) {
    // The blocker stops setChecked from calling Restart before the queue size is read. Restart
    // then runs exactly once, after every field holds its loaded value, whether or not the box
    // changed.
    const QSignalBlocker block(on_);
    url_->setText(QString::fromStdString(options.publishUrl));
    keepPassword_->setChecked(options.publishKeepPassword);
    password_->setText(QString::fromStdString(options.publishPassword));
    queueMessages_ = static_cast<size_t>(options.publishQueue);
    on_->setChecked(options.publishOn);
    Restart();
}

void PublishPanel::Save(AppOptions& options) const {
    options.publishOn = on_->isChecked();
    options.publishUrl = url_->text().toStdString();
    options.publishKeepPassword = keepPassword_->isChecked();
    options.publishPassword = password_->text().toStdString();
    options.publishQueue = static_cast<int32_t>(queueMessages_);
}

void PublishPanel::Measured(const MeasurementSet& m) {
    if (publishing_) publishing_->Measured(m);
}

void PublishPanel::Restart() {
    // The old publisher gets one second to finish before it is destroyed, and its last notice is
    // forgotten.
    if (publishing_) publishing_->Publisher().Finish(std::chrono::seconds(1));
    publishing_.reset();
    lastNotice_.clear();
    if (!on_->isChecked()) {
        // An empty brief hides the status label while publishing is off.
        Paint({}, {}, {}, false);
        return;
    }
    std::string error;
    // A password in the URL is taken out of it: the field shows it masked.
    auto target = ParsePublishUrl(url_->text().trimmed().toStdString(), error,
                                  password_->text().toStdString());
    if (!target) {
        const QString state = Text("Błędny adres: %1").arg(QString::fromStdString(error));
        Paint(state, Text("MQTT: błąd"), state, true);
        return;
    }
    // A password taken from the address now goes into the masked field, and the address is
    // rewritten from the parsed target. setText emits no editingFinished, so this does not start
    // another restart.
    if (target->password != password_->text().toStdString()) {
        password_->setText(QString::fromStdString(target->password));
    }
    url_->setText(QString::fromStdString(target->Url()));
    MqttPublisher::Options options;
    options.target = *target;
    options.queueMessages = queueMessages_;
    publishing_ = std::make_unique<LinkPublishing>(options);
    // Paints the new publisher's state at once, without waiting for the next tick.
    Tick();
}

void PublishPanel::Tick() {
    if (!publishing_) return;
    MqttPublisher& publisher = publishing_->Publisher();
    // The info is rebuilt from the callback on every tick, so it follows the window's current
    // state.
    publisher.SetInfo(InfoJson(info_()));
    // Notices are drained on each tick, and only the newest is kept as the hint.
    for (const std::string& notice : publisher.TakeNotices()) {
        lastNotice_ = QString::fromStdString(notice);
    }
    // The status bar has room for a word; its hint has the panel's state and the last reason.
    QString brief = publisher.Connected() ? Text("MQTT: OK") : Text("MQTT: brak");
    // Losses outrank the connection state, so a connected publisher that dropped messages still
    // shows straty.
    if (publisher.Dropped() > 0) brief = Text("MQTT: straty");
    Paint(StateText(), brief, lastNotice_, publisher.Dropped() > 0 || !publisher.Connected());
}

void PublishPanel::SetStatusPanel(QLabel* panel) {
    status_ = panel;
    status_->hide();  // until publishing is switched on
}

void PublishPanel::Paint(const QString& state, const QString& brief, const QString& hint,
                         bool troubled) {
    const QString colour = troubled ? QStringLiteral("color: rgb(203, 29, 33);") : QString();
    state_->setText(state);
    state_->setToolTip(hint);
    state_->setStyleSheet(colour);
    // Until SetStatusPanel is called, only the panel's own line is painted.
    if (!status_) return;
    status_->setText(brief);
    // An empty hint, or one equal to the state, gives just the state. Otherwise the tooltip shows
    // the state and the hint on two lines.
    status_->setToolTip(hint.isEmpty() || hint == state ? state : state + '\n' + hint);
    status_->setStyleSheet(colour);
    status_->setVisible(!brief.isEmpty());
}

QString PublishPanel::StateText() const {
    if (!publishing_) return {};
    const MqttPublisher& publisher = publishing_->Publisher();
    // For example, a connected publisher with 12 sent and 3 dropped reads "Połączony, wysłano 12,
    // utracono 3".
    QString text = publisher.Connected()
                       ? Text("Połączony, wysłano %1").arg(publisher.Published())
                       : Text("Brak połączenia, czeka %1").arg(publisher.Queued());
    if (publisher.Dropped() > 0) text += Text(", utracono %1").arg(publisher.Dropped());
    return text;
}

void PublishPanel::Finish() {
    // Closing allows three seconds, more than the one second that Restart gives.
    if (publishing_) publishing_->Publisher().Finish(std::chrono::seconds(3));
}

}  // namespace quorvel
