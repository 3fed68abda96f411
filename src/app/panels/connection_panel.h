#pragma once

// The connection panel (OptionsConnectionPanel): the link's counters and state, the module's
// firmware, the port list with "Połącz", and the two switches of the connection.
#include <QObject>
#include <array>
#include <string>

#include "app/panels/options_panel.h"
#include "control/device_link.h"
#include "settings/app_options.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace quorvel {

class TscDeviceBox;

class ConnectionPanel final : public QObject, public OptionsPanel {
    Q_OBJECT

  public:
    ConnectionPanel(QWidget* window, DeviceLink& link);
    // Before the link goes: the port list lets go of the port.
    ~ConnectionPanel() override;

    QFrame* Frame() const override { return frame_; }
    void Load(const AppOptions& options) override;
    void Save(AppOptions& options) const override;

    void ConnectButtonClick();
    // The window's end: the port closed, so that no measurement comes after the last record.
    void Close();
    void RefreshPortList();
    // The counters of the statistics tick.
    void ShowStatistics(const StatisticsView& texts);
    void ShowFirmware(const QString& text);
    QString Firmware() const;
    // The port last connected to, and whether the window connects to it when it comes up.
    const std::string& LastPort() const { return lastPort_; }
    bool ConnectsAtStart() const;

  signals:
    // The link went up or down, or waits for its port; `state` is the status bar's word.
    void ConnectionChanged(const QString& state);

  private:
    void Paint();

    DeviceLink& link_;
    QFrame* frame_ = nullptr;
    QLabel* rx_label = nullptr;
    QLabel* tx_label = nullptr;
    QLabel* error_label = nullptr;
    QLabel* freq_label = nullptr;
    std::array<QLabel*, 3> statusLabels_{};
    QLabel* firm_label = nullptr;
    QCheckBox* keepConnection_ = nullptr;
    QCheckBox* connectAtStart_ = nullptr;
    QPushButton* ConnectButton = nullptr;
    TscDeviceBox* scDeviceBox = nullptr;
    QPushButton* RefreshButton = nullptr;
    std::string lastPort_;  // the port last connected to (Port)
};

}  // namespace quorvel
