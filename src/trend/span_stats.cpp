/*
 * Turns a closed time span into a half-open range of point indices by two searches, then asks the
 * store for each line's statistics over that range.
 */
#include "trend/span_stats.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace quorvel {

std::pair<size_t, size_t> PointsOfSpan(const TrendStore& store, double from, double to) {
    const size_t begin = store.LowerBound(from);
    const size_t end =
        store.LowerBound(std::nextafter(to, std::numeric_limits<double>::infinity()));
    // When `to` is before `from`, the range is empty instead of reversed.
    return {begin, std::max(begin, end)};
}

SpanStats StatsOfSpan(const TrendStore& store, double from, double to) {
    SpanStats span;
    span.from = from;
    span.to = to;
    std::tie(span.begin, span.end) = PointsOfSpan(store, from, to);
    for (int line = 0; line < TrendStore::kLines; ++line) {
        span.lines[line] = store.Stats(line, span.begin, span.end);
    }
    return span;
}

}  // namespace quorvel
