#include "recording/block_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "recording/separator_scan.h"

namespace quorvel {
namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

uint64_t Word(const char* p) {
    uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether two short texts are the same: a date or a time is 8 to 16 bytes, compared as its
// first and its last eight.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const size_t n = a.size();
    if (n < 8 || n > 16) return a == b;
    return Word(a.data()) == Word(b.data()) && Word(a.data() + n - 8) == Word(b.data() + n - 8);
}

// The record's seven columns as the recorder writes them: the eight ends of the line are
// seven ";" and an LF, with at most a CR before it. False for any other line, which is then
// read the slow way.
bool SplitAtEnds(const char* line, const char* const (&ends)[8], const char* stop,
                 RecordFields& fields) {
    if (ends[7] == stop || *line == 'D' || *line == '\xEF') return false;
    bool recorders = *ends[7] == '\n';
    for (int k = 0; k < 7; ++k) recorders &= *ends[k] == ';';
    const long tail = ends[7] - ends[6];
    if (!recorders || (tail != 1 && !(tail == 2 && ends[6][1] == '\r'))) return false;
    fields.date = std::string_view(line, static_cast<size_t>(ends[0] - line));
    fields.time = std::string_view(ends[0] + 1, static_cast<size_t>(ends[1] - ends[0] - 1));
    for (int k = 0; k < 4; ++k) {
        fields.values[k] =
            std::string_view(ends[k + 2] + 1, static_cast<size_t>(ends[k + 3] - ends[k + 2] - 1));
    }
    return true;
}

// The record's four values into the block's figures and `values`; false when one of them
// cannot be read, and then nothing is taken. The plain form of all four, the usual line,
// goes without a detour through the general reading.
bool TakeValues(const RecordFields& fields, Block& block, std::array<float, 4>& values) {
    double plain[4];
    int decimals[4];
    char separators[4];
    bool allPlain = true;
    for (int k = 0; k < 4 && allPlain; ++k) {
        const std::string_view text = fields.values[k];
        allPlain = ParsePlainValue(text.data(), text.data() + text.size(), plain[k], decimals[k],
                                   separators[k]);
    }
    if (allPlain) {
        for (int k = 0; k < 4; ++k) {
            block.columns[k].Add(plain[k], decimals[k]);
            if (block.separator == 0) block.separator = separators[k];
            values[k] = static_cast<float>(plain[k]);
        }
        return true;
    }
    std::array<ValueField, 4> read;
    for (size_t k = 0; k < 4; ++k) {
        read[k] = ParseValueField(fields.values[k]);
        if (read[k].kind == ValueField::Kind::Bad) return false;
    }
    for (size_t k = 0; k < 4; ++k) {
        const ValueField& v = read[k];
        if (v.kind == ValueField::Kind::Number) {
            block.columns[k].Add(v.value, v.decimals);
            if (block.separator == 0) block.separator = v.separator;
        } else if (v.kind == ValueField::Kind::NotFinite) {
            block.columns[k].AddNotFinite();
        }
        values[k] = v.kind != ValueField::Kind::Empty ? static_cast<float>(v.value) : kNoValue;
    }
    return true;
}

}  // namespace

uint8_t DateOrdersOf(const DateFields& date) {
    uint8_t fits = 0;
    for (DateOrder order :
         {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
        if (DateFitsOrder(date, order)) fits |= DateOrderBit(order);
    }
    return fits;
}

// The date and the time change once a second or a day, so their texts are compared with the
// line before and parsed only when they differ.
void ParseBlock(std::string_view bytes, bool fileStart, RecordingAxis axis, BlockKeeps keeps,
                Block& block) {
    const size_t expected = bytes.size() / 48;
    if (keeps.values) block.values.reserve(expected);
    if (keeps.lines) block.lines.reserve(expected);
    std::string_view lastDateText, lastTimeText;
    uint16_t lastDate = kNoDate;
    TimeFields lastTime;
    bool haveTime = false;
    bool newRun = true;  // the next record starts a run of its own (after a header)
    uint32_t records = 0;
    RecordFields fields;
    const char* p = bytes.data();
    const char* const stop = p + bytes.size();
    SeparatorScan scan(p, stop);
    while (p < stop) {
        const char* const lineStart = p;
        const char* ends[8];
        for (const char*& end : ends) end = scan.Next();
        if (SplitAtEnds(lineStart, ends, stop, fields)) {
            p = ends[7] + 1;
        } else {
            const bool split = SplitRecordLineAt(p, stop, fields, p);
            scan.From(p);
            const bool firstOfFile = fileStart && lineStart == bytes.data();
            // Records start with a digit, a sign or an empty date; the header with its "D".
            if (!split || *lineStart == 'D' || *lineStart == '\xEF') {
                std::string_view line(lineStart, static_cast<size_t>(p - lineStart));
                if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
                line = StripLineEnd(line);
                if (line.empty()) continue;
                if (IsHeaderLine(line)) {
                    if (!firstOfFile) {
                        block.breaks.push_back(records);
                        newRun = true;
                    }
                    continue;
                }
                if (!split) {
                    ++block.skipped;
                    continue;
                }
            }
        }
        uint16_t date = kNoDate;
        if (axis == RecordingAxis::DateTime) {
            if (!SameText(fields.date, lastDateText) || lastDate == kNoDate) {
                DateFields read;
                if (!ParseDateFields(fields.date, read) || DateOrdersOf(read) == 0) {
                    ++block.skipped;
                    continue;
                }
                const auto known = std::find(block.dates.begin(), block.dates.end(), read);
                if (known == block.dates.end() && block.dates.size() >= kNoDate) {
                    ++block.skipped;
                    continue;
                }
                lastDate = static_cast<uint16_t>(known - block.dates.begin());
                if (known == block.dates.end()) block.dates.push_back(read);
                lastDateText = fields.date;
            }
            date = lastDate;
        }
        TimeRun run{0, -1, date, 1};
        if (axis != RecordingAxis::RecordNumber) {
            if (!SameText(fields.time, lastTimeText) || !haveTime) {
                if (!ParseTimeFields(fields.time, lastTime)) {
                    ++block.skipped;
                    haveTime = false;
                    continue;
                }
                haveTime = true;
                lastTimeText = fields.time;
            }
            run.seconds = lastTime.seconds;
            run.millisecond = static_cast<int16_t>(lastTime.millisecond);
            if (lastTime.millisecond >= 0) block.milliseconds = true;
        }
        std::array<float, 4> values;
        if (!TakeValues(fields, block, values)) {
            ++block.skipped;
            continue;
        }
        TimeRun* const last = block.runs.empty() ? nullptr : &block.runs.back();
        if (!newRun && last->seconds == run.seconds && last->millisecond == run.millisecond &&
            last->date == run.date) {
            ++last->count;
        } else {
            block.runs.push_back(run);
        }
        newRun = false;
        ++records;
        if (keeps.values) block.values.push_back(values);
        if (keeps.lines) block.lines.push_back(static_cast<uint32_t>(lineStart - bytes.data()));
    }
}

}  // namespace quorvel
