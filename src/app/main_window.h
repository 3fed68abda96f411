#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/parameter_panel.h"
#include "app/qt_gui_thread.h"
#include "control/device_link.h"
#include "control/measurement_watch.h"
#include "control/readouts.h"
#include "control/recording_state.h"
#include "link/frame_interpreter.h"
#include "publish/measurement_message.h"
#include "regional/date_time_text.h"
#include "regional/regional_settings.h"
#include "timing/hi_res_timer.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QLockFile;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimeEdit;

namespace quorvel {

class PublishPanel;

class TrendChart;
class TscDeviceBox;

// The main window: readouts and chart on the left, the options area on the right that the
// window's width opens and closes, the button row, the web-address strip and the status
// bar. Every handler keeps the name of its control and event and stays thin: it reads its
// controls, calls the link, the recorder or the chart, and paints what comes back.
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
    TrendChart& Chart() { return *Chart1; }
    QString ShowCaption(int channel) const;

    // The window's layout switches (also used by the start-up).
    void OptionsButtonClick();
    void ShowBanerClick();
    void DisplayButtonClick();
    void ChartButtonClick();
    void ConnectButtonClick();
    void RefreshPortList();
    void DataFreqTimerTimer();
    void DataShowTimerTimer();
    void ApplyChartSettings();
    // A viewer window onto a recording ("Otwórz zapis...", the command line, a dropped file).
    void OpenRecordingFile(const QString& path);
    // The same for each path once the window has been shown (at once if it has been).
    void OpenWhenShown(const QStringList& paths);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The first show: "Połącz przy starcie programu" connects now, as "Połącz" does.
    void showEvent(QShowEvent* event) override;

  private:
    std::array<std::string, 4> UnitFieldTexts() const;
    // What the broker's subscribers are told of this bench.
    PublishInfo PublishedInfo() const;
    // The cursor box's texts of a chart point: the readouts' decimals and units.
    std::array<QString, 4> CursorValueTexts(const std::array<float, 4>& values) const;
    // Building the window.
    void BuildBanner();
    void BuildWorkArea();
    void BuildButtonRow();
    void BuildOptionsArea();
    void BuildSavePanel();
    void BuildConnectionPanel();
    void BuildViewPanel();
    void BuildMorePanel();
    void BuildStatusBar();
    void FormCreate();
    void FormDestroy();
    void LoadSettings();
    void MoveOntoAScreen(QPoint topLeft);
    bool SaveSettings();

    // Handlers.
    void ShowHintClick();
    void HelpButtonClick();
    void LabelBanerClick();
    void MoreItemChange();
    void ShowOptionsPanel(QWidget* panel);
    void SpeedButton1Click();
    void save_buttonClick();
    void file_name_buttonClick();
    void file_name_editChange();
    void cut_fileClick();
    void file_cntChange();
    void OpenRecordingClick();
    void RecordingOptionsChange();
    void ShowClick(int channel);
    void PositionChange(int channel);
    void NameChange(int channel);
    void ChartTimeChange();
    void ShowData();
    // The readouts and the status bar while no measurement comes (MeasurementWatch).
    void PaintSilence();
    void PaintReadoutColours(bool greyed);

    void PaintConnection();
    void KeepConnectionClick();
    void PaintRecording(const RecorderCaptions& captions);
    void PaintRecordingHealth();
    double ChartWindowSeconds() const;

    RegionalSettings regional_;
    std::string settingsPath_;
    std::unique_ptr<QLockFile> settingsLock_;
    bool ownsSettings_ = true;  // no other window of this settings file was there first
    std::function<void(const QString&)> errorBox_;
    QtGuiThread gui_;
    SystemClock clock_;
    ParameterPanel params_;  // before the link: the module's answers land there
    std::unique_ptr<DeviceLink> link_;
    Readouts readouts_;

    // Banner and bottom strip.
    QLabel* ImgBaner1 = nullptr;
    QLabel* ImgBaner2 = nullptr;
    std::array<QLabel*, 4> bannerLines_{};
    QFrame* Baner = nullptr;
    QLabel* LabelBaner = nullptr;
    QStatusBar* StatusBar = nullptr;
    std::array<QLabel*, 3> statusPanels_{};

    // Work area.
    QFrame* DisplayPanel = nullptr;
    QFrame* ChartPanel = nullptr;
    TrendChart* Chart1 = nullptr;
    std::array<QLabel*, 4> readoutCaptions_{};
    std::array<QLineEdit*, 4> readouts_fields_{};

    // Button row.
    std::vector<QAbstractButton*> buttonRow_;
    QPushButton* OptionsButton = nullptr;
    QPushButton* DisplayButton = nullptr;
    QPushButton* ChartButton = nullptr;

    // Options area.
    std::array<QFrame*, 5> optionPanels_{};

    QCheckBox* save_auto = nullptr;
    QCheckBox* saveMsec_ = nullptr;            // GODZINA with milliseconds
    std::array<QCheckBox*, 7> saveColumns_{};  // date, time, counter, adc1, adc2, math1, math2
    QLineEdit* file_name_edit = nullptr;
    QPushButton* file_name_button = nullptr;
    QCheckBox* cut_file = nullptr;
    QComboBox* file_cnt = nullptr;
    QCheckBox* clear_cnt = nullptr;
    QPushButton* save_button = nullptr;
    QLabel* recordError_ = nullptr;  // why records are being lost
    QPushButton* openRecording_ = nullptr;
    QString recordingFolder_;  // where "Otwórz zapis..." looks first

    QLabel* rx_label = nullptr;
    QLabel* tx_label = nullptr;
    QLabel* error_label = nullptr;
    QLabel* freq_label = nullptr;
    std::array<QLabel*, 3> statusLabels_{};
    QLabel* firm_label = nullptr;
    QPushButton* ConnectButton = nullptr;
    TscDeviceBox* scDeviceBox = nullptr;
    QPushButton* RefreshButton = nullptr;
    QCheckBox* keepConnection_ = nullptr;
    QCheckBox* connectAtStart_ = nullptr;  // connect to lastPort_ when the window is up
    std::string lastPort_;                 // the port last connected to (Port)
    bool shownOnce_ = false;
    QStringList openWhenShown_;
    QString recordNotice_;    // what the recording panel says of this recording (a file remade)
    MeasurementWatch watch_;  // the readouts greyed, the chart without points, while silent
    bool paintedSilent_ = false;
    int paintedGreyed_ = -1;  // the readouts' colours as painted: -1 before the first time
    int paintedSeconds_ = -1;

    std::array<QCheckBox*, 4> showOptions_{};
    std::array<QLabel*, 4> showCaptions_{};
    std::array<QComboBox*, 4> positions_{};
    QCheckBox* ShowBaner = nullptr;
    QCheckBox* ShowHint = nullptr;
    QComboBox* DecimalPoint1ComboBox = nullptr;
    QComboBox* DecimalPoint2ComboBox = nullptr;
    QTimeEdit* ChartTime = nullptr;
    QLineEdit* chmin = nullptr;
    QLineEdit* chmax = nullptr;

    QComboBox* MoreItem = nullptr;
    QPlainTextEdit* MoreMemo = nullptr;
    QLabel* MoreImage = nullptr;
    PublishPanel* publish_ = nullptr;  // the measurements to an MQTT broker

    std::unique_ptr<THiResTimer> DataShowTimer;
    std::unique_ptr<THiResTimer> DataFreqTimer;
};

}  // namespace quorvel
