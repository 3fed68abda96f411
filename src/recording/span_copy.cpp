/*
 * Copies one span of records from a recording by running the full reader with a sink that counts
 * records and writes their raw lines. The reader calls the record-line hook with each line just
 * before it appends the record, so Line always sees the number of the record about to arrive. The
 * sink's done flag is also the read's cancel flag: once the span is copied or a write fails, the
 * read stops at the next block. A read that ends this way is reported as read, not cancelled.
 */
#include "recording/span_copy.h"

#include <atomic>

namespace quorvel {
namespace {

class SpanCopy final : public RecordingSink {
  public:
    SpanCopy(uint64_t begin, uint64_t end, std::string_view header,
             const std::function<bool(std::string_view)>& write)
        : begin_(begin), end_(end), header_(header), write_(write) {}

    // The record's line comes before the record.
    void Line(std::string_view line) {
        // Example with begin 2 and end 4: the lines for records 0 and 1 are skipped, record 2
        // writes the header and then its line, record 3 writes its line, and the line for record 4
        // is skipped.
        if (records_ < begin_ || records_ >= end_) return;
        if (records_ == begin_) Write(header_);
        Write(line);
        // A last line cut short, without its LF, still ends with a line end in the copy.
        if (line.empty() || line.back() != '\n') Write("\r\n");
        ++copied_;
    }
    void Append(double, const std::array<float, 4>&) override {
        ++records_;
        // Appending record end − 1 raises the flag, so the read stops once the span's last record
        // is in.
        if (records_ >= end_) done_ = true;
    }
    void Break() override {
        // Only between two records of the span; a break before its first record is already covered
        // by the header that record writes.
        if (records_ > begin_ && records_ < end_) Write(header_);
    }
    void Shift(size_t, size_t, double) override {}

    const std::atomic<bool>& Done() const { return done_; }
    uint64_t Copied() const { return copied_; }
    bool Written() const { return written_; }

  private:
    void Write(std::string_view bytes) {
        // After the first failed write, nothing more is written, and the read is stopped.
        if (written_ && !write_(bytes)) {
            written_ = false;
            done_ = true;
        }
    }

    uint64_t begin_;
    uint64_t end_;
    std::string_view header_;
    const std::function<bool(std::string_view)>& write_;
    uint64_t records_ = 0;
    uint64_t copied_ = 0;
    bool written_ = true;
    std::atomic<bool> done_{false};
};

}  // namespace

SpanCopyResult CopyRecordSpan(const std::vector<std::string>& files, uint64_t begin, uint64_t end,
                              std::string_view header,
                              const std::function<bool(std::string_view)>& write,
                              ReadOptions options) {
    SpanCopy copy(begin, end, header, write);
    options.recordLine = [&copy](std::string_view line) { copy.Line(line); };
    options.cancel = &copy.Done();
    SpanCopyResult result;
    result.read = ReadRecording(files, copy, options);
    // Ended by the copy itself, once the span was done or could not be written.
    if (result.read.status == ReadResult::Status::Cancelled) {
        result.read.status = ReadResult::Status::Read;
    }
    result.copied = copy.Copied();
    result.written = copy.Written();
    // A span without records is still a file of the format.
    if (result.copied == 0 && result.written) result.written = write(header);
    return result;
}

}  // namespace quorvel
