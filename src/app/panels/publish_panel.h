#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "app/panels/server_fields.h"
#include "control/device_link.h"
#include "publish/link_publishing.h"
#include "settings/app_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorvel {

// What the broker's subscribers are told of this bench: the program's version, the port, the
// module's firmware, each channel's name (its base name when it has none) and unit (an
// input's own when none is given), and the readouts' decimals.
PublishInfo BenchInfo(const std::string& port, const QString& firmware,
                      const std::array<QString, 4>& names, const std::array<std::string, 4>& units,
                      const MeasurementSet& m, int decimals);

// What the publisher told, and a URL that could not be read, in the window's Polish.
QString PublishNoticeText(const PublishNotice& notice);
QString PublishAddressError(const std::string& error);

// The window's publishing to an MQTT broker, on the "more" panel below its text: on or off,
// the broker's URL (mqtt://host/PREFIX, as quorvel-cli --publish takes it), the password
// masked (kept in the settings file only when the user allows it), and how it goes. The
// panel sets up the link's publishing; the link gives it each measurement as it comes, and
// the publisher sends them on a thread of its own.
class PublishPanel final : public QObject {
    Q_OBJECT

  public:
    // `info`: what the retained info tells now (port, firmware, names, units); `tell`: where
    // a loss at the end is said (the window's error box).
    PublishPanel(QWidget* panel, DeviceLink& link, std::function<PublishInfo()> info,
                 std::function<void(const QString&)> tell);
    ~PublishPanel() override;

    void Load(const AppOptions& options);
    void Save(AppOptions& options) const;
    // Once a second: what the publisher found, its counters, the info.
    void Tick();
    // The end of the program: what waits is sent first (SendBacklog), then "offline".
    void Finish();
    QString StateText() const;

  signals:
    // How it goes, for the status bar, whichever panel is open (messages lost above all): a
    // word, with the whole state in `hint`; an empty word while publishing is off.
    void StatusChanged(const QString& brief, const QString& hint, bool troubled);

  private:
    void Restart();
    // Before the publisher goes (the end, new settings): what waits for a broker that takes
    // it is sent, for as long as the broker keeps taking it, with a window that counts what
    // waits and can give up ("Porzuć"); a broker away is waited for a few seconds. What is
    // given up is counted, said to the user (tell) and on standard error.
    void SendBacklog(const QString& why);
    // The state on the panel and, briefer, in the status bar; red when `troubled`.
    void Paint(const QString& state, const QString& brief, const QString& hint, bool troubled);

    ServerFields fields_;
    QCheckBox* discovery_ = nullptr;
    bool discoveryWasOn_ = false;  // its configs are at the broker, to be taken away when off
    static constexpr const char* kDiscoveryPrefix = "homeassistant";
    DeviceLink& link_;
    std::function<PublishInfo()> info_;
    std::function<void(const QString&)> tell_;
    QString lastNotice_;
    bool restarting_ = false;        // sending what waits before a restart or the end
    bool loginRefused_ = false;      // the broker's last answer refused the user or the password
    size_t queueMessages_ = 400000;  // PublishQueue: set in the file only
};

}  // namespace quorvel
