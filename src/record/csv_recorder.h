#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alarm/event_line.h"
#include "link/measurement_set.h"
#include "record/record_file.h"
#include "record/record_writer.h"
#include "record/run_seal.h"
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

// The seven columns by the names the command line and the seal give them, in file order.
inline constexpr std::array<std::pair<const char*, bool RecorderOptions::*>, 7> kRecorderColumns{{
    {"date", &RecorderOptions::saveDate},
    {"time", &RecorderOptions::saveTime},
    {"counter", &RecorderOptions::saveCnt},
    {"in1", &RecorderOptions::saveAdc1},
    {"in2", &RecorderOptions::saveAdc2},
    {"fx1", &RecorderOptions::saveMath1},
    {"fx2", &RecorderOptions::saveMath2},
}};

// A record line as the recorder writes it, into `line`: the switched-on columns of the record
// at `when`, with CR LF. Returns how many columns were filled (a column that cannot be written
// as single bytes holds "---" and does not count).
uint8_t FormatRecordLine(std::string& line, const RecorderOptions& options,
                         const LocalDateTime& when, uint32_t counter,
                         const std::array<float, 4>& values, const RegionalSettings& regional);

// What the window shows for the recording state: save_button's caption, whether
// file_name_button is enabled, status bar panel 2.
struct RecorderCaptions {
    const char* saveButton;
    bool fileButtonEnabled;
    const char* status;
};

// Writes one semicolon-separated line per measurement frame while recording is on, with
// seven optional columns, and splits the recording into part files on request.
//
// The line is made as the frame comes, with the time the frame was read; a writer thread of its
// own takes it to the file (RecordWriter), so that the receive path never waits for a disk.
// Lost records are never silent: the owner hears when records start being lost (a write that
// failed, a push to the disk that failed, a queue that a stalled disk let fill up) and when
// writing works again. The owner's once-a-second tick (FlushTick) hands on what the writer
// found and asks it to look at the file and push what was written to the disk.
//
// Thread safety: every call comes from one thread (the GUI thread, or the command's loop).
class CsvRecorder final : public MeasurementRecorder {
  public:
    // `file` stands in for the operating system's file (tests).
    explicit CsvRecorder(RegionalSettings regional,
                         std::unique_ptr<RecordFile> file = std::make_unique<OsRecordFile>(),
                         RecordQueue queue = {})
        : regional_(std::move(regional)),
          sealFiles_(file->Sibling()),
          writer_(std::move(file), queue),
          eventsWriter_(std::make_unique<OsRecordFile>(), RecordQueue{size_t{1} << 20},
                        kEventsHeader) {}

    RecorderOptions& Options() { return options_; }

    void RecordMeasurement(const MeasurementSet& measurements) override;

    // Fills RecordLine from the set and its time; returns how many columns were
    // filled (a column that cannot be written as single bytes holds "---" and does not count).
    uint8_t BuildRecordLine(const MeasurementSet& measurements);
    const std::string& RecordLine() const { return recordLine_; }
    // The time of the last measurement, which its record line carries.
    const LocalDateTime& LineTime() const { return lineTime_; }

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
    // Once a second (the statistics tick): tells what the writer found since the last tick,
    // and has it push the records written since to the disk; while an earlier push still
    // runs, at a later tick. A push that failed (the disk failed after the write) loses the
    // records it held, counted and told like a failed write. A file deleted meanwhile is made
    // anew (OnFileMadeAnew).
    void FlushTick();
    // Has every record so far written and pushed to the disk and waits for it, at most
    // `limit` (the end of a recording); `waiting` is called once when that takes longer than
    // a second. false when the disk did not answer in time: the records not known to be on
    // it are counted as lost.
    bool PushNow(std::chrono::milliseconds limit, const std::function<void()>& waiting);
    // Waits, at most `limit`, until the writer has done everything asked of it so far, and
    // tells what it found; false when the limit passed first.
    bool WaitForWriter(std::chrono::milliseconds limit);

    // While recording, one line in the events file beside the recording (EventsFileName), on
    // the same writer's terms as the records: its date and time as the records write them. A
    // line the queue cannot take is counted with the lost records.
    void RecordEvent(const RecordingEvent& event);
    // The counter of the last record, as its line carries it.
    uint32_t LastCounter() const { return lastCounter_; }

