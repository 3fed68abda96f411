#pragma once

// The recording panel (OptionsSavePanel): the columns of a record, the file and its parts,
// "Rozpocznij zapis", "Otwórz zapis..." and why records are being lost.
#include <QObject>
#include <QString>
#include <array>

#include "app/panels/options_panel.h"
#include "control/device_link.h"
#include "control/measurement_watch.h"
#include "settings/app_options.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorvel {

class RecordingPanel final : public QObject, public OptionsPanel {
    Q_OBJECT

  public:
    // `watch` says whether measurements come: a recording without them waits.
    RecordingPanel(QWidget* window, DeviceLink& link, const MeasurementWatch& watch);

    QFrame* Frame() const override { return frame_; }
    void Load(const AppOptions& options) override;
    void Save(AppOptions& options) const override;

    // "Automatycznie rozpocznij zapis": the recording starts with the window.
    void StartIfAutomatic();
    // The window's end: the last records on the disk, the file closed. A disk that does not
    // answer is waited for a few seconds, and said so, never for ever.
    void Finish();
    void SetDecimals(int decimals);
    void SetColumnCaption(int channel, const QString& caption);
    // "Otwórz zapis...": the file dialog, in the folder of the recording first.
    void AskForRecordingToOpen();
    // The once-a-second push of the records to the disk, and how it went.
    void Tick();
    // The recording's state again (the link or the measurements changed), while it records.
    void PaintHealth();
    // The recording's state, whether or not it records.
    void Paint();

  signals:
    void StateChanged(const QString& state, const QString& hint);
    void OpenRecording(const QString& path);

  private:
    void PaintState(const RecorderCaptions& captions);
    void OptionsChange();
    void save_buttonClick();
    void file_name_buttonClick();
    void cut_fileClick();

    DeviceLink& link_;
    const MeasurementWatch& watch_;
    QFrame* frame_ = nullptr;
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
    int decimals_ = 3;
    QString recordingFolder_;  // where "Otwórz zapis..." looks first
    QString recordNotice_;     // what the panel says of this recording (a file remade)
};

}  // namespace quorvel
