#include "recording/record_assembler.h"

#include <algorithm>

namespace quorvel {
namespace {

// The user's own order, where the file's dates fit both.
DateOrder PreferredOrder(const RegionalSettings& regional) {
    for (char c : regional.shortDateFormat) {
        if (c == 'd' || c == 'D') return DateOrder::DayMonthYear;
        if (c == 'm' || c == 'M') return DateOrder::MonthDayYear;
        if (c == 'y' || c == 'Y') return DateOrder::YearMonthDay;
    }
    return DateOrder::DayMonthYear;
}

// A record's line with its line end (none for a file's last line without one).
std::string_view LineOf(std::string_view bytes, size_t begin) {
    const size_t end = bytes.find('\n', begin);
    return bytes.substr(begin, end == std::string_view::npos ? end : end + 1 - begin);
}

}  // namespace

RecordAssembler::RecordAssembler(RecordingSink& sink, RecordingAxis axis,
                                 const ReadOptions& options)
    : sink_(sink),
      axis_(axis),
      preferred_(PreferredOrder(options.regional)),
      keepsValues_(sink.KeepsPoints()),
      recordLine_(options.recordLine) {
    summary_.axis = axis;
}

void RecordAssembler::Take(const Block& block, std::string_view bytes) {
    std::vector<uint32_t> dates;  // the block's dates among the recording's
    for (const DateFields& date : block.dates) dates.push_back(GlobalDate(date));
    size_t record = 0, nextBreak = 0;
    for (const TimeRun& run : block.runs) {
        for (; nextBreak < block.breaks.size() && block.breaks[nextBreak] <= record; ++nextBreak) {
            Break();
        }
        RecordSource source;
        source.count = run.count;
        if (keepsValues_) source.values = block.values.data() + record;
        if (recordLine_) {
            source.lineStarts = block.lines.data() + record;
            source.bytes = bytes;
        }
        PutRun(run, run.date == kNoDate ? 0 : dates[run.date], source);
        record += run.count;
    }
    for (; nextBreak < block.breaks.size(); ++nextBreak) Break();
    Hold();  // the block goes once it is taken
    summary_.skipped += block.skipped;
    for (size_t k = 0; k < 4; ++k) summary_.columns[k].Merge(block.columns[k].Stats());
    if (summary_.decimalSeparator == 0) summary_.decimalSeparator = block.separator;
    summary_.milliseconds = summary_.milliseconds || block.milliseconds;
}

RecordingSummary RecordAssembler::Finish() {
    Flush();
    // Dates read in an order that a later date proved wrong move to their real day.
    const DateOrder final = order_;
    summary_.dateOrder = final;
    for (size_t r = 0; r < runs_.size(); ++r) {
        const DateRun& run = runs_[r];
        if (run.order == final) continue;
        const DateFields& date = dates_[run.date];
        if (!DateFitsOrder(date, final)) continue;
        const double shift =
            86400.0 * static_cast<double>(DaysOfDate(date, final) - DaysOfDate(date, run.order));
        const size_t end = r + 1 < runs_.size() ? runs_[r + 1].begin : summary_.records;
        if (shift == 0 || end == run.begin) continue;
        sink_.Shift(run.begin, end, shift);
        if (run.begin == 0) summary_.firstX += shift;
        if (end == summary_.records) summary_.lastX += shift;
    }
    return summary_;
}

uint32_t RecordAssembler::GlobalDate(const DateFields& date) {
    const auto known = std::find(dates_.begin(), dates_.end(), date);
    if (known != dates_.end()) return static_cast<uint32_t>(known - dates_.begin());
    dates_.push_back(date);
    // Each new date may rule out an order.
    candidates_ &= DateOrdersOf(date);
    if (candidates_ & DateOrderBit(DateOrder::YearMonthDay)) {
        order_ = DateOrder::YearMonthDay;
    } else if ((candidates_ & DateOrderBit(DateOrder::DayMonthYear)) &&
               (candidates_ & DateOrderBit(DateOrder::MonthDayYear))) {
        order_ = preferred_ != DateOrder::YearMonthDay ? preferred_
                 : date.separator == '/'               ? DateOrder::MonthDayYear
                                                       : DateOrder::DayMonthYear;
    } else if (candidates_ & DateOrderBit(DateOrder::DayMonthYear)) {
        order_ = DateOrder::DayMonthYear;
    } else if (candidates_ & DateOrderBit(DateOrder::MonthDayYear)) {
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

void RecordAssembler::PutRun(const TimeRun& run, uint32_t date, const RecordSource& source) {
    if (axis_ == RecordingAxis::RecordNumber) {
        const double first = static_cast<double>(summary_.records);
        Emit(source, 0, [first](size_t k) { return first + static_cast<double>(k); });
        return;
    }
    int64_t second = run.seconds;
    if (axis_ == RecordingAxis::DateTime) {
        if (runs_.empty() || runs_.back().date != date || runs_.back().order != order_) {
            if (!DateFitsOrder(dates_[date], order_)) {
                summary_.skipped += run.count;  // a file whose dates fit no one order
                return;
            }
            runs_.push_back({summary_.records + pendingCount_, date, order_});
            runDay_ = DaysOfDate(dates_[date], order_) * 86400;
        }
        second += runDay_;
    } else {
        // Times alone: past midnight when the clock goes back by more than half a day.
        if (haveLastSeconds_ && run.seconds + 43200 < lastSeconds_) ++days_;
        lastSeconds_ = run.seconds;
        haveLastSeconds_ = true;
        second += days_ * 86400;
    }
    if (run.millisecond >= 0) {
        Flush();
        const double x = static_cast<double>(second) + run.millisecond / 1000.0;
        Emit(source, 0, [x](size_t) { return x; });
        return;
    }
    if (pendingCount_ > 0 && second != pendingSecond_) Flush();
    pendingSecond_ = second;
    pendingCount_ += run.count;
    pending_.push_back(source);
}

void RecordAssembler::Hold() {
    for (RecordSource& source : pending_) {
        if (source.held) continue;
        source.held = true;
        // Both copies, where both are kept, grow together.
        source.heldAt = keepsValues_ ? heldValues_.size() : heldLines_.size();
        if (keepsValues_) {
            heldValues_.insert(heldValues_.end(), source.values, source.values + source.count);
        }
        if (recordLine_) {
            for (size_t k = 0; k < source.count; ++k) {
                heldLines_.push_back(LineOf(source.bytes, source.lineStarts[k]));
            }
        }
    }
}

void RecordAssembler::Flush() {
    const double n = static_cast<double>(pendingCount_);
    const double second = static_cast<double>(pendingSecond_);
    size_t first = 0;
    for (const RecordSource& source : pending_) {
        Emit(source, first, [n, second](size_t k) { return second + static_cast<double>(k) / n; });
        first += source.count;
    }
    pendingCount_ = 0;
    pending_.clear();
    heldValues_.clear();
    heldLines_.clear();
}

void RecordAssembler::Break() {
    Flush();
    if (summary_.records > 0) sink_.Break();
}

template <typename XOf>
void RecordAssembler::Emit(const RecordSource& source, size_t first, XOf x) {
    const size_t count = source.count;
    if (count == 0) return;
    if (summary_.records == 0) summary_.firstX = x(first);
    summary_.lastX = x(first + count - 1);
    summary_.records += count;
    // Figures alone need neither the points nor the lines: a run is counted, not walked.
    if (!keepsValues_ && !recordLine_) return;
    const std::array<float, 4>* values =
        source.held ? heldValues_.data() + source.heldAt : source.values;
    if (!recordLine_) {
        xs_.resize(count);
        for (size_t k = 0; k < count; ++k) xs_[k] = x(first + k);
        sink_.AppendRun(xs_.data(), values, count);
        return;
    }
    for (size_t k = 0; k < count; ++k) {
        // Copied out of the map first: should the file shrink meanwhile, the fault hits
        // this copy, never the middle of what the caller does with the line.
        line_.assign(source.held ? heldLines_[source.heldAt + k]
                                 : LineOf(source.bytes, source.lineStarts[k]));
        recordLine_(line_);
        if (keepsValues_) sink_.Append(x(first + k), values[k]);
    }
}

}  // namespace quorvel
