#include "recording/column_stats.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

void ColumnStats::Merge(const ColumnStats& other) {
    nonFinite += other.nonFinite;
    decimals = std::max(decimals, other.decimals);
    if (other.count == 0) return;
    if (count == 0) {
        const uint64_t keep = nonFinite;
        const int keepDecimals = decimals;
        *this = other;
        nonFinite = keep;
        decimals = keepDecimals;
        return;
    }
    const double n = static_cast<double>(count);
    const double m = static_cast<double>(other.count);
    const double delta = other.mean - mean;
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    mean += delta * m / (n + m);
    m2 += other.m2 + delta * delta * n * m / (n + m);
    count += other.count;
}

double ColumnStats::StandardDeviation() const {
    if (count < 2) return 0;
    return std::sqrt(m2 / static_cast<double>(count - 1));
}

}  // namespace quorvel
