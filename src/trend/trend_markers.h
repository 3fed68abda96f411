#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "trend/trend_store.h"

namespace quorvel {

// Two markers on a plot, set by clicks: the first click sets A, the second B, a third starts
// again with A. A marker holds the time of the point it was set on, so it stays on that point
// while the view is zoomed or panned, and goes when the point leaves the store.
class TrendMarkers {
  public:
    static constexpr int kLines = TrendStore::kLines;

    // `x`: the time of the point clicked.
    void Click(double x);
    void Clear() { a_.reset(), b_.reset(); }
    bool Empty() const { return !a_; }
    // The markers' points in the store; none for a marker not set or whose point is gone.
    std::optional<size_t> PointA(const TrendStore& store) const { return PointAt(store, a_); }
    std::optional<size_t> PointB(const TrendStore& store) const { return PointAt(store, b_); }

    // What the two markers read: the time from A to B and each line's values at both.
    struct Reading {
        double dt = 0;
        std::array<float, kLines> a{};
        std::array<float, kLines> b{};
        std::array<float, kLines> difference{};  // b - a
    };
    std::optional<Reading> Read(const TrendStore& store) const;

  private:
    static std::optional<size_t> PointAt(const TrendStore& store, std::optional<double> x);

    std::optional<double> a_;
    std::optional<double> b_;
};

}  // namespace quorvel
