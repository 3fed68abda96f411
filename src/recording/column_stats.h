#pragma once

#include <cstdint>

namespace quorvel {

// The figures of one value column: how many finite values, their extremes, mean and
// spread (Welford's running form, so a day of values loses no precision), and the values
// that were not numbers. Partial figures of parts of a file merge into the whole's.
struct ColumnStats {
    uint64_t count = 0;      // finite values
    uint64_t nonFinite = 0;  // "NAN", "INF" and "---"
    double min = 0;
    double max = 0;
    double mean = 0;
    double m2 = 0;     // sum of squared distances from the mean
    int decimals = 0;  // the most decimals a value of the column was written with

    void Add(double value, int valueDecimals) {
        ++count;
        if (count == 1 || value < min) min = value;
        if (count == 1 || value > max) max = value;
        const double delta = value - mean;
        mean += delta / static_cast<double>(count);
        m2 += delta * (value - mean);
        if (valueDecimals > decimals) decimals = valueDecimals;
    }
    void Merge(const ColumnStats& other);
    // The sample standard deviation (n - 1); 0 for fewer than two values.
    double StandardDeviation() const;
    bool Present() const { return count + nonFinite > 0; }
};

}  // namespace quorvel
