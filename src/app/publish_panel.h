#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "link/measurement_set.h"
#include "publish/link_publishing.h"
#include "settings/app_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorvel {

// What the publisher told, and a URL that could not be read, in the window's Polish.
QString PublishNoticeText(const PublishNotice& notice);
QString PublishAddressError(const std::string& error);

// The window's publishing to an MQTT broker, on the "more" panel below its text: on or off,
// the broker's URL (mqtt://host/PREFIX, as quorvel-cli --publish takes it), the password
// masked (kept in the settings file only when the user allows it), and how it goes. The
// measurements go to the publisher as they come; it sends them on a thread of its own.
class PublishPanel final : public QObject {
    Q_OBJECT

  public:
    // `info`: what the retained info tells now (port, firmware, names, units); `tell`: where
    // a loss at the end is said (the window's error box).
    PublishPanel(QWidget* panel, std::function<PublishInfo()> info,
                 std::function<void(const QString&)> tell);
    ~PublishPanel() override;

    void Load(const AppOptions& options);
    void Save(AppOptions& options) const;
    void Measured(const MeasurementSet& m);
    // Once a second: what the publisher found, its counters, the info.
    void Tick();
    // The end of the program: what waits is sent first (SendBacklog), then "offline".
    void Finish();
    bool Publishing() const { return publishing_ != nullptr; }
    QString StateText() const;
    // The status bar's panel that tells, while publishing is on, how it goes (messages lost
    // above all), whichever panel is open; hidden while publishing is off.
    void SetStatusPanel(QLabel* panel);

  private:
    void Restart();
    // Before the publisher goes (the end, new settings): what waits for a broker that takes
    // it is sent, for as long as the broker keeps taking it, with a window that counts what
    // waits and can give up ("Porzuć"); a broker away is waited for a few seconds. What is
    // given up is counted, said to the user (tell) and on standard error.
    void SendBacklog(const QString& why);
    // The state on the panel and, briefer, in the status bar; red when `troubled`.
    void Paint(const QString& state, const QString& brief, const QString& hint, bool troubled);

    QCheckBox* on_ = nullptr;
    QLineEdit* url_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* keepPassword_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* status_ = nullptr;
    std::function<PublishInfo()> info_;
    std::function<void(const QString&)> tell_;
    std::unique_ptr<LinkPublishing> publishing_;
    QString lastNotice_;
    bool restarting_ = false;        // sending what waits before a restart or the end
    bool loginRefused_ = false;      // the broker's last answer refused the user or the password
    size_t queueMessages_ = 400000;  // PublishQueue: set in the file only
};

}  // namespace quorvel
