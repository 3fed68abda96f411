#include "record/csv_recorder.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "regional/number_text.h"
#include "regional/text_encoding.h"

namespace quorvel {
namespace {

// A column longer than this cannot be formatted: with eight of them a line still fits the
// 256 bytes a record may take.
constexpr size_t kMaxColumnLength = 30;

bool SameSecond(const LocalDateTime& a, const LocalDateTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
}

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
    ++measurementCounter_;
    ++partLineCounter_;
    if (options_.cutFile && partLineCounter_ >= splitThreshold_) {
        partLineCounter_ = 0;
        if (options_.clearCnt) measurementCounter_ = 0;
        ++partNumber_;
    }
}

uint8_t CsvRecorder::BuildRecordLine(const MeasurementSet& m) {
    lineTime_ = clock_.Now();
    recordLine_.clear();
    uint8_t filled = 0;
    const auto column = [&](bool on, auto&& format) {
        if (on) {
            if (const std::optional<std::string> bytes = ColumnBytes(format())) {
                recordLine_ += *bytes;
                ++filled;
            } else {
                recordLine_ += "---";
            }
        }
        recordLine_ += ';';
    };
    const auto value = [&](float v) {
        return [&, v] { return FormatFixed(v, options_.decimals, regional_); };
    };
    column(options_.saveDate, [&] { return FormatShortDate(lineTime_, regional_); });
    column(options_.saveTime, [&] {
        return options_.saveMsec ? FormatLongTimeWithMilliseconds(lineTime_, regional_)
                                 : FormatLongTime(lineTime_, regional_);
    });
    column(options_.saveCnt, [&] { return std::to_string(measurementCounter_); });
    column(options_.saveAdc1, value(m.Ch1));
    column(options_.saveAdc2, value(m.Ch2));
    column(options_.saveMath1, value(m.Fx1));
    column(options_.saveMath2, value(m.Fx2));
    recordLine_ += "\r\n";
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
        held_.push_back({fileName, std::string(line)});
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
    if (newRun && recordStream_->IsOpen()) headerPending_ = true;
    std::vector<HeldRecord> held = std::move(held_);
    held_.clear();
    for (const HeldRecord& record : held) WriteRecord(record.fileName, record.line);
}

void CsvRecorder::WriteRecord(const std::string& fileName, std::string_view line) {
    if (openFileName_ != fileName) {
        CloseRecordFile();
        OpenRecordFile(fileName);
    } else if (openFailed_ && !SameSecond(failedOpenAt_, lineTime_)) {
        // The folder may exist by now, or the other program may have let go of the file.
        OpenRecordFile(fileName);
    }
    if (!recordStream_->IsOpen()) {
        RecordLost(recordStream_->LastError());
        return;
    }
    std::string withHeader;
    if (headerPending_) {
        // A file opened while the disk was full gets its header before its first record.
        withHeader.reserve(kCsvHeader.size() + line.size());
        withHeader.append(kCsvHeader).append(line);
        line = withHeader;
    }
    if (!recordStream_->Write(line.data(), line.size())) {
        RecordLost(recordStream_->LastError());
        return;
    }
    headerPending_ = false;
    unsynced_ = true;
    ++writtenSincePush_;
    // One buffer for the second's records, its room kept across ticks: the receive path
    // allocates nothing per record. A tick with no look at the file keeps no more than this.
    constexpr size_t kMostKept = size_t{8} << 20;
    if (sinceCheck_.size() < kMostKept) sinceCheck_.append(line);
    RecordWritten();
}

void CsvRecorder::OpenRecordFile(const std::string& fileName) {
    openFileName_ = fileName;
    openFailed_ = !recordStream_->Open(fileName);
    if (openFailed_) failedOpenAt_ = lineTime_;
    headerPending_ = !openFailed_;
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

void CsvRecorder::RecordLost(const std::string& reason) {
    ++lostRecords_;
    ++lostInFailure_;
    if (!writeFailing_) SetFailing(writeFailing_, true, reason);
}

void CsvRecorder::RecordWritten() {
    if (writeFailing_) SetFailing(writeFailing_, false, {});
}

void CsvRecorder::PushEnded(const DiskSync::Outcome& outcome) {
    const uint64_t records = inPush_;
    inPush_ = 0;
    if (outcome.pushed) {
        if (pushFailing_) SetFailing(pushFailing_, false, {});
        return;
    }
    // What the system kept of them after a failed push is not known: none of them is.
    lostRecords_ += records;
    lostInFailure_ += records;
    SetFailing(pushFailing_, true, outcome.error);
}

void CsvRecorder::MakeDeletedFileAnew() {
    const std::string name = openFileName_;
    const std::string lines = std::move(sinceCheck_);
    sinceCheck_.clear();
    CloseRecordFile();
    uint64_t rewritten = 0;
    for (size_t start = 0; start < lines.size(); ++rewritten) {
        const size_t end = std::min(lines.find('\n', start), lines.size() - 1) + 1;
        WriteRecord(name, std::string_view(lines).substr(start, end - start));
        start = end;
    }
    if (OnFileMadeAnew) OnFileMadeAnew(rewritten);
}

void CsvRecorder::FlushTick() {
    if (std::optional<DiskSync::Outcome> outcome = diskSync_.TakeOutcome()) PushEnded(*outcome);
    if (recordStream_->IsOpen() && !recordStream_->NamedBy(openFileName_)) {
        MakeDeletedFileAnew();
    } else {
        sinceCheck_.clear();
    }
    if (!unsynced_ || diskSync_.Busy()) return;
    if (DiskPush job = recordStream_->SyncJob()) {
        diskSync_.Post(std::move(job));
        inPush_ = writtenSincePush_;
        writtenSincePush_ = 0;
    }
    unsynced_ = false;
}

bool CsvRecorder::PushNow(std::chrono::milliseconds limit, const std::function<void()>& waiting) {
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    const auto waitForThePush = [&] {
        while (diskSync_.Busy()) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited > limit) return false;
            if (!told && waited > std::chrono::seconds(1) && waiting) {
                told = true;
                waiting();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    };
    if (waitForThePush()) {
        FlushTick();
        if (waitForThePush()) {
            FlushTick();  // takes the outcome
            return true;
        }
    }
    // The disk did not answer: what the pushes hold is not known to be on it.
    const uint64_t unconfirmed = inPush_ + writtenSincePush_;
    lostRecords_ += unconfirmed;
    lostInFailure_ += unconfirmed;
    inPush_ = writtenSincePush_ = 0;
    SetFailing(pushFailing_, true, "the disk did not confirm the records");
    return false;
}

void CsvRecorder::CloseRecordFile() {
    ReleaseRecords(false);  // what was held is no less recorded
    recordStream_->Close();
    sinceCheck_.clear();
    unsynced_ = false;
    writtenSincePush_ = 0;  // closed without a push: as a file has always been closed
    openFailed_ = false;
    openFileName_.clear();
}

RecorderCaptions CsvRecorder::SetRecording() {
    if (recordingActive_) {
        return {"Zatrzymaj zapis", false, WriteFailing() ? "Zapis: błąd zapisu" : "Zapis: aktywny"};
    }
    CloseRecordFile();
    writeFailing_ = false;
    pushFailing_ = false;
    lostInFailure_ = 0;
    return {"Rozpocznij zapis", true, "Zapis: niektywny"};
}

RecorderCaptions CsvRecorder::save_buttonClick() {
    if (!fileName_.empty()) recordingActive_ = !recordingActive_;
    if (recordingActive_) lostRecords_ = 0;
    partNumber_ = 0;
    measurementCounter_ = 0;
    partLineCounter_ = 0;
    return SetRecording();
}

void CsvRecorder::file_name_editChange(const std::string& text) {
    fileName_ = text;
    // The part number goes before the last four characters (".csv"), but never into the
    // folders: a file name shorter than that takes it in front.
    size_t split = SplitBeforeLastUtf16Units(text, 4);
    const size_t folders = text.find_last_of("/\\");
    if (folders != std::string::npos) split = std::max(split, folders + 1);
    baseName_ = text.substr(0, split);
    extension_ = text.substr(split);
    partNumber_ = 0;
    partLineCounter_ = 0;
}

void CsvRecorder::file_cntChange(int itemIndex) {
    uint32_t threshold = 10;
    for (int i = 0; i < itemIndex && i < 5; ++i) threshold *= 10;
    splitThreshold_ = threshold;
}

}  // namespace quorvel
