#include "recording/recording_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "recording/mapped_file.h"
#include "recording/record_line.h"

namespace quorvel {
namespace {

constexpr uint16_t kNoDate = 0xFFFF;
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

struct ParsedRecord {
    std::array<float, 4> values;
    int32_t seconds;      // of the day
    int16_t millisecond;  // -1 when the file has none
    uint16_t date;        // into the block's dates; kNoDate without dates
    uint32_t line;        // where its line starts in the block
};

struct Block {
    size_t file = 0;
    size_t begin = 0;
    size_t end = 0;
    // Filled by the thread that reads it.
    std::vector<ParsedRecord> records;
    std::vector<uint32_t> breaks;   // before these records a header stood mid-file
    std::vector<DateFields> dates;  // the block's dates, each once (a day changes rarely)
    uint64_t skipped = 0;
    std::array<ColumnSums, 4> columns;
    char separator = 0;
    bool milliseconds = false;
    bool ready = false;
};

constexpr uint8_t Bit(DateOrder order) {
    return static_cast<uint8_t>(1u << static_cast<int>(order));
}

uint8_t OrdersOf(const DateFields& date) {
    uint8_t fits = 0;
    for (DateOrder order :
         {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
        if (DateFitsOrder(date, order)) fits |= Bit(order);
    }
    return fits;
}

std::string_view StripLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// A recording's first line ends within its first megabyte: a file without a line end there
// (a binary file, an image) is no recording, found without reading it to its end.
constexpr size_t kFirstLineMost = size_t{1} << 20;

std::optional<std::string_view> FirstLine(std::string_view bytes) {
    const size_t end = bytes.substr(0, kFirstLineMost).find('\n');
    if (end == std::string_view::npos && bytes.size() > kFirstLineMost) return std::nullopt;
    return StripLineEnd(bytes.substr(0, end));
}

constexpr size_t kNoFile = std::numeric_limits<size_t>::max();

// Reads the lines of one block. The date and the time change once a second or a day, so
// their texts are compared with the line before and parsed only when they differ.
void ParseBlock(std::string_view bytes, bool fileStart, RecordingAxis axis, Block& block) {
    block.records.reserve(bytes.size() / 48);
    std::string_view lastDateText, lastTimeText;
    uint16_t lastDate = kNoDate;
    TimeFields lastTime;
    bool haveTime = false;
    RecordFields fields;
    const char* p = bytes.data();
    const char* const stop = p + bytes.size();
    while (p < stop) {
        const char* const lineStart = p;
        const bool split = SplitRecordLineAt(p, stop, fields, p);
        const bool firstOfFile = fileStart && lineStart == bytes.data();
        // Records start with a digit, a sign or an empty date; the header with its "D".
        if (!split || *lineStart == 'D' || *lineStart == '\xEF') {
            std::string_view line(lineStart, static_cast<size_t>(p - lineStart));
            if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
            line = StripLineEnd(line);
            if (line.empty()) continue;
            if (IsHeaderLine(line)) {
                if (!firstOfFile) {
                    block.breaks.push_back(static_cast<uint32_t>(block.records.size()));
                }
                continue;
            }
            if (!split) {
                ++block.skipped;
                continue;
            }
        }
        ParsedRecord record{{kNoValue, kNoValue, kNoValue, kNoValue},
                            0,
                            -1,
                            kNoDate,
                            static_cast<uint32_t>(lineStart - bytes.data())};
        if (axis == RecordingAxis::DateTime) {
            if (fields.date != lastDateText || lastDate == kNoDate) {
                DateFields date;
                if (!ParseDateFields(fields.date, date) || OrdersOf(date) == 0) {
                    ++block.skipped;
                    continue;
                }
                const auto known = std::find(block.dates.begin(), block.dates.end(), date);
                if (known == block.dates.end() && block.dates.size() >= kNoDate) {
                    ++block.skipped;
                    continue;
                }
                lastDate = static_cast<uint16_t>(known - block.dates.begin());
                if (known == block.dates.end()) block.dates.push_back(date);
                lastDateText = fields.date;
            }
            record.date = lastDate;
        }
        if (axis != RecordingAxis::RecordNumber) {
            if (fields.time != lastTimeText || !haveTime) {
                if (!ParseTimeFields(fields.time, lastTime)) {
                    ++block.skipped;
                    haveTime = false;
                    continue;
                }
                haveTime = true;
                lastTimeText = fields.time;
            }
            record.seconds = lastTime.seconds;
            record.millisecond = static_cast<int16_t>(lastTime.millisecond);
            if (lastTime.millisecond >= 0) block.milliseconds = true;
        }
        std::array<ValueField, 4> values;
        bool bad = false;
        for (size_t k = 0; k < 4; ++k) {
            values[k] = ParseValueField(fields.values[k]);
            bad = bad || values[k].kind == ValueField::Kind::Bad;
        }
        if (bad) {
            ++block.skipped;
            continue;
        }
        for (size_t k = 0; k < 4; ++k) {
            const ValueField& v = values[k];
            if (v.kind == ValueField::Kind::Number) {
                block.columns[k].Add(v.value, v.decimals);
                if (block.separator == 0) block.separator = v.separator;
            } else if (v.kind == ValueField::Kind::NotFinite) {
                block.columns[k].AddNotFinite();
            }
            if (v.kind != ValueField::Kind::Empty) record.values[k] = static_cast<float>(v.value);
        }
        block.records.push_back(record);
    }
}

// What the records of a recording are drawn against, from its first record.
RecordingAxis AxisOf(const std::vector<std::unique_ptr<MappedFile>>& maps) {
    RecordFields fields;
    for (const auto& map : maps) {
        std::string_view bytes = map->Bytes();
        while (!bytes.empty()) {
            const size_t end = std::min(bytes.find('\n'), bytes.size());
            const std::string_view line = StripLineEnd(bytes.substr(0, end));
            if (!IsHeaderLine(line) && SplitRecordLine(line, fields)) {
                TimeFields time;
                DateFields date;
                if (!ParseTimeFields(fields.time, time)) return RecordingAxis::RecordNumber;
                return ParseDateFields(fields.date, date) && OrdersOf(date) != 0
                           ? RecordingAxis::DateTime
                           : RecordingAxis::TimeOfDay;
            }
            bytes.remove_prefix(std::min(bytes.size(), end + 1));
        }
    }
    return RecordingAxis::RecordNumber;
}

// The user's own order, where the file's dates fit both.
DateOrder PreferredOrder(const RegionalSettings& regional) {
    for (char c : regional.shortDateFormat) {
        if (c == 'd' || c == 'D') return DateOrder::DayMonthYear;
        if (c == 'm' || c == 'M') return DateOrder::MonthDayYear;
        if (c == 'y' || c == 'Y') return DateOrder::YearMonthDay;
    }
    return DateOrder::DayMonthYear;
}

// Hands the read blocks' records to the sink in file order: the dates' order as the dates
// so far decide it, the records of one second spread across it, a break at every header
// that stood mid-file.
class Assembler {
  public:
    Assembler(RecordingSink& sink, RecordingAxis axis, const ReadOptions& options)
        : sink_(sink),
          axis_(axis),
          preferred_(PreferredOrder(options.regional)),
          recordLine_(options.recordLine) {
        summary_.axis = axis;
    }

    // `bytes`: the block's, which stay mapped to the end of the read.
    void Take(const Block& block, std::string_view bytes) {
        std::vector<uint32_t> dates;  // the block's dates among the recording's
        for (const DateFields& date : block.dates) dates.push_back(GlobalDate(date));
        size_t nextBreak = 0;
        for (size_t i = 0; i < block.records.size(); ++i) {
            for (; nextBreak < block.breaks.size() && block.breaks[nextBreak] <= i; ++nextBreak) {
                Break();
            }
            const ParsedRecord& record = block.records[i];
            Put(record, record.date == kNoDate ? 0 : dates[record.date],
                recordLine_ ? LineOf(bytes, record.line) : std::string_view());
        }
        for (; nextBreak < block.breaks.size(); ++nextBreak) Break();
        summary_.skipped += block.skipped;
        for (size_t k = 0; k < 4; ++k) summary_.columns[k].Merge(block.columns[k].Stats());
        if (summary_.decimalSeparator == 0) summary_.decimalSeparator = block.separator;
        summary_.milliseconds = summary_.milliseconds || block.milliseconds;
    }

    RecordingSummary Finish() {
        Flush();
        // Dates read in an order that a later date proved wrong move to their real day.
        const DateOrder final = order_;
        summary_.dateOrder = final;
        for (size_t r = 0; r < runs_.size(); ++r) {
            const Run& run = runs_[r];
            if (run.order == final) continue;
            const DateFields& date = dates_[run.date];
            if (!DateFitsOrder(date, final)) continue;
            const double shift = 86400.0 * static_cast<double>(DaysOfDate(date, final) -
                                                               DaysOfDate(date, run.order));
            const size_t end = r + 1 < runs_.size() ? runs_[r + 1].begin : summary_.records;
            if (shift == 0 || end == run.begin) continue;
            sink_.Shift(run.begin, end, shift);
            if (run.begin == 0) summary_.firstX += shift;
            if (end == summary_.records) summary_.lastX += shift;
        }
        return summary_;
    }

  private:
    struct Run {
        size_t begin;
        uint32_t date;
        DateOrder order;
    };
    struct Pending {
        std::array<float, 4> values;
        std::string_view line;
    };

    // A record's line with its line end (none for a file's last line without one).
    static std::string_view LineOf(std::string_view bytes, size_t begin) {
        const size_t end = bytes.find('\n', begin);
        return bytes.substr(begin, end == std::string_view::npos ? end : end + 1 - begin);
    }

    uint32_t GlobalDate(const DateFields& date) {
        const auto known = std::find(dates_.begin(), dates_.end(), date);
        if (known != dates_.end()) return static_cast<uint32_t>(known - dates_.begin());
        dates_.push_back(date);
        // Each new date may rule out an order.
        candidates_ &= OrdersOf(date);
        if (candidates_ & Bit(DateOrder::YearMonthDay)) {
            order_ = DateOrder::YearMonthDay;
        } else if ((candidates_ & Bit(DateOrder::DayMonthYear)) &&
                   (candidates_ & Bit(DateOrder::MonthDayYear))) {
            order_ = preferred_ != DateOrder::YearMonthDay ? preferred_
                     : date.separator == '/'               ? DateOrder::MonthDayYear
                                                           : DateOrder::DayMonthYear;
        } else if (candidates_ & Bit(DateOrder::DayMonthYear)) {
            order_ = DateOrder::DayMonthYear;
        } else if (candidates_ & Bit(DateOrder::MonthDayYear)) {
            order_ = DateOrder::MonthDayYear;
        } else if (!DateFitsOrder(date, order_)) {
            // Dates of both orders in one file: the first order that fits this one.
            for (DateOrder order :
                 {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
                if (DateFitsOrder(date, order)) order_ = order;
            }
        }
        return static_cast<uint32_t>(dates_.size() - 1);
    }

    void Put(const ParsedRecord& record, uint32_t date, std::string_view line) {
        if (axis_ == RecordingAxis::RecordNumber) {
            Emit(static_cast<double>(summary_.records), record.values, line);
            return;
        }
        int64_t second = record.seconds;
        if (axis_ == RecordingAxis::DateTime) {
            if (runs_.empty() || runs_.back().date != date || runs_.back().order != order_) {
                if (!DateFitsOrder(dates_[date], order_)) {
                    ++summary_.skipped;  // a file whose dates fit no one order
                    return;
                }
                runs_.push_back({summary_.records + pending_.size(), date, order_});
                runDay_ = DaysOfDate(dates_[date], order_) * 86400;
            }
            second += runDay_;
        } else {
            // Times alone: past midnight when the clock goes back by more than half a day.
            if (haveLastSeconds_ && record.seconds + 43200 < lastSeconds_) ++days_;
            lastSeconds_ = record.seconds;
            haveLastSeconds_ = true;
            second += days_ * 86400;
        }
        if (record.millisecond >= 0) {
            Flush();
            Emit(static_cast<double>(second) + record.millisecond / 1000.0, record.values, line);
            return;
        }
        if (!pending_.empty() && second != pendingSecond_) Flush();
        pendingSecond_ = second;
        pending_.push_back({record.values, line});
    }

    // The records of one second, spread evenly across it in file order.
    void Flush() {
        const double n = static_cast<double>(pending_.size());
        for (size_t k = 0; k < pending_.size(); ++k) {
            Emit(static_cast<double>(pendingSecond_) + static_cast<double>(k) / n,
                 pending_[k].values, pending_[k].line);
        }
        pending_.clear();
    }

    void Break() {
        Flush();
        if (summary_.records > 0) sink_.Break();
    }

    void Emit(double x, const std::array<float, 4>& values, std::string_view line) {
        if (recordLine_) {
            // Copied out of the map first: should the file shrink meanwhile, the fault hits
            // this copy, never the middle of what the caller does with the line.
            line_.assign(line);
            recordLine_(line_);
        }
        if (summary_.records == 0) summary_.firstX = x;
        summary_.lastX = x;
        ++summary_.records;
        sink_.Append(x, values);
    }

    RecordingSink& sink_;
    RecordingAxis axis_;
    DateOrder preferred_;
    RecordingSummary summary_;
    std::vector<DateFields> dates_;
    uint8_t candidates_ = 0x7;
    DateOrder order_ = DateOrder::YearMonthDay;
    std::vector<Run> runs_;
    int64_t runDay_ = 0;  // the day of the last run, in seconds
    const std::function<void(std::string_view)>& recordLine_;
    std::string line_;
    std::vector<Pending> pending_;
    int64_t pendingSecond_ = 0;
    int64_t days_ = 0;
    int lastSeconds_ = 0;
    bool haveLastSeconds_ = false;
};

}  // namespace

ReadResult ReadRecording(const std::vector<std::string>& files, RecordingSink& sink,
                         const ReadOptions& options) {
    ReadResult result;
    std::vector<std::unique_ptr<MappedFile>> maps;
    std::vector<Block> blocks;
    uint64_t total = 0;
    RecordFields fields;
    for (size_t f = 0; f < files.size(); ++f) {
        auto map = std::make_unique<MappedFile>();
        if (!map->Open(files[f])) {
            result.status = ReadResult::Status::CannotOpen;
            result.file = files[f];
            result.error = map->Error();
            return result;
        }
        const std::string_view bytes = map->Bytes();
        bool recording = true;
        const bool read = ReadMappedBytes([&] {
            const std::optional<std::string_view> first = FirstLine(bytes);
            if (!bytes.empty() &&
                (!first || (!IsHeaderLine(*first) && !SplitRecordLine(*first, fields)))) {
                recording = false;
                return;
            }
            for (size_t begin = 0; begin < bytes.size();) {
                size_t end =
                    std::min(bytes.size(), begin + std::max<size_t>(1, options.blockBytes));
                if (end < bytes.size()) end = std::min(bytes.size(), bytes.find('\n', end) + 1);
                if (end == 0) end = bytes.size();  // no line end after the block's size
                Block& block = blocks.emplace_back();
                block.file = f;
                block.begin = begin;
                block.end = end;
                begin = end;
            }
        });
        if (!read || !recording) {
            result.status =
                read ? ReadResult::Status::NotARecording : ReadResult::Status::FileChanged;
            result.file = files[f];
            return result;
        }
        total += bytes.size();
        maps.push_back(std::move(map));
    }
    RecordingAxis axis = RecordingAxis::RecordNumber;
    if (!ReadMappedBytes([&] { axis = AxisOf(maps); })) {
        result.status = ReadResult::Status::FileChanged;
        result.file = files.front();
        return result;
    }
    Assembler assembler(sink, axis, options);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t threads =
        std::min<size_t>(blocks.size(), options.threads > 0 ? static_cast<size_t>(options.threads)
                                                            : std::min(cores, 8u));
    // Readers stay at most this many blocks ahead of the sink, so what is held in between
    // stays small whatever the file's size.
    const size_t window = 2 * threads + 2;
    std::mutex mutex;
    std::condition_variable readyChanged, spaceChanged;
    size_t next = 0, taken = 0;
    bool stop = false;
    // The file of the first block whose bytes went from under the map, or none.
    std::atomic<size_t> changed{kNoFile};
    const auto cancelled = [&] {
        return (options.cancel && options.cancel->load()) || changed.load() != kNoFile;
    };
    const auto work = [&] {
        LowerThisThreadPriority();
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(mutex);
                spaceChanged.wait(lock, [&] { return stop || next < taken + window; });
                if (stop || next >= blocks.size()) return;
                index = next++;
            }
            Block& block = blocks[index];
            if (!cancelled()) {
                const std::string_view bytes = maps[block.file]->Bytes();
                if (!ReadMappedBytes([&] {
                        ParseBlock(bytes.substr(block.begin, block.end - block.begin),
                                   block.begin == 0, axis, block);
                    })) {
                    size_t none = kNoFile;
                    changed.compare_exchange_strong(none, block.file);
                }
            }
            std::lock_guard lock(mutex);
            block.ready = true;
            readyChanged.notify_all();
        }
    };
    std::vector<std::thread> readers;
    for (size_t t = 0; t < threads; ++t) readers.emplace_back(work);

    uint64_t done = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        {
            std::unique_lock lock(mutex);
            readyChanged.wait(lock, [&] { return blocks[i].ready; });
        }
        const Block& block = blocks[i];
        if (!cancelled() && !ReadMappedBytes([&] {
                assembler.Take(
                    block, maps[block.file]->Bytes().substr(block.begin, block.end - block.begin));
            })) {
            size_t none = kNoFile;
            changed.compare_exchange_strong(none, block.file);
        }
        if (cancelled()) {
            const size_t file = changed.load();
            result.status =
                file == kNoFile ? ReadResult::Status::Cancelled : ReadResult::Status::FileChanged;
            if (file != kNoFile) result.file = files[file];
            break;
        }
        done += blocks[i].end - blocks[i].begin;
        blocks[i] = Block{};  // its records are in the sink now
        {
            std::lock_guard lock(mutex);
            taken = i + 1;
            spaceChanged.notify_all();
        }
        if (options.progress) options.progress(done, total);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        spaceChanged.notify_all();
    }
    for (std::thread& reader : readers) reader.join();
    if (result.status != ReadResult::Status::Read) return result;
    result.summary = assembler.Finish();
    return result;
}

}  // namespace quorvel