    // Handlers of the recorder's controls.
    RecorderCaptions save_buttonClick();
    void file_name_editChange(const std::string& text);
    void file_cntChange(int itemIndex);

    // Records are being lost: from the first record that could not be written to the next
    // one that was, from a push to the disk that failed to the next that did not, and from
    // the first record the full queue could not take to the next it could.
    bool WriteFailing() const { return writeFailing_ || pushFailing_ || queueFull_; }
    const std::string& WriteFailure() const { return writeFailure_; }  // the system's text
    // Records lost since recording was switched on, and in the current failure.
    uint64_t LostRecords() const { return lostRecords_; }
    uint64_t LostInFailure() const { return lostInFailure_; }
    // The module's facts for the run's seal (port, firmware, parameters as last read): asked
    // when recording starts and at every tick while it goes on.
    std::function<SealRun()> ModuleFacts;
    // The seal cannot be written (or signed), with the system's text: the records go on.
    std::function<void(const std::string& reason)> OnSealFailing;
    // Called when records start being lost, and when writing works again (GUI thread).
    std::function<void()> OnWriteFailing;
    std::function<void()> OnWritingAgain;
    // The file was deleted while recording (its name no longer named it at a tick): it was
    // made anew at its name, with its header and the `rewritten` records since the tick
    // before, so that nothing written after the deletion is lost.
    std::function<void(uint64_t rewritten)> OnFileMadeAnew;
    // The file has just passed the rows a spreadsheet keeps (kSpreadsheetRows): said once a
    // file, so that the user splits the recording or reads it with the program's viewer.
    std::function<void()> OnManyLines;

    bool RecordingActive() const { return recordingActive_; }
    const std::string& FileName() const { return fileName_; }
    // The file the records go to since the first after recording started or the file was
    // closed; empty before.
    const std::string& OpenFileName() const { return openFileName_; }
    uint32_t MeasurementCounter() const { return measurementCounter_; }
    uint32_t PartLineCounter() const { return partLineCounter_; }
    uint32_t PartNumber() const { return partNumber_; }
    uint32_t SplitThreshold() const { return splitThreshold_; }
    // The file the next record goes to.
    std::string CurrentFileName() const;

  private:
    void WriteRecord(const std::string& fileName, std::string_view line);
    // Hands on what the writer found, in order.
    void TakeWriterEvents();
    void TakeWriterEvents(RecordWriter& writer);
    // Sets one of the failures; the owner hears when records start being lost and when
    // none of them holds any more.
    void SetFailing(bool& failure, bool on, const std::string& reason);
    void CountLost(uint64_t records);
    // Every file of the run from now on is sealed, in NAME.seal beside the recording, and the
    // run's start is in the user's audit log.
    void StartSeal();
    void WatchTheClock();

    RegionalSettings regional_;
    RecorderOptions options_;

    bool recordingActive_ = false;
    std::string openFileName_;
    bool writeFailing_ = false;
    bool pushFailing_ = false;
    bool queueFull_ = false;
    std::string writeFailure_;
    uint64_t lostRecords_ = 0;
    uint64_t lostInFailure_ = 0;
    LocalDateTime lineTime_;  // the time of recordLine_'s measurement
    struct HeldRecord {
        std::string fileName;
        std::string line;
        LocalDateTime time;
    };
    bool holding_ = false;
    double holdingSince_ = 0;  // local seconds of the first record held
    std::vector<HeldRecord> held_;
    std::string recordLine_;
    std::unique_ptr<RecordFile> sealFiles_;  // makes the seal's file; none: not sealed
    std::shared_ptr<const SealKey> sealKey_;
    std::shared_ptr<RunSeal> seal_;  // while recording
    std::chrono::system_clock::time_point wallAtTick_;
    std::chrono::steady_clock::time_point steadyAtTick_;
    RecordWriter writer_;
    RecordWriter eventsWriter_;  // the events file beside the recording
    uint32_t lastCounter_ = 0;

    std::string fileName_;
    std::string baseName_;
    std::string extension_;
    uint32_t measurementCounter_ = 0;
    uint32_t partLineCounter_ = 0;
    uint32_t splitThreshold_ = 10;
    uint32_t partNumber_ = 0;
};

}  // namespace quorvel
