#include "app/panels/database_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <chrono>

#include "app/panels/publish_panel.h"
#include "app/widget_kit.h"
#include "publish/influx_line.h"

namespace quorvel {

DatabasePanel::DatabasePanel(QWidget* panel, DeviceLink& link, std::function<PublishInfo()> info)
    : QObject(panel), link_(link), info_(std::move(info)) {
    on_ = Check(panel, "InfluxOn", "Zapisuj do bazy InfluxDB", 8, 162, 217);
    on_->setToolTip(Text("Zapisuj każdy pomiar i zdarzenie w bazie InfluxDB laboratorium"));
    url_ = Make<QLineEdit>(panel, "InfluxUrl", 8, 182, 217, 21);
    url_->setPlaceholderText(QStringLiteral("http://serwer:8086/laboratorium"));
    url_->setToolTip(
        Text("Adres serwera i nazwa bazy: http://[użytkownik@]serwer[:port]/BAZA albo "
             "https://... (TLS); baza zostanie założona, jeśli jej nie ma"));
    Caption(panel, "Hasło:", 8, 209, 40);
    password_ = Make<QLineEdit>(panel, "InfluxPassword", 50, 206, 175, 21);
    password_->setEchoMode(QLineEdit::Password);
    keepPassword_ =
        Check(panel, "InfluxKeepPassword", "Zapamiętaj hasło (jawnie w config.ini)", 8, 230, 217);
    state_ = Make<QLabel>(panel, "InfluxState", 8, 250, 217, 16);
    connect(on_, &QCheckBox::toggled, this, [this] { Restart(); });
    for (QLineEdit* field : {url_, password_}) {
        connect(field, &QLineEdit::editingFinished, this, [this] {
            if (on_->isChecked()) Restart();
        });
    }
}

void DatabasePanel::Load(const AppOptions& options) {
    const QSignalBlocker block(on_);
    url_->setText(QString::fromStdString(options.influxUrl));
    keepPassword_->setChecked(options.influxKeepPassword);
    password_->setText(QString::fromStdString(options.influxPassword));
    queuePoints_ = static_cast<size_t>(options.publishQueue);
    on_->setChecked(options.influxOn);
    Restart();
}

void DatabasePanel::Save(AppOptions& options) const {
    options.influxOn = on_->isChecked();
    options.influxUrl = url_->text().toStdString();
    options.influxKeepPassword = keepPassword_->isChecked();
    options.influxPassword = password_->text().toStdString();
}

void DatabasePanel::Restart() {
    Finish();
    lastNotice_.clear();
    if (!on_->isChecked()) {
        ShowFitted(state_, {});
        emit StatusChanged({}, {}, false);
        return;
    }
    std::string error;
    // A password in the URL is taken out of it: the field shows it masked.
    auto target = ParseInfluxUrl(url_->text().trimmed().toStdString(), error,
                                 password_->text().toStdString());
    if (!target) {
        const QString state = Text("Błędny adres: %1").arg(PublishAddressError(error));
        ShowFitted(state_, state);
        state_->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
        emit StatusChanged(Text("Baza: błąd"), state, true);
        return;
    }
    if (target->password != password_->text().toStdString()) {
        password_->setText(QString::fromStdString(target->password));
    }
    url_->setText(QString::fromStdString(target->Url()));
    InfluxWriter::Options options;
    options.target = *target;
    options.queuePoints = queuePoints_;
    const std::string bench =
        link_.publishing ? link_.publishing->Bench() : DefaultBenchName(std::string());
    link_.influx = std::make_unique<LinkInflux>(options, InfluxTags{bench, info_().port});
    Tick();
}

void DatabasePanel::Tick() {
    if (!link_.influx) return;
    link_.influx->SetPort(info_().port);
    InfluxWriter& writer = link_.influx->Writer();
    for (const PublishNotice& notice : writer.TakeNotices())
        lastNotice_ = PublishNoticeText(notice);
    QString state = writer.Connected() ? Text("Zapisano %1").arg(writer.Written())
                                       : Text("Brak połączenia, czeka %1").arg(writer.Queued());
    if (writer.Dropped() > 0) state += Text(", utracono %1").arg(writer.Dropped());
    const bool troubled = !writer.Connected() || writer.Dropped() > 0;
    const QString brief = writer.Dropped() > 0 ? Text("Baza: straty")
                          : writer.Connected() ? Text("Baza: OK")
                                               : Text("Baza: brak");
    ShowFitted(state_, state, lastNotice_);
    state_->setStyleSheet(troubled ? QStringLiteral("color: rgb(203, 29, 33);") : QString());
    emit StatusChanged(brief, lastNotice_.isEmpty() ? state : state + '\n' + lastNotice_, troubled);
}

void DatabasePanel::Finish() {
    if (!link_.influx) return;
    link_.influx->Writer().Finish(std::chrono::seconds(5));
    link_.influx.reset();
}

}  // namespace quorvel
