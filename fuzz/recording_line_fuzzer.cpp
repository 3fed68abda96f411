// Arbitrary lines of a measurement file (split at line ends): every field reader answers
// each one, a value read is of the kind it says, and a date that fits an order is a day.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "recording/record_line.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(text.size(), end + 1));
        if (IsHeaderLine(line)) continue;
        RecordFields fields;
        if (!SplitRecordLine(line, fields)) continue;
        DateFields date;
        if (ParseDateFields(fields.date, date)) {
            for (DateOrder order :
                 {DateOrder::YearMonthDay, DateOrder::DayMonthYear, DateOrder::MonthDayYear}) {
                if (!DateFitsOrder(date, order)) continue;
                const int64_t days = DaysOfDate(date, order);
                if (days < -800000 || days > 3000000) std::abort();
            }
        }
        TimeFields time;
        if (ParseTimeFields(fields.time, time) &&
            (time.seconds < 0 || time.seconds >= 86400 || time.millisecond > 999)) {
            std::abort();
        }
        for (std::string_view value : fields.values) {
            const ValueField v = ParseValueField(value);
            if (v.kind == ValueField::Kind::Number && !std::isfinite(v.value)) std::abort();
            if (v.kind == ValueField::Kind::NotFinite && std::isfinite(v.value)) std::abort();
        }
    }
    return 0;
}
