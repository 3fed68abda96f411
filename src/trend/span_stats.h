#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "trend/trend_store.h"

namespace quorvel {

// The figures of what a plot shows: a span of time and, for each line, the figures of the
// finite values of its points in the span.
struct SpanStats {
    double from = 0;
    double to = 0;
    size_t begin = 0;  // the points in the span: [begin, end)
    size_t end = 0;
    std::array<TrendStore::LineStats, TrendStore::kLines> lines;

    size_t Points() const { return end - begin; }
};

// The points whose time lies in [from, to]: [first, second).
std::pair<size_t, size_t> PointsOfSpan(const TrendStore& store, double from, double to);

// The figures of the points whose time lies in [from, to]. The cost does not grow with the
// span's points but by one step for every 4096 of them.
SpanStats StatsOfSpan(const TrendStore& store, double from, double to);

}  // namespace quorvel
