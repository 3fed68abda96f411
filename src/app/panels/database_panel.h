#pragma once

// The window's writing to an InfluxDB database, on the "more" panel above the publishing:
// on or off, the server's URL (http://host:8086/DATABASE, as quorvel-cli --influx takes it),
// the password masked (kept in the settings file only when the user allows it), and how it
// goes, with a panel of its own in the status bar.
#include <QObject>
#include <QString>
#include <functional>

#include "app/panels/server_fields.h"
#include "control/device_link.h"
#include "publish/measurement_message.h"
#include "settings/app_options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorvel {

class DatabasePanel final : public QObject {
    Q_OBJECT

  public:
    // `info`: the port the points are tagged with, as the publishing's info tells it.
    DatabasePanel(QWidget* panel, DeviceLink& link, std::function<PublishInfo()> info);

    void Load(const AppOptions& options);
    void Save(AppOptions& options) const;
    // Once a second: what the writer found, its counters.
    void Tick();
    // The end of the program: what waits is written for a few seconds at most.
    void Finish();

  signals:
    // How it goes, for the status bar: a word, the whole state in `hint`; an empty word while
    // writing is off.
    void StatusChanged(const QString& brief, const QString& hint, bool troubled);

  private:
    void Restart();

    ServerFields fields_;
    DeviceLink& link_;
    std::function<PublishInfo()> info_;
    QString lastNotice_;
    size_t queuePoints_ = 400000;  // as the broker's queue (PublishQueue)
};

}  // namespace quorvel
