#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/block_parser.h"
#include "recording/column_stats.h"
#include "recording/record_line.h"
#include "regional/regional_settings.h"

namespace quorvel {

// Where the records of a recording go, in file order. x is local seconds since 1970 (as the
// chart's LocalSeconds), seconds of the day for a file without dates, and the record's
// number from 0 for a file without times.
class RecordingSink {
  public:
    virtual ~RecordingSink() = default;
    virtual void Append(double x, const std::array<float, 4>& values) = 0;
    // Records in a row at once, as Append each.
    virtual void AppendRun(const double* x, const std::array<float, 4>* values, size_t count) {
        for (size_t k = 0; k < count; ++k) Append(x[k], values[k]);
    }
    // No line joins the last point appended to the next: the recording was stopped there.
    virtual void Break() = 0;
    // The points [begin, end) move by `seconds`: a later date of the file showed that its
    // dates are in the other order (06.05 is the 6th of May after all).
    virtual void Shift(size_t begin, size_t end, double seconds) = 0;
    // False for a sink that takes no points (the figures alone): the records' values are then
    // not kept, and Append is never called.
    virtual bool KeepsPoints() const { return true; }
    // After the last record, whatever ended the read, with the number of threads it read on,
    // which are free again now.
    virtual void Finish(int threads) { (void)threads; }
};

// The figures alone (the summary's): no point is kept.
class FiguresOnlySink final : public RecordingSink {
  public:
    void Append(double, const std::array<float, 4>&) override {}
    void Break() override {}
    void Shift(size_t, size_t, double) override {}
    bool KeepsPoints() const override { return false; }
};

struct RecordingSummary {
    RecordingAxis axis = RecordingAxis::RecordNumber;
    bool milliseconds = false;  // the times carry milliseconds
    uint64_t records = 0;
    uint64_t skipped = 0;  // lines that could not be read
    double firstX = 0;
    double lastX = 0;
    std::array<ColumnStats, 4> columns;
    char decimalSeparator = 0;  // as the file writes its values; 0 when none has decimals
    DateOrder dateOrder = DateOrder::DayMonthYear;  // how its dates were read, in the end
};

struct ReadOptions {
    RegionalSettings regional;  // the user's: their date order decides where the file cannot
    int threads = 0;            // 0: one per core; 1: all on the calling thread
    // What one thread reads at a time: large enough that handing blocks over costs
    // nothing, small enough that every core has work to the end and little is held.
    size_t blockBytes = size_t{4} << 20;
    // Bytes read so far of all; called from the reading thread now and then.
    std::function<void(uint64_t done, uint64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;
    // Called with each record's line as it stands in the file, its line end included, just
    // before the sink gets the record: for copying records out byte for byte.
    std::function<void(std::string_view line)> recordLine;
};

struct ReadResult {
    // FileChanged: the file shrank while it was read (another program truncated it); reading
    // it again reads what it holds now.
    enum class Status {
        Read,
        CannotOpen,
        NotARecording,
        Cancelled,
        FileChanged
    } status = Status::Read;
    std::string file;   // the file the status is about
    std::string error;  // the system's text, for CannotOpen
    RecordingSummary summary;
};

// Reads a recording, one file or its part files in the order given, into `sink`: every form
// the recorder writes (any columns off, a header again wherever it was recorded again, values
// that are not numbers, a last line cut short, CR LF or LF), dates, times and decimals in the
// forms of other regional settings too. A line that cannot be read is skipped and counted.
// Records that share a second (the recorder writes whole seconds) are spread evenly across
// it in file order; with milliseconds the times are exact.
//
// The files are mapped, not copied, and read in blocks by one thread per core; the records
// reach the sink in order on the calling thread, and a sink that keeps no points gets none.
// Cancelling ends the read at the next block with Status::Cancelled; a file that shrinks meanwhile
// ends it with Status::FileChanged.
ReadResult ReadRecording(const std::vector<std::string>& files, RecordingSink& sink,
                         const ReadOptions& options);

}  // namespace quorvel
