#include "app/panels/publish_panel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <thread>

#include "app/build_version.h"
#include "app/exit_signals.h"
#include "app/widget_kit.h"
#include "publish/influx_line.h"
#include "regional/polish_plural.h"
#include "view/captions.h"

namespace quorvel {
namespace {

// The most that may wait for the broker while "MQTT: OK" is said: three seconds of
// measurements at the module's top rate.
constexpr size_t kBacklogOk = 300;
// At the end, a broker that has taken nothing for this long is waited for no more.
constexpr auto kBrokerSilentAtTheEnd = std::chrono::seconds(10);

QString Messages(uint64_t count) {
    return QString::fromStdString(CountOf(count, "wiadomość", "wiadomości", "wiadomości"));
}

// Why the broker could not be reached, in the user's words where the cause is a common one;
// otherwise the system's or the library's own.
QString NotReachedReason(const PublishNotice& n) {
    if (n.tls) {
        if (n.reason.find("certificate verify failed") != std::string::npos) {
            return Text("błąd TLS: certyfikat serwera nie przeszedł weryfikacji");
        }
        if (n.reason.find("cannot read ") != std::string::npos) {
            return Text("błąd TLS: nie można odczytać pliku urzędu certyfikacji");
        }
        return Text("błąd TLS (%1)").arg(QString::fromStdString(n.reason));
    }
    switch (n.systemError) {
        case ECONNREFUSED:
            return Text("serwer nie przyjmuje połączeń (nie działa?)");
        case ETIMEDOUT:
            return Text("serwer nie odpowiada");
        case EHOSTUNREACH:
        case ENETUNREACH:
            return Text("serwer jest nieosiągalny w sieci");
        default:
            break;
    }
    if (n.reason.find("Lookup error") != std::string::npos) {
        return Text("nie znaleziono serwera o tej nazwie");
    }
    return QString::fromStdString(n.reason);
}

}  // namespace

PublishInfo BenchInfo(const std::string& port, const QString& firmware,
                      const std::array<QString, 4>& names, const std::array<std::string, 4>& units,
                      const MeasurementSet& m, int decimals) {
    PublishInfo info;
    info.decimals.fill(decimals);
    info.version = QStringLiteral("%1.%2.%3.%4")
                       .arg(kVersionMajor)
                       .arg(kVersionMinor)
                       .arg(kVersionRelease)
                       .arg(kVersionBuild)
                       .toStdString();
    info.port = port;
    info.firmware = firmware.toStdString();
    const uint8_t modes[2] = {m.Ch1Mode, m.Ch2Mode};
    for (int i = 0; i < 4; ++i) {
        info.names[i] = (names[i].isEmpty() ? ChannelBaseName(i) : names[i]).toStdString();
        info.units[i] = !units[i].empty() ? units[i] : i < 2 ? InputUnit(modes[i]) : "";
    }
    return info;
}

QString PublishNoticeText(const PublishNotice& n) {
    const QString url = QString::fromStdString(n.url);
    switch (n.kind) {
        case PublishNotice::Kind::Connected:
            return Text("Połączono z %1").arg(url);
        case PublishNotice::Kind::NotReached:
            return Text("Nie można połączyć z %1: %2").arg(url, NotReachedReason(n));
        case PublishNotice::Kind::LoginRefused:
            return Text("Serwer %1: odmowa logowania (złe hasło lub użytkownik)").arg(url);
        case PublishNotice::Kind::Refused:
            return Text("Serwer %1 odmówił połączenia (%2)")
                .arg(url, QString::fromStdString(n.reason));
        case PublishNotice::Kind::ConnectionLost:
            return Text("Utracono połączenie z %1; czeka %2").arg(url, Messages(n.count));
        case PublishNotice::Kind::QueueFull:
            return Text("Kolejka (%1) jest pełna: najstarsze są odrzucane").arg(Messages(n.count));
        case PublishNotice::Kind::Undelivered:
            return Text("Nie udało się wysłać: %1").arg(Messages(n.count));
        case PublishNotice::Kind::NoClient:
            return Text("Nie można utworzyć klienta MQTT");
    }
    return QString::fromStdString(n.text);
}

QString PublishAddressError(const std::string& error) {
    const struct {
        const char* start;
        const char* text;
    } known[] = {
        {"the URL must start with mqtt", "adres musi zaczynać się od mqtt:// albo mqtts://"},
        {"the URL must start with http", "adres musi zaczynać się od http:// albo https://"},
        {"no database", "brak nazwy bazy po serwerze: http://serwer:8086/BAZA"},
        {"no topic prefix", "brak przedrostka tematów po serwerze: mqtt://serwer/PRZEDROSTEK"},
        {"the topic prefix may not",
         "przedrostek tematów nie może kończyć się / ani zawierać + i #"},
        {"an empty user name", "pusta nazwa użytkownika przed @"},
        {"bad host", "błędna nazwa serwera"},
        {"bad port", "błędny numer portu"},
        {"no host", "brak serwera"},
    };
    for (const auto& k : known) {
        if (error.rfind(k.start, 0) == 0) return Text(k.text);
    }
    return QString::fromStdString(error);
}

PublishPanel::PublishPanel(QWidget* panel, DeviceLink& link, std::function<PublishInfo()> info,
                           std::function<void(const QString&)> tell)
    : QObject(panel), link_(link), info_(std::move(info)), tell_(std::move(tell)) {
    fields_ = ServerFields::Place(
        panel,
        {"Publish", "Publikuj pomiary (MQTT)", "Wysyłaj każdy pomiar do serwera MQTT laboratorium",
         QStringLiteral("mqtt://serwer/laboratorium/stanowisko1"),
         Text("Adres serwera i przedrostek tematów: mqtt://[użytkownik@]serwer[:port]/"
              "PRZEDROSTEK albo mqtts://... (TLS)")},
        282);
    discovery_ = Check(panel, "PublishDiscovery", "Czujniki w Home Assistant", 8, 386, 217);
    discovery_->setToolTip(
        Text("Ogłaszaj cztery wartości jako czujniki przez wykrywanie MQTT Home Assistant "
             "(temat homeassistant/...); stan raz na sekundę w PRZEDROSTEK/state"));
    connect(discovery_, &QCheckBox::toggled, this, [this] {
        if (fields_.on->isChecked()) Restart();
    });
    fields_.OnChange(this, [this] { Restart(); });
}

PublishPanel::~PublishPanel() = default;

void PublishPanel::Load(const AppOptions& options) {
    const QSignalBlocker blockDiscovery(discovery_);
    discovery_->setChecked(options.publishDiscovery);
    fields_.Load(options.publishOn, options.publishUrl, options.publishKeepPassword,
                 options.publishPassword);
    queueMessages_ = static_cast<size_t>(options.publishQueue);
    Restart();
}

void PublishPanel::Save(AppOptions& options) const {
    fields_.Save(options.publishOn, options.publishUrl, options.publishKeepPassword,
                 options.publishPassword);
    options.publishQueue = static_cast<int32_t>(queueMessages_);
    options.publishDiscovery = discovery_->isChecked();
}

void PublishPanel::Restart() {
    // While what waits is sent, the fields lose the focus to its window and say they were
    // edited: the restart under way takes their texts once the sending is over.
    if (restarting_) return;
    restarting_ = true;
    SendBacklog(Text("przy zmianie ustawień publikowania"));
    restarting_ = false;
    link_.publishing.reset();
    lastNotice_.clear();
    loginRefused_ = false;
    if (!fields_.on->isChecked()) {
        Paint({}, {}, {}, false);
        return;
    }
    std::string error;
    // A password in the URL is taken out of it: the field shows it masked.
    auto target = ParsePublishUrl(fields_.url->text().trimmed().toStdString(), error,
                                  fields_.password->text().toStdString());
    if (!target) {
        const QString state = Text("Błędny adres: %1").arg(PublishAddressError(error));
        Paint(state, Text("MQTT: błąd"), state, true);
        return;
    }
    if (target->password != fields_.password->text().toStdString()) {
        fields_.password->setText(QString::fromStdString(target->password));
    }
    fields_.url->setText(QString::fromStdString(target->Url()));
    LinkPublishing::Options options;
    options.mqtt.target = *target;
    options.mqtt.queueMessages = queueMessages_;
    options.bench = DefaultBenchName(target->prefix);
    // Home Assistant's configs go with its discovery, and are taken away when it is turned off.
    if (discovery_->isChecked()) {
        options.discoveryPrefix = kDiscoveryPrefix;
    } else if (discoveryWasOn_) {
        options.discoveryRemoved = kDiscoveryPrefix;
    }
    discoveryWasOn_ = discovery_->isChecked();
    link_.StartPublishing(options, SystemClock::Shared().Now());
    Tick();
}

void PublishPanel::Tick() {
    if (!link_.publishing) return;
    link_.publishing->SetInfo(info_());
    MqttPublisher& publisher = link_.publishing->Publisher();
    for (const PublishNotice& notice : publisher.TakeNotices()) {
        lastNotice_ = PublishNoticeText(notice);
        if (notice.kind == PublishNotice::Kind::LoginRefused) loginRefused_ = true;
        if (notice.kind == PublishNotice::Kind::Connected) loginRefused_ = false;
    }
    // The status bar has room for a word; its hint has the panel's state and the last reason.
    // "OK" only while what waits is a few seconds of measurements at most.
    const bool growing = publisher.Queued() > kBacklogOk;
    QString brief = !publisher.Connected() ? Text("MQTT: brak")
                    : growing              ? Text("MQTT: zaległe")
                                           : Text("MQTT: OK");
    if (publisher.Dropped() > 0) brief = Text("MQTT: straty");
    const QString hint = growing && publisher.Connected()
                             ? Text("Kolejka rośnie: czeka %1").arg(Messages(publisher.Queued())) +
                                   (lastNotice_.isEmpty() ? QString() : '\n' + lastNotice_)
                             : lastNotice_;
    Paint(StateText(), brief, hint, publisher.Dropped() > 0 || !publisher.Connected() || growing);
}

void PublishPanel::Paint(const QString& state, const QString& brief, const QString& hint,
                         bool troubled) {
    const QString colour = troubled ? QStringLiteral("color: rgb(203, 29, 33);") : QString();
    ShowFitted(fields_.state, state, hint);
    fields_.state->setStyleSheet(colour);
    emit StatusChanged(brief, hint.isEmpty() || hint == state ? state : state + '\n' + hint,
                       troubled);
}

QString PublishPanel::StateText() const {
    if (!link_.publishing) return {};
    const MqttPublisher& publisher = link_.publishing->Publisher();
    // A refused login is said on the line itself: unlike a broker that is down, only the
    // user can mend it.
    QString text =
        publisher.Connected()
            ? Text("Połączony, wysłano %1").arg(publisher.Published()) +
                  (publisher.Queued() > kBacklogOk ? Text(", czeka %1").arg(publisher.Queued())
                                                   : QString())
        : loginRefused_ ? Text("Odmowa logowania, czeka %1").arg(publisher.Queued())
                        : Text("Brak połączenia, czeka %1").arg(publisher.Queued());
    if (publisher.Dropped() > 0) text += Text(", utracono %1").arg(publisher.Dropped());
    return text;
}

void PublishPanel::Finish() {
    restarting_ = true;  // nothing restarts the publisher while it ends
    SendBacklog(Text("przy zamknięciu programu"));
}

void PublishPanel::SendBacklog(const QString& why) {
    if (!link_.publishing) return;
    link_.publishing->Finish();  // the last state, kept at the broker
    MqttPublisher& publisher = link_.publishing->Publisher();
    const uint64_t droppedBefore = publisher.Dropped();
    // A broker that takes the messages is waited for while it does: the backlog of a slow
    // link is seconds, not minutes. Nobody is asked when the session ends.
    if (publisher.Connected() && publisher.Queued() > 0 && !ExitRequested()) {
        // What waits now; measurements that come meanwhile are not waited for.
        const uint64_t through = publisher.Published() + publisher.Queued();
        const auto waiting = static_cast<int>(publisher.Queued());
        QProgressDialog dialog(QString(), Text("Porzuć"), 0, waiting);
        dialog.setObjectName(QStringLiteral("PublishBacklog"));
        dialog.setWindowTitle(QStringLiteral("Quorvel Analog"));
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setMinimumDuration(0);
        using Clock = std::chrono::steady_clock;
        uint64_t published = publisher.Published();
        Clock::time_point lastTaken = Clock::now();
        while (publisher.Published() < through && !dialog.wasCanceled() && !ExitRequested() &&
               Clock::now() - lastTaken < kBrokerSilentAtTheEnd) {
            if (publisher.Published() != published) {
                published = publisher.Published();
                lastTaken = Clock::now();
            }
            const uint64_t left = through - std::min(through, published);
            dialog.setLabelText(
                Text("Wysyłanie zaległych pomiarów do serwera MQTT: czeka %1").arg(Messages(left)));
            dialog.setValue(std::max(0, waiting - static_cast<int>(left)));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // What still waits gets a moment more (a broker away: a few seconds), then is given up.
    publisher.Finish(std::chrono::seconds(3));
    const uint64_t givenUp = publisher.Dropped() - droppedBefore;
    if (givenUp == 0) return;
    const QString text =
        Text("Nie wysłano do serwera MQTT: %1 (porzucone %2).").arg(Messages(givenUp), why);
    std::cerr << "quorvel-analog: mqtt: " << givenUp << " messages given up\n";
    if (tell_) tell_(text);
}

}  // namespace quorvel
