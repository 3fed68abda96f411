#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quorvel {

// How many values, their mean and the sum of their squared distances from it. The moments
// of two runs merge into those of both (Chan's pairwise form), so that a day of values,
// gathered in parts, loses no precision.
struct Moments {
    uint64_t count = 0;
    double mean = 0;
    double m2 = 0;  // sum of squared distances from the mean

    void Merge(const Moments& other);
    // The sample standard deviation (n - 1); 0 for fewer than two values.
    double StandardDeviation() const;
};

// The moments of the finite values among `count` floats of each of N columns, in two passes
// (the mean, then the distances from it). The columns are summed side by side, so that no
// sum waits for the one before it, each in its own order as if alone.
template <size_t N>
std::array<Moments, N> MomentsOfColumns(const std::array<const float*, N>& columns, size_t count) {
    std::array<Moments, N> moments{};
    std::array<double, N> sums{};
    // Without a branch: what is not finite adds an exact 0, so the sums are as if it were
    // left out.
    for (size_t k = 0; k < count; ++k) {
        for (size_t c = 0; c < N; ++c) {
            const float v = columns[c][k];
            const bool finite = std::isfinite(v);
            sums[c] += finite ? v : 0.0;
            moments[c].count += finite;
        }
    }
    for (size_t c = 0; c < N; ++c) {
        if (moments[c].count > 0) moments[c].mean = sums[c] / static_cast<double>(moments[c].count);
    }
    for (size_t k = 0; k < count; ++k) {
        for (size_t c = 0; c < N; ++c) {
            const float v = columns[c][k];
            const double d = std::isfinite(v) ? v - moments[c].mean : 0.0;
            moments[c].m2 += d * d;
        }
    }
    return moments;
}

inline Moments MomentsOf(const float* values, size_t count) {
    return MomentsOfColumns<1>({values}, count)[0];
}

// The figures of one value column: how many finite values, their extremes, mean and
// spread, and the values that were not numbers. Partial figures of parts of a file merge
// into the whole's.
struct ColumnStats : Moments {
    uint64_t nonFinite = 0;  // "NAN", "INF" and "---"
    double min = 0;
    double max = 0;
    int decimals = 0;  // the most decimals a value of the column was written with

    void Merge(const ColumnStats& other);
    bool Present() const { return count + nonFinite > 0; }
};

// The figures of a run of values gathered as sums, which costs no division a value; the
// sums are taken about the run's first value, so that they stay small.
class ColumnSums {
  public:
    void Add(double value, int valueDecimals) {
        if (count_ == 0) {
            shift_ = value;
            min_ = max_ = value;
        }
        ++count_;
        const double d = value - shift_;
        sum_ += d;
        squares_ += d * d;
        min_ = value < min_ ? value : min_;
        max_ = value > max_ ? value : max_;
        decimals_ = valueDecimals > decimals_ ? valueDecimals : decimals_;
    }
    void AddNotFinite() { ++nonFinite_; }
    ColumnStats Stats() const;

  private:
    uint64_t count_ = 0;
    uint64_t nonFinite_ = 0;
    double shift_ = 0;
    double sum_ = 0;
    double squares_ = 0;
    double min_ = 0;
    double max_ = 0;
    int decimals_ = 0;
};

}  // namespace quorvel
