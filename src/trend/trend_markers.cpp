/*
 * Markers hold times, not indices. Each lookup searches the store for a point at exactly that
 * time, so dropped chunks or new points never leave a marker on the wrong point. Read needs both
 * markers to find their points.
 */
#include "trend/trend_markers.h"

namespace quorvel {

void TrendMarkers::Click(double x) {
    // A second click after A sets B; any other click starts over with A and clears B.
    if (a_ && !b_) {
        b_ = x;
        return;
    }
    a_ = x;
    b_.reset();
}

std::optional<size_t> TrendMarkers::PointAt(const TrendStore& store, std::optional<double> x) {
    if (!x) return std::nullopt;
    const size_t i = store.LowerBound(*x);
    // Only an exact time match counts; a marker whose point has been dropped reads as not set.
    if (i == store.Size() || store.X(i) != *x) return std::nullopt;
    return i;
}

std::optional<TrendMarkers::Reading> TrendMarkers::Read(const TrendStore& store) const {
    const std::optional<size_t> a = PointA(store);
    const std::optional<size_t> b = PointB(store);
    if (!a || !b) return std::nullopt;
    Reading reading;
    reading.dt = store.X(*b) - store.X(*a);
    for (int line = 0; line < kLines; ++line) {
        reading.a[line] = store.Y(line, *a);
        reading.b[line] = store.Y(line, *b);
        reading.difference[line] = reading.b[line] - reading.a[line];
    }
    return reading;
}

}  // namespace quorvel
