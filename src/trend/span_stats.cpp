#include "trend/span_stats.h"

#include <cmath>
#include <limits>

namespace quorvel {

SpanStats StatsOfSpan(const TrendStore& store, double from, double to) {
    SpanStats span;
    span.from = from;
    span.to = to;
    span.begin = store.LowerBound(from);
    span.end = std::max(span.begin,
                        store.LowerBound(std::nextafter(to, std::numeric_limits<double>::infinity())));
    for (int line = 0; line < TrendStore::kLines; ++line) {
        span.lines[line] = store.Stats(line, span.begin, span.end);
    }
    return span;
}

}  // namespace quorvel
