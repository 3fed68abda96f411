#pragma once

// Times taken by hand inside a benchmark, for figures that are ratios of two things measured
// in the same run: the median of several, as the machines are shared.
#include <algorithm>
#include <chrono>
#include <vector>

namespace quorvel {

template <typename Work>
double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

template <typename Work>
double MedianSecondsOf(int runs, Work&& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(SecondsOf(work));
    return Median(std::move(times));
}

}  // namespace quorvel
