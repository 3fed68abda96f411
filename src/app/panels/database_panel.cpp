/*
 * Runs the window's InfluxDB writer from the server fields. Each change of the fields, and each
 * Load, tears down the writer and builds a new one from the parsed URL, while Tick polls its
 * notices and counters once a second. The writer is owned by link_.influx, not by the panel; the
 * panel creates, polls and finishes it. StatusChanged carries a short word, the whole state and a
 * troubled flag to the status bar.
 */
#include "app/panels/database_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <chrono>

#include "app/panels/publish_panel.h"
#include "app/widget_kit.h"
#include "publish/influx_line.h"

namespace quorvel {

DatabasePanel::DatabasePanel(QWidget* panel, DeviceLink& link, std::function<PublishInfo()> info)
    : QObject(panel), link_(link), info_(std::move(info)) {
    fields_ = ServerFields::Place(
        panel,
        {"Influx", "Zapisuj do bazy InfluxDB",
         "Zapisuj każdy pomiar i zdarzenie w bazie InfluxDB laboratorium",
         QStringLiteral("http://serwer:8086/laboratorium"),
         Text("Adres serwera i nazwa bazy: http://[użytkownik@]serwer[:port]/BAZA albo "
              "https://... (TLS); baza zostanie założona, jeśli jej nie ma")},
        162);
    // Each edit restarts the writer, so whatever waits in the old writer first gets up to five
    // seconds in Finish.
    fields_.OnChange(this, [this] { Restart(); });
}

void DatabasePanel::Load(const AppOptions& options) {
    fields_.Load(options.influxOn, options.influxUrl, options.influxKeepPassword,
                 options.influxPassword);
    // Read before Restart so that the new writer gets the loaded queue size.
    queuePoints_ = static_cast<size_t>(options.publishQueue);
    Restart();
}

void DatabasePanel::Save(AppOptions& options) const {
    fields_.Save(options.influxOn, options.influxUrl, options.influxKeepPassword,
                 options.influxPassword);
}

void DatabasePanel::Restart() {
    // The old writer is flushed and released first; when writing is off, link_.influx stays empty.
    Finish();
    // A notice of the old writer does not carry over to the new one.
    lastNotice_.clear();
    if (!fields_.on->isChecked()) {
        ShowFitted(fields_.state, {});
        // The empty brief tells the status bar that writing is off.
        emit StatusChanged({}, {}, false);
        return;
    }
    std::string error;
    // A password in the URL is taken out of it: the field shows it masked.
    auto target = ParseInfluxUrl(fields_.url->text().trimmed().toStdString(), error,
                                 fields_.password->text().toStdString());
    // With a bad URL no writer is made, so Tick returns at once until the fields change.
    if (!target) {
        const QString state = Text("Błędny adres: %1").arg(PublishAddressError(error));
        ShowFitted(fields_.state, state);
        fields_.state->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
        emit StatusChanged(Text("Baza: błąd"), state, true);
        return;
    }
    // The field is rewritten only when the parse gave another password, as when the URL carried
    // one.
    if (target->password != fields_.password->text().toStdString()) {
        fields_.password->setText(QString::fromStdString(target->password));
    }
    fields_.url->setText(QString::fromStdString(target->Url()));
    InfluxWriter::Options options;
    options.target = *target;
    options.queuePoints = queuePoints_;
    // The bench name comes from the publishing when it exists, which is why MorePanel loads the
    // broker first.
    const std::string bench =
        link_.publishing ? link_.publishing->Bench() : DefaultBenchName(std::string());
    link_.influx = std::make_unique<LinkInflux>(options, InfluxTags{bench, info_().port});
    // The state shows at once, without waiting for the next second's Tick.
    Tick();
}

void DatabasePanel::Tick() {
    if (!link_.influx) return;
    link_.influx->SetPort(info_().port);
    InfluxWriter& writer = link_.influx->Writer();
    // All pending notices are taken, but only the last one is kept for display.
    for (const PublishNotice& notice : writer.TakeNotices())
        lastNotice_ = PublishNoticeText(notice);
    // For example, connected with 120 written gives "Zapisano 120"; unconnected with 35 queued
    // gives "Brak połączenia, czeka 35", and 2 dropped appends ", utracono 2".
    QString state = writer.Connected() ? Text("Zapisano %1").arg(writer.Written())
                                       : Text("Brak połączenia, czeka %1").arg(writer.Queued());
    if (writer.Dropped() > 0) state += Text(", utracono %1").arg(writer.Dropped());
    const bool troubled = !writer.Connected() || writer.Dropped() > 0;
    // Losses outrank the connection in the brief word: a connected writer with drops still reads
    // "Baza: straty".
    const QString brief = writer.Dropped() > 0 ? Text("Baza: straty")
                          : writer.Connected() ? Text("Baza: OK")
                                               : Text("Baza: brak");
    ShowFitted(fields_.state, state, lastNotice_);
    fields_.state->setStyleSheet(troubled ? QStringLiteral("color: rgb(203, 29, 33);") : QString());
    emit StatusChanged(brief, lastNotice_.isEmpty() ? state : state + '\n' + lastNotice_, troubled);
}

void DatabasePanel::Finish() {
    if (!link_.influx) return;
    // Blocks for up to 5 s while queued points are written, then releases the writer.
    link_.influx->Writer().Finish(std::chrono::seconds(5));
    link_.influx.reset();
}

}  // namespace quorvel
