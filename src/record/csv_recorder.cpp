#include "record/csv_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/machine_identity.h"
#include "recording/part_files.h"
#include "regional/number_text.h"
#include "regional/text_encoding.h"
#include "seal/audit_log.h"

namespace quorvel {
namespace {

// A column longer than this cannot be formatted: with eight of them a line still fits the
// 256 bytes a record may take.
constexpr size_t kMaxColumnLength = 30;

// The column as single bytes, or nothing when it cannot be written that way.
std::optional<std::string> ColumnBytes(const std::string& text) {
    if (text.size() > 2 * kMaxColumnLength) return std::nullopt;
    std::optional<std::string> bytes = Utf8ToLatin1(text);
    if (bytes && bytes->size() > kMaxColumnLength) return std::nullopt;
    return bytes;
}

}  // namespace

void CsvRecorder::RecordMeasurement(const MeasurementSet& measurements) {
    if (BuildRecordLine(measurements) == 0) return;
    AppendRecord(CurrentFileName(), recordLine_);
    lastCounter_ = measurementCounter_;
    ++measurementCounter_;
    ++partLineCounter_;
    if (options_.cutFile && partLineCounter_ >= splitThreshold_) {
        partLineCounter_ = 0;
        if (options_.clearCnt) measurementCounter_ = 0;
        ++partNumber_;
    }
}

uint8_t CsvRecorder::BuildRecordLine(const MeasurementSet& m) {
    lineTime_ = m.Time;
    return FormatRecordLine(recordLine_, options_, lineTime_, measurementCounter_,
                            {m.Ch1, m.Ch2, m.Fx1, m.Fx2}, regional_);
}

uint8_t FormatRecordLine(std::string& line, const RecorderOptions& options,
                         const LocalDateTime& when, uint32_t counter,
                         const std::array<float, 4>& values, const RegionalSettings& regional) {
    line.clear();
    uint8_t filled = 0;
    const auto column = [&](bool on, auto&& format) {
        if (on) {
            if (const std::optional<std::string> bytes = ColumnBytes(format())) {
                line += *bytes;
                ++filled;
            } else {
                line += "---";
            }
        }
        line += ';';
    };
    const auto value = [&](float v) {
        return [&, v] { return FormatFixed(v, options.decimals, regional); };
    };
    column(options.saveDate, [&] { return FormatShortDate(when, regional); });
    column(options.saveTime, [&] {
        return options.saveMsec ? FormatLongTimeWithMilliseconds(when, regional)
                                : FormatLongTime(when, regional);
    });
    column(options.saveCnt, [&] { return std::to_string(counter); });
    column(options.saveAdc1, value(values[0]));
    column(options.saveAdc2, value(values[1]));
    column(options.saveMath1, value(values[2]));
    column(options.saveMath2, value(values[3]));
    line += "\r\n";
    return filled;
}

std::string CsvRecorder::CurrentFileName() const {
    if (!options_.cutFile) return fileName_;
    return baseName_ + "_" + std::to_string(partNumber_) + extension_;
}

void CsvRecorder::AppendRecord(const std::string& fileName, std::string_view line) {
    if (!recordingActive_) return;
    if (holding_) {
        if (held_.empty()) holdingSince_ = LocalSeconds(lineTime_);
        held_.push_back({fileName, std::string(line), lineTime_});
        // A module that never says who it is is taken for the same one.
        if (LocalSeconds(lineTime_) - holdingSince_ >= 2.0) ReleaseRecords(false);
        return;
    }
    WriteRecord(fileName, line);
}

void CsvRecorder::HoldRecords() {
    holding_ = true;
}

void CsvRecorder::ReleaseRecords(bool newRun) {
    if (!holding_) return;
    holding_ = false;
    // A new run starts with the header line, as when the file is opened again.
    if (newRun) writer_.NewRun();
    std::vector<HeldRecord> held = std::move(held_);
    held_.clear();
    const LocalDateTime now = lineTime_;
    for (const HeldRecord& record : held) {
        lineTime_ = record.time;
        WriteRecord(record.fileName, record.line);
    }
    lineTime_ = now;
}

void CsvRecorder::WriteRecord(const std::string& fileName, std::string_view line) {
    openFileName_ = fileName;
    if (writer_.Record(fileName, line, lineTime_)) {
        if (queueFull_) SetFailing(queueFull_, false, {});
        return;
    }
    CountLost(1);
    if (!queueFull_) SetFailing(queueFull_, true, "the disk does not take the records in time");
}

void CsvRecorder::SetFailing(bool& failure, bool on, const std::string& reason) {
    const bool before = WriteFailing();
    failure = on;
    if (on && !before) {
        writeFailure_ = reason;
        if (OnWriteFailing) OnWriteFailing();
    } else if (!on && before && !WriteFailing()) {
        if (OnWritingAgain) OnWritingAgain();
        lostInFailure_ = 0;
    }
}

void CsvRecorder::CountLost(uint64_t records) {
    lostRecords_ += records;
    lostInFailure_ += records;
}

void CsvRecorder::RecordEvent(const RecordingEvent& event) {
    if (!recordingActive_) return;
    const std::string line =
        FormatEventLine(event, {options_.saveMsec, options_.decimals}, regional_);
    if (!eventsWriter_.Record(EventsFileName(baseName_, extension_), line, event.when)) {
        CountLost(1);
    }
}

void CsvRecorder::TakeWriterEvents() {
    TakeWriterEvents(writer_);
    TakeWriterEvents(eventsWriter_);
}

void CsvRecorder::TakeWriterEvents(RecordWriter& writer) {
    using Kind = RecordWriter::Event::Kind;
    const bool events = &writer == &eventsWriter_;
    for (const RecordWriter::Event& event : writer.TakeEvents()) {
        bool& failure =
            event.failure == RecordWriter::Failure::Write ? writeFailing_ : pushFailing_;
        switch (event.kind) {
            case Kind::Lost:
                CountLost(event.count);
                break;
            case Kind::Failing:
                SetFailing(failure, true, event.reason);
                break;
            case Kind::Again:
                SetFailing(failure, false, {});
                break;
            // The events file is made anew as quietly as it is written, and is never long.
            case Kind::MadeAnew:
                if (OnFileMadeAnew && !events) OnFileMadeAnew(event.count);
                break;
            case Kind::ManyLines:
                if (OnManyLines && !events) OnManyLines();
                break;
            case Kind::SealFailing:
                if (OnSealFailing) OnSealFailing(event.reason);
                break;
        }
    }
}

void CsvRecorder::FlushTick() {
    TakeWriterEvents();
    if (seal_ && ModuleFacts) seal_->NoteModule(ModuleFacts());
    if (seal_) WatchTheClock();
    if (!writer_.Looking()) writer_.Look();
    if (!eventsWriter_.Looking()) eventsWriter_.Look();
}

bool CsvRecorder::WaitForWriter(std::chrono::milliseconds limit) {
    const bool done =
        writer_.WaitUntilDone(limit, nullptr) && eventsWriter_.WaitUntilDone(limit, nullptr);
    TakeWriterEvents();
    return done;
}

bool CsvRecorder::PushNow(std::chrono::milliseconds limit, const std::function<void()>& waiting) {
    writer_.Look();  // after a look that may still run: it pushes what came since
    eventsWriter_.Look();
    const bool done =
        writer_.WaitUntilDone(limit, waiting) && eventsWriter_.WaitUntilDone(limit, nullptr);
    TakeWriterEvents();
    if (done) return true;
    // The disk did not answer: what is queued or pushed is not known to be on it.
    CountLost(writer_.Unconfirmed() + eventsWriter_.Unconfirmed());
    SetFailing(pushFailing_, true, "the disk did not confirm the records");
    return false;
}

void CsvRecorder::CloseRecordFile() {
    ReleaseRecords(false);  // what was held is no less recorded
    writer_.Close();
    eventsWriter_.Close();
    openFileName_.clear();
}

RecorderCaptions CsvRecorder::SetRecording() {
    if (recordingActive_) {
        return {"Zatrzymaj zapis", false, WriteFailing() ? "Zapis: błąd zapisu" : "Zapis: aktywny"};
    }
    CloseRecordFile();
    writer_.EndRecording();
    eventsWriter_.EndRecording();
    if (seal_) Audit("recording", {{"state", "stopped"}, {"file", fileName_}});
    seal_.reset();
    writeFailing_ = false;
    pushFailing_ = false;
    queueFull_ = false;
    lostInFailure_ = 0;
    return {"Rozpocznij zapis", true, "Zapis: niektywny"};
}

RecorderCaptions CsvRecorder::save_buttonClick() {
    if (!fileName_.empty()) recordingActive_ = !recordingActive_;
    if (recordingActive_) {
        lostRecords_ = 0;
        StartSeal();
    }
    partNumber_ = 0;
    measurementCounter_ = 0;
    partLineCounter_ = 0;
    return SetRecording();
}

void CsvRecorder::StartSeal() {
    if (!sealFiles_) return;
    if (!sealKey_) {
        std::string error;
        sealKey_ = SealKey::LoadOrMake(UserSettingsFolder(), error);
        // Sealed all the same, unsigned: what the files hold can still be checked.
        if (!sealKey_ && OnSealFailing) OnSealFailing("no key to sign with: " + error);
    }
    SealRun run = ModuleFacts ? ModuleFacts() : SealRun{};
    run.program = std::string("Quorvel Analog PC ") + QUORVEL_VERSION_TEXT;
    run.user = UserName();
    run.host = HostName();
    const auto on = [](bool value) { return std::string(value ? "yes" : "no"); };
    std::string columns;
    for (const auto& [name, saved] : kRecorderColumns) {
        if (options_.*saved) columns += (columns.empty() ? "" : ",") + std::string(name);
    }
    run.options = {{"file", fileName_},
                   {"columns", columns},
                   {"decimals", std::to_string(options_.decimals)},
                   {"milliseconds", on(options_.saveMsec)},
                   {"split", options_.cutFile ? std::to_string(splitThreshold_) : "no"},
                   {"clear-counter", on(options_.clearCnt)}};
    seal_ = std::make_shared<RunSeal>(baseName_ + kSealExtension, sealFiles_->Sibling(), sealKey_,
                                      std::move(run), 2);
    writer_.Seal(seal_);
    eventsWriter_.Seal(seal_);
    Audit("recording", {{"state", "started"}, {"file", fileName_}});
    wallAtTick_ = std::chrono::system_clock::now();
    steadyAtTick_ = std::chrono::steady_clock::now();
}

void CsvRecorder::WatchTheClock() {
    // The records carry the system's time: a step of it while recording (set by hand, by a
    // time server far off) shows in the audit log, beside the steady clock's second.
    const auto wall = std::chrono::system_clock::now();
    const auto steady = std::chrono::steady_clock::now();
    const double step = std::chrono::duration<double>(wall - wallAtTick_).count() -
                        std::chrono::duration<double>(steady - steadyAtTick_).count();
    wallAtTick_ = wall;
    steadyAtTick_ = steady;
    if (std::abs(step) <= 2.0) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%+.1f", step);
    Audit("clock", {{"step", seconds}, {"file", fileName_}});
}

void CsvRecorder::file_name_editChange(const std::string& text) {
    fileName_ = text;
    const PartName name = SplitRecordingName(text);
    baseName_ = name.base;
    extension_ = name.extension;
    partNumber_ = 0;
    partLineCounter_ = 0;
}

void CsvRecorder::file_cntChange(int itemIndex) {
    uint32_t threshold = 10;
    for (int i = 0; i < itemIndex && i < 5; ++i) threshold *= 10;
    splitThreshold_ = threshold;
}

}  // namespace quorvel
