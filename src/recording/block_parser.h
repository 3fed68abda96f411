#pragma once

// One block of a recording's bytes read into what its records are drawn from: their times
// as runs of records that share one, their values where the points are kept, and the
// figures of the block's values. Blocks are read on every core at once; the assembler puts
// them together in file order.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recording/column_stats.h"
#include "recording/record_line.h"

namespace quorvel {

// What the records of a recording are drawn against.
enum class RecordingAxis { DateTime, TimeOfDay, RecordNumber };

constexpr uint16_t kNoDate = 0xFFFF;

// Records in a row of one time (a module writes a hundred a second, each second once).
struct TimeRun {
    int32_t seconds;      // of the day
    int16_t millisecond;  // -1 when the file has none
    uint16_t date;        // into the block's dates; kNoDate without dates
    uint32_t count;
};

// What a block's reading keeps beside the figures.
struct BlockKeeps {
    bool values = true;  // each record's four values, for the points
    bool lines = false;  // where each record's line starts, for copying lines out
};

struct Block {
    size_t file = 0;
    size_t begin = 0;
    size_t end = 0;
    // Filled by the thread that reads it.
    std::vector<TimeRun> runs;
    std::vector<std::array<float, 4>> values;  // by record, when kept
    std::vector<uint32_t> lines;               // by record, when kept: from the block's start
    std::vector<uint32_t> breaks;              // before these records a header stood mid-file
    std::vector<DateFields> dates;  // the block's dates, each once (a day changes rarely)
    uint64_t skipped = 0;
    std::array<ColumnSums, 4> columns;
    char separator = 0;
    bool milliseconds = false;
    bool ready = false;
};

constexpr uint8_t DateOrderBit(DateOrder order) {
    return static_cast<uint8_t>(1u << static_cast<int>(order));
}
// The orders the date is a real day in, as DateOrderBit bits.
uint8_t DateOrdersOf(const DateFields& date);

// Reads the lines of `bytes` (whole lines; the file's first when `fileStart`) into `block`.
void ParseBlock(std::string_view bytes, bool fileStart, RecordingAxis axis, BlockKeeps keeps,
                Block& block);

}  // namespace quorvel
