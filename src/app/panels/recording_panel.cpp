/*
 * Builds the recording options panel and keeps the link's CSV recorder in step with it. Each
 * column, millisecond, split and counter-reset box writes its state into the recorder's options
 * through OptionsChange, while the file name and the split count go to the recorder through their
 * own calls. The recorder's callbacks set a notice and repaint at once. Load applies saved options
 * and then pushes them explicitly, because setting a widget to the value it already has emits no
 * change signal. PaintState combines the recorder's captions with the link's facts into the error
 * line and the StateChanged signal.
 */
#include "app/panels/recording_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <iostream>

#include "app/recording_opener.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "control/recording_state.h"

namespace quorvel {
namespace {

using namespace geometry;

// The recorder's own reasons in the window's words; the system's (a full disk, a missing
// folder) come in the system's language already.
QString RecordFailureText(const std::string& reason) {
    // Only these exact recorder reasons are translated; any other text, such as a system error, is
    // shown unchanged.
    if (reason == "the disk does not take the records in time") {
        return Text("dysk nie przyjmuje zapisów na czas");
    }
    if (reason == "the disk did not confirm the records") {
        return Text("dysk nie potwierdził zapisu rekordów");
    }
    return QString::fromStdString(reason);
}

}  // namespace

RecordingPanel::RecordingPanel(QWidget* window, DeviceLink& link, const MeasurementWatch& watch)
    : QObject(window), link_(link), watch_(watch) {
    frame_ = Panel(window, "OptionsSavePanel", kOptionsLeft, kAreaTop, kOptionsWidth, kAreaHeight);
    QFrame* p = frame_;
    save_auto = Check(p, "save_auto", "Automatycznie rozpocznij zapis", 8, 10);
    // The three arrays are index-aligned with saveColumns_, with columns[] in OptionsChange and
    // with AppOptions::saveColumns: 0 date, 1 time, 2 counter, 3–4 inputs, 5–6 functions.
    // SetColumnCaption relies on this through 3 + channel.
    const char* const names[7] = {"save_date", "save_time",  "save_cnt",  "save_adc1",
                                  "save_adc2", "save_math1", "save_math2"};
    const char* const captions[7] = {"Zapisz datę [rrrr-mm-dd]", "Zapisz godzinę [gg:mm:ss]",
                                     "Zapisz licznik pomiarów",  "Zapisz wartość Wejście 1",
                                     "Zapisz wartość Wejście 2", "Zapisz wartość Funkcja 1",
                                     "Zapisz wartość Funkcja 2"};
    // The gap from 54 to 94 leaves room for the indented milliseconds box at 74.
    const int ys[7] = {34, 54, 94, 118, 138, 158, 178};
    for (int i = 0; i < 7; ++i) {
        saveColumns_[i] = Check(p, names[i], captions[i], 8, ys[i]);
        connect(saveColumns_[i], &QCheckBox::toggled, this, [this] { OptionsChange(); });
    }
    // Milliseconds belong to the time column: under it, indented.
    saveMsec_ = Check(p, "save_msec", "Zapisz milisekundy", 24, 74, 200);
    saveMsec_->setChecked(false);
    connect(saveMsec_, &QCheckBox::toggled, this, [this] { OptionsChange(); });
    // Milliseconds can be chosen only while the time column (index 1) is ticked; the box keeps its
    // own checked state while disabled.
    connect(saveColumns_[1], &QCheckBox::toggled, saveMsec_, &QCheckBox::setEnabled);
    QPushButton* open =
        Button(p, "OpenRecordingButton", "Otwórz zapis...",
               "Otwiera zapisany plik pomiarowy w osobnym oknie wykresu", 8, 200, 217, 24);
    connect(open, &QPushButton::clicked, this, [this] { AskForRecordingToOpen(); });
    // Read-only, so the text changes only through the "..." dialog or Load; each change is
    // forwarded to the recorder.
    file_name_edit = Make<QLineEdit>(p, "file_name_edit", 9, 228, 190, 21);
    file_name_edit->setReadOnly(true);
    file_name_edit->setText(QStringLiteral("plik.csv"));
    connect(file_name_edit, &QLineEdit::textChanged, this, [this](const QString& name) {
        link_.recorder.file_name_editChange(name.toStdString());
    });
    file_name_button = Button(p, "file_name_button", "...",
                              "Zmień lokalizację plików z danymi pomiarowymi", 204, 227, 23, 23);
    connect(file_name_button, &QPushButton::clicked, this, [this] { file_name_buttonClick(); });
    // The blanks of the caption leave room for file_cnt; the box reaches the panel's edge
    // and keeps its indicator close, so that "pomiarów" fits after the list.
    cut_file = Check(p, "cut_file", "Podziel plik co                            pomiarów          ",
                     8, 266, 228);
    cut_file->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    cut_file->setChecked(false);
    connect(cut_file, &QCheckBox::toggled, this, [this] {
        cut_fileClick();
        OptionsChange();
    });
    file_cnt =
        List(p, "file_cnt", {"10", "100", "1000", "10000", "100000", "1000000"}, 93, 262, 70);
    // The split count goes to the recorder as a list index, not as a number; -1 means no entry is
    // selected.
    connect(file_cnt, &QComboBox::currentIndexChanged, this,
            [this](int index) { link_.recorder.file_cntChange(index); });
    clear_cnt = Check(p, "clear_cnt", "Zeruj licznik pomiarów w nowym pliku", 8, 289);
    clear_cnt->setChecked(false);
    connect(clear_cnt, &QCheckBox::toggled, this, [this] { OptionsChange(); });
    recordError_ = Make<QLabel>(p, "record_error_label", 8, 312, 217, 36);
    recordError_->setWordWrap(true);
    recordError_->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
    save_button = Button(p, "save_button", "Rozpocznij zapis",
                         "Rozpocznij / Zatrzymaj zapis do pliku", 8, 352, 217, 35);
    connect(save_button, &QPushButton::clicked, this, [this] { save_buttonClick(); });

    // Records being lost, and writing working again, show at once.
    CsvRecorder& recorder = link_.recorder;
    // PaintHealth repaints only while a recording is active, so a notice set while idle waits for
    // the next PaintState.
    recorder.OnWriteFailing = [this] { PaintHealth(); };
    recorder.OnWritingAgain = [this] { PaintHealth(); };
    recorder.OnManyLines = [this] {
        recordNotice_ = Text(
            "Plik ma ponad 1 048 576 wierszy: arkusz nie otworzy go w całości. "
            "Podziel plik lub użyj „Otwórz zapis...”.");
        PaintHealth();
    };
    recorder.OnSealFailing = [this](const std::string& reason) {
        recordNotice_ = Text("Nie można zapisać pieczęci zapisu (%1); pomiary są zapisywane dalej.")
                            .arg(QString::fromStdString(reason));
        PaintHealth();
    };
    recorder.OnFileMadeAnew = [this](uint64_t rewritten) {
        recordNotice_ = Text(
                            "Plik zapisu został usunięty w trakcie zapisu: utworzono go "
                            "ponownie, z nagłówkiem i %1 ostatnimi pomiarami.")
                            .arg(static_cast<qulonglong>(rewritten));
        PaintHealth();
    };
    // The recorder follows the controls from now on; their first values go over once.
    recorder.file_name_editChange(file_name_edit->text().toStdString());
    OptionsChange();
}

void RecordingPanel::Load(const AppOptions& o) {
    save_auto->setChecked(o.saveStart);
    for (int i = 0; i < 7; ++i) saveColumns_[i]->setChecked(o.saveColumns[i]);
    file_name_edit->setText(QString::fromStdString(o.fileName));
    // setText emits textChanged only when the text differs, so the name is passed on explicitly to
    // cover the case where it is the same.
    link_.recorder.file_name_editChange(o.fileName);  // also when the text was the same
    cut_file->setChecked(o.cutFile);
    clear_cnt->setChecked(o.clearCnt);
    // An index out of the list's range selects nothing. For example, cutCnt 6 with six entries
    // (0–5) gives -1.
    file_cnt->setCurrentIndex(o.cutCnt >= 0 && o.cutCnt < file_cnt->count() ? o.cutCnt : -1);
    saveMsec_->setChecked(o.saveMsec);
    // Set here because toggled is not emitted when the time box keeps its previous state.
    saveMsec_->setEnabled(saveColumns_[1]->isChecked());
    OptionsChange();
    cut_fileClick();
    link_.recorder.file_cntChange(file_cnt->currentIndex());
}

void RecordingPanel::Save(AppOptions& o) const {
    o.saveStart = save_auto->isChecked();
    for (int i = 0; i < 7; ++i) o.saveColumns[i] = saveColumns_[i]->isChecked();
    o.fileName = file_name_edit->text().toStdString();
    o.cutFile = cut_file->isChecked();
    o.clearCnt = clear_cnt->isChecked();
    o.cutCnt = file_cnt->currentIndex();
    o.saveMsec = saveMsec_->isChecked();
}

void RecordingPanel::StartIfAutomatic() {
    if (save_auto->isChecked()) save_buttonClick();
}

void RecordingPanel::Finish() {
    CsvRecorder& recorder = link_.recorder;
    // A stop event is logged only for an active recording. PushNow gets up to 3 s, with a message
    // on standard error, and the file is closed in every case.
    if (recorder.RecordingActive()) {
        link_.alarms.Mark(EventKind::RecordStop, SystemClock::Shared().Now(),
                          "zapis zakończony (zamknięcie programu)");
        recorder.PushNow(std::chrono::seconds(3), [&] {
            std::cerr << "quorvel-analog: " << recorder.OpenFileName()
                      << ": waiting for the disk to take the last records" << std::endl;
        });
    }
    recorder.CloseRecordFile();
}

void RecordingPanel::SetDecimals(int decimals) {
    decimals_ = decimals;
    OptionsChange();
}

void RecordingPanel::SetColumnCaption(int channel, const QString& caption) {
    // channel 0..3 maps to the boxes at indices 3..6; a value outside that range runs past the
    // array.
    saveColumns_[3 + channel]->setText(caption);
}

// Runs on every box toggle and on SetDecimals, copying the whole widget state into the recorder's
// options rather than only the box that changed.
void RecordingPanel::OptionsChange() {
    RecorderOptions& o = link_.recorder.Options();
    bool* columns[7] = {&o.saveDate, &o.saveTime,  &o.saveCnt,  &o.saveAdc1,
                        &o.saveAdc2, &o.saveMath1, &o.saveMath2};
    for (int i = 0; i < 7; ++i) *columns[i] = saveColumns_[i]->isChecked();
    o.saveMsec = saveMsec_->isChecked();
    o.cutFile = cut_file->isChecked();
    o.clearCnt = clear_cnt->isChecked();
    o.decimals = decimals_;
}

void RecordingPanel::save_buttonClick() {
    // A new start or stop clears the previous recording's notice so it does not linger under the
    // new state.
    recordNotice_.clear();
    CsvRecorder& recorder = link_.recorder;
    // The stop event is logged before the click, while the recording is still active; the start
    // event only after it, if the recorder really started. One click therefore logs at most one of
    // the two, and a failed start logs nothing.
    if (recorder.RecordingActive()) {
        link_.alarms.Mark(EventKind::RecordStop, SystemClock::Shared().Now(), "zapis zakończony");
    }
    PaintState(recorder.save_buttonClick());
    if (recorder.RecordingActive()) {
        link_.alarms.Mark(EventKind::RecordStart, SystemClock::Shared().Now(), "zapis rozpoczęty");
    }
}

void RecordingPanel::Tick() {
    // Flushes buffered records first, so the repaint shows the health that results from this
    // flush.
    link_.recorder.FlushTick();
    PaintHealth();
}

void RecordingPanel::Paint() {
    PaintState(link_.recorder.SetRecording());
}

void RecordingPanel::PaintHealth() {
    if (link_.recorder.RecordingActive()) Paint();
}

void RecordingPanel::PaintState(const RecorderCaptions& captions) {
    save_button->setText(Text(captions.saveButton));
    file_name_button->setEnabled(captions.fileButtonEnabled);
    const CsvRecorder& recorder = link_.recorder;
    LinkFacts link;
    link.connected = link_.state.Connected;
    link.waitingForPort = link_.connection.WaitingForPort();
    link.silent = watch_.Silent();
    // RecordingState turns the recorder's status and the link's connection, port and silence facts
    // into the status text and an optional reason for waiting.
    const RecordingStateView state = RecordingState(captions.status, link);
    // A failure while it lasts; then why it waits; otherwise the last notice of this
    // recording stays.
    ShowFitted(recordError_,
               recorder.WriteFailing()
                   ? Text("Błąd zapisu: ") + RecordFailureText(recorder.WriteFailure())
               : !state.reason.empty() ? QString::fromStdString(state.reason)
                                       : recordNotice_);
    // The second argument is empty unless records were lost, so the status bar shows losses only
    // once there are some.
    emit StateChanged(
        QString::fromStdString(state.status),
        recorder.LostRecords() > 0
            ? Text("Utracone rekordy: %1").arg(static_cast<qulonglong>(recorder.LostRecords()))
            : QString());
}

void RecordingPanel::file_name_buttonClick() {
    // Recording appends to an existing file, so choosing one asks nothing; a bare name gets
    // the csv extension.
    QFileDialog dialog(
        frame_->window(), Text("Plik pomiarowy"), file_name_edit->text(),
        Text("Plik z danymi oddzielonymi średnikami (*.csv);;Plik tekstowy (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Because the recorder appends, picking an existing file must not raise an overwrite prompt.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // A cancelled dialog, or one with no selection, leaves the current name untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    file_name_edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void RecordingPanel::cut_fileClick() {
    file_cnt->setEnabled(cut_file->isChecked());
    clear_cnt->setEnabled(cut_file->isChecked());
}

void RecordingPanel::AskForRecordingToOpen() {
    // The first time, the browsing starts in the folder of the current recording file; after that
    // recordingFolder_ is no longer empty and is kept.
    if (recordingFolder_.isEmpty()) {
        recordingFolder_ = QFileInfo(file_name_edit->text()).absolutePath();
    }
    const QString path = AskForRecording(frame_->window(), recordingFolder_);
    // An empty path means nothing was chosen, so no signal is sent.
    if (!path.isEmpty()) emit OpenRecording(path);
}

}  // namespace quorvel
