#pragma once

// The main window as a frame of panels: the banner, the readouts or the chart, the options
// area of panels with the button row that switches them, and the status bar.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/chart_panel.h"
#include "app/panels/parameter_panel.h"
#include "app/qt_gui_thread.h"
#include "app/window_settings.h"
#include "control/device_link.h"
#include "control/measurement_watch.h"
#include "regional/date_time_text.h"
#include "regional/regional_settings.h"
#include "timing/hi_res_timer.h"

namespace quorvel {

class AlarmsPanel;
class ButtonRow;
class ConnectionPanel;
class MorePanel;
class ReadoutPanel;
class RecordingPanel;
class TrendChart;
class ViewPanel;
class WindowBanner;
class WindowStatusBar;
class WindowViewers;

// Each panel owns its widgets and its keys of the options and talks to the link; the frame
// lays them out and wires them to each other once, in its constructor.
//
// Thread safety: GUI thread only; the two timers and the serial port deliver their events
// there.
class TFMain : public QWidget {
    Q_OBJECT

  public:
    // `settingsPath` is "config.ini" beside the executable. `errorBox` shows an error in the
    // standard error box (tests catch it instead).
    TFMain(const RegionalSettings& regional, std::string settingsPath,
           std::function<void(const QString&)> errorBox = nullptr, QWidget* parent = nullptr);
    ~TFMain() override;

    DeviceLink& Link() { return *link_; }
    TrendChart& Chart() { return chart_->Chart(); }
    QString ShowCaption(int channel) const;
    // The viewers of recordings ("Otwórz zapis...", the command line, a dropped file).
    WindowViewers& Viewers() { return *viewers_; }

  protected:
    // The first show: "Połącz przy starcie programu" connects now, as "Połącz" does.
    void showEvent(QShowEvent* event) override;

  private:
    void LoadSettings();
    void SaveSettings();
    // The window's size and what moves with the options area and the banner.
    void LayOut();
    void ShowChannel(int channel);
    void NameChannel(int channel);
    void ApplyChartSettings();
    // The display tick: the readouts, the rate panel while silent, the chart moved on.
    void ShowData();
    // The statistics tick, once a second.
    void DataFreqTimerTimer();

    RegionalSettings regional_;
    std::function<void(const QString&)> errorBox_;
    std::unique_ptr<WindowSettings> settings_;
    QtGuiThread gui_;
    SystemClock clock_;
    ParameterPanel params_;  // before the link: the module's answers land there
    std::unique_ptr<DeviceLink> link_;
    MeasurementWatch watch_;  // the readouts greyed, the chart without points, while silent

    // The frame.
    WindowBanner* banner_ = nullptr;
    ReadoutPanel* readouts_ = nullptr;
    ChartPanel* chart_ = nullptr;
    ButtonRow* buttons_ = nullptr;
    WindowStatusBar* status_ = nullptr;
    WindowViewers* viewers_ = nullptr;

    // The options panels (the module panel is params_), all of them in panels_.
    std::vector<OptionsPanel*> panels_;
    ConnectionPanel* connection_ = nullptr;
    RecordingPanel* recording_ = nullptr;
    ViewPanel* view_ = nullptr;
    AlarmsPanel* alarms_ = nullptr;
    MorePanel* more_ = nullptr;

    bool shownOnce_ = false;
    std::unique_ptr<THiResTimer> DataShowTimer;
    std::unique_ptr<THiResTimer> DataFreqTimer;
};

}  // namespace quorvel
