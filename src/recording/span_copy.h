#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/recording_reader.h"

namespace quorvel {

struct SpanCopyResult {
    ReadResult read;      // how the recording was read (the summary only when read whole)
    uint64_t copied = 0;  // records copied
    bool written = true;  // false when `write` failed
};

// Copies the records [begin, end) of a recording, as the reader numbers them (what a plot of
// it shows as points), into `write`: first `header`, then the records' own lines byte for
// byte. Where the recording stopped between two records of the span, the header stands again,
// as it did in the file; a last line of the file without its line end gets CR LF. The read
// ends as soon as the span is copied.
SpanCopyResult CopyRecordSpan(const std::vector<std::string>& files, uint64_t begin, uint64_t end,
                              std::string_view header,
                              const std::function<bool(std::string_view)>& write,
                              ReadOptions options);

}  // namespace quorvel
