#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/measurement_set.h"
#include "record/disk_sync.h"
#include "record/record_file.h"
#include "regional/date_time_text.h"
#include "regional/regional_settings.h"

namespace quorvel {

// The recorder's switches, filled by the window from its controls or by the command line.
struct RecorderOptions {
    bool saveDate = true;   // DATA
    bool saveTime = true;   // GODZINA
    bool saveCnt = true;    // LICZNIK
    bool saveAdc1 = true;   // WEJŚCIE 1
    bool saveAdc2 = true;   // WEJŚCIE 2
    bool saveMath1 = true;  // FUNKCJA 1
    bool saveMath2 = true;  // FUNKCJA 2
    bool cutFile = false;   // split into part files of SplitThreshold records
    bool clearCnt = false;  // LICZNIK restarts at 0 in every part
    int decimals = 2;       // DecimalPoint1ComboBox: decimals of the four value columns
    bool saveMsec = false;  // GODZINA with milliseconds
};

// What the window shows for the recording state: save_button's caption, whether
// file_name_button is enabled, status bar panel 2.
struct RecorderCaptions {
    const char* saveButton;
    bool fileButtonEnabled;
    const char* status;
};

// The header line, Windows-1250 ("Ś" is 0x8C), written whenever a file is opened.
inline constexpr std::string_view kCsvHeader =
    "DATA;GODZINA;LICZNIK;WEJ\x8C"
    "CIE 1;WEJ\x8C"
    "CIE 2;FUNKCJA 1;FUNKCJA 2;\r\n";

// Writes one semicolon-separated line per measurement frame while recording is on, with
// seven optional columns, and splits the recording into part files on request.
//
// Files are opened by the first record after recording starts and after every change of
// file, and each record goes to the operating system as it is written, the header with a
// file's first record. A file that cannot be opened is tried again at the next record of a
// later second; a failed write loses that record only. Lost records are never silent: the
// owner hears when records start being lost and when writing works again. The owner's once-a-second
// tick (FlushTick) has what was written pushed to the disk on a thread of its own, so that neither
// the receive path nor the display waits for a slow disk.
//
// Thread safety: every call comes from the GUI thread (the receive path, the handlers, the
// statistics tick); only the push to the disk runs elsewhere (DiskSync).
class CsvRecorder final : public MeasurementRecorder {
  public:
    // `file` stands in for the operating system's file (tests).
    CsvRecorder(const Clock& clock, RegionalSettings regional,
                std::unique_ptr<RecordFile> file = std::make_unique<OsRecordFile>())
        : clock_(clock), regional_(std::move(regional)), recordStream_(std::move(file)) {}

    RecorderOptions& Options() { return options_; }

    void RecordMeasurement(const MeasurementSet& measurements) override;

    // Fills RecordLine from the set and one clock reading; returns how many columns were
    // filled (a column that cannot be written as single bytes holds "---" and does not count).
    uint8_t BuildRecordLine(const MeasurementSet& measurements);
    const std::string& RecordLine() const { return recordLine_; }

    void AppendRecord(const std::string& fileName, std::string_view line);
    // After a reconnect, until the module has said who it is: records are built and counted
    // as ever, but kept back (at most two seconds of them; past that they go on as the same
    // run). Released as the same recording, or as a new run of another module, which starts
    // with the header line again.
    void HoldRecords();
    void ReleaseRecords(bool newRun);
    bool Holding() const { return holding_; }
    // The captions of the recording state; while records are being lost the status says so.
    RecorderCaptions SetRecording();
    void CloseRecordFile();
    // Once a second (the statistics tick): records written since the last tick are pushed
    // to the disk, in the background; while an earlier push still runs, at a later tick. A
    // push that failed (the disk failed after the write) loses the records it held, counted
    // and told like a failed write. A file deleted meanwhile is made anew (OnFileMadeAnew).
    void FlushTick();
    // Pushes what is written now and waits for it, at most `limit` (the end of a command);
    // `waiting` is called once when it takes longer than a second. false when the disk did
    // not answer in time: the records it was given are counted as lost.
    bool PushNow(std::chrono::milliseconds limit, const std::function<void()>& waiting);

    // Handlers of the recorder's controls.
    RecorderCaptions save_buttonClick();
    void file_name_editChange(const std::string& text);
    void file_cntChange(int itemIndex);

    // Records are being lost: from the first record that could not be written to the next
    // one that was, and from a push to the disk that failed to the next that did not.
    bool WriteFailing() const { return writeFailing_ || pushFailing_; }
    const std::string& WriteFailure() const { return writeFailure_; }  // the system's text
    // Records lost since recording was switched on, and in the current failure.
    uint64_t LostRecords() const { return lostRecords_; }
    uint64_t LostInFailure() const { return lostInFailure_; }
    // Called when records start being lost, and when writing works again (GUI thread).
    std::function<void()> OnWriteFailing;
    std::function<void()> OnWritingAgain;
    // The file was deleted while recording (its name no longer named it at a tick): it was
    // made anew at its name, with its header and the `rewritten` records since the tick
    // before, so that nothing written after the deletion is lost.
    std::function<void(uint64_t rewritten)> OnFileMadeAnew;

    bool RecordingActive() const { return recordingActive_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& OpenFileName() const { return openFileName_; }
    uint32_t MeasurementCounter() const { return measurementCounter_; }
    uint32_t PartLineCounter() const { return partLineCounter_; }
    uint32_t PartNumber() const { return partNumber_; }
    uint32_t SplitThreshold() const { return splitThreshold_; }
    // The file the next record goes to.
    std::string CurrentFileName() const;

  private:
    void OpenRecordFile(const std::string& fileName);
    void WriteRecord(const std::string& fileName, std::string_view line);
    void RecordLost(const std::string& reason);
    void RecordWritten();
    void PushEnded(const DiskSync::Outcome& outcome);
    void MakeDeletedFileAnew();
    // Sets one of the two failures; the owner hears when records start being lost and when
    // neither failure holds any more.
    void SetFailing(bool& failure, bool on, const std::string& reason);

    const Clock& clock_;
    RegionalSettings regional_;
    RecorderOptions options_;

    bool recordingActive_ = false;
    std::unique_ptr<RecordFile> recordStream_;
    std::string openFileName_;
    bool openFailed_ = false;     // the file of openFileName_ could not be opened
    LocalDateTime failedOpenAt_;  // and when that was found out
    bool unsynced_ = false;       // written since the last push to the disk
    bool headerPending_ = false;  // the open file has not had its header yet
    bool writeFailing_ = false;
    bool pushFailing_ = false;
    std::string writeFailure_;
    uint64_t writtenSincePush_ = 0;  // records written since the last push began
    uint64_t inPush_ = 0;            // records the running push holds
    uint64_t lostRecords_ = 0;
    uint64_t lostInFailure_ = 0;
    LocalDateTime lineTime_;  // the clock reading of recordLine_
    struct HeldRecord {
        std::string fileName;
        std::string line;
    };
    std::string sinceCheck_;  // the lines written since the last tick's look
    bool holding_ = false;
    double holdingSince_ = 0;  // local seconds of the first record held
    std::vector<HeldRecord> held_;
    std::string recordLine_;
    DiskSync diskSync_;  // last: its destruction waits for a push that still runs

    std::string fileName_;
    std::string baseName_;
    std::string extension_;
    uint32_t measurementCounter_ = 0;
    uint32_t partLineCounter_ = 0;
    uint32_t splitThreshold_ = 10;
    uint32_t partNumber_ = 0;
};

}  // namespace quorvel
