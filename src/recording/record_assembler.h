#pragma once

// Puts the read blocks of a recording together in file order: the dates' order as the dates
// so far decide it, the records of one second spread across it, a break at every header that
// stood mid-file, the figures of all blocks merged.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/block_parser.h"
#include "recording/recording_reader.h"

namespace quorvel {

class RecordAssembler {
  public:
    RecordAssembler(RecordingSink& sink, RecordingAxis axis, const ReadOptions& options);

    // What the blocks must keep for this sink and these options.
    BlockKeeps Keeps() const { return {keepsValues_, static_cast<bool>(recordLine_)}; }
    // `bytes`: the block's, which stay mapped to the end of the read.
    void Take(const Block& block, std::string_view bytes);
    RecordingSummary Finish();

  private:
    struct DateRun {
        size_t begin;
        uint32_t date;
        DateOrder order;
    };
    // Where the values and lines of a run of records are: in a block, or (`held`) in the
    // assembler's own copy of what a block that is gone left of a second not yet over.
    struct RecordSource {
        const std::array<float, 4>* values = nullptr;  // none when points are not kept
        const uint32_t* lineStarts = nullptr;          // into `bytes`
        std::string_view bytes;
        size_t count = 0;
        bool held = false;  // values and lines at `heldAt` in the held copies
        size_t heldAt = 0;
    };

    uint32_t GlobalDate(const DateFields& date);
    void PutRun(const TimeRun& run, uint32_t date, const RecordSource& source);
    // The records of one second, spread evenly across it in file order.
    void Flush();
    void Break();
    // The records of a second not yet over, copied out of a block that is going.
    void Hold();
    // The records of `source`, its k-th at x(first + k).
    template <typename XOf>
    void Emit(const RecordSource& source, size_t first, XOf x);

    RecordingSink& sink_;
    RecordingAxis axis_;
    DateOrder preferred_;
    bool keepsValues_;
    const std::function<void(std::string_view)>& recordLine_;
    RecordingSummary summary_;
    std::vector<DateFields> dates_;
    uint8_t candidates_ = 0x7;
    DateOrder order_ = DateOrder::YearMonthDay;
    std::vector<DateRun> runs_;
    int64_t runDay_ = 0;  // the day of the last run, in seconds
    std::string line_;
    // The second not yet over: its records' runs.
    int64_t pendingSecond_ = 0;
    size_t pendingCount_ = 0;
    std::vector<RecordSource> pending_;
    std::vector<std::array<float, 4>> heldValues_;
    std::vector<std::string_view> heldLines_;
    std::vector<double> xs_;  // the times of the records handed over at once
    int64_t days_ = 0;
    int lastSeconds_ = 0;
    bool haveLastSeconds_ = false;
};

}  // namespace quorvel
