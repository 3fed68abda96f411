/*
 * Joins the figures of a column's values (count, extremes, mean, squared spread) as separate
 * blocks produce them: ColumnSums gives a block's Stats, and Merge folds them together.
 */
#include "recording/column_stats.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

void Moments::Merge(const Moments& other) {
    if (other.count == 0) return;
    if (count == 0) {
        *this = other;
        return;
    }
    const double n = static_cast<double>(count);
    const double m = static_cast<double>(other.count);
    const double delta = other.mean - mean;
    mean += delta * m / (n + m);
    // Example: {0,2} (mean 1, m2 2) with {4} (mean 4, m2 0): delta 3, mean 2, m2 2+9·2·1/3 = 8, as
    // for {0,2,4}.
    m2 += other.m2 + delta * delta * n * m / (n + m);
    count += other.count;
}

double Moments::StandardDeviation() const {
    // Fewer than two values have no spread; this avoids dividing by zero.
    if (count < 2) return 0;
    return std::sqrt(m2 / static_cast<double>(count - 1));
}

void ColumnStats::Merge(const ColumnStats& other) {
    nonFinite += other.nonFinite;
    decimals = std::max(decimals, other.decimals);
    // Non-finite counts and decimals merge even when no finite value came.
    if (other.count == 0) return;
    min = count == 0 ? other.min : std::min(min, other.min);
    max = count == 0 ? other.max : std::max(max, other.max);
    Moments::Merge(other);
}

ColumnStats ColumnSums::Stats() const {
    ColumnStats stats;
    stats.count = count_;
    stats.nonFinite = nonFinite_;
    stats.decimals = decimals_;
    if (count_ == 0) return stats;
    const double n = static_cast<double>(count_);
    stats.min = min_;
    stats.max = max_;
    stats.mean = shift_ + sum_ / n;
    // Sums are of values less shift_; rounding can push m2 below zero, hence the clamp.
    stats.m2 = std::max(0.0, squares_ - sum_ * sum_ / n);
    return stats;
}

}  // namespace quorvel
