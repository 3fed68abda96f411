#pragma once

#include <vector>

#include "recording/recording_reader.h"
#include "trend/trend_store.h"

namespace quorvel {

// A recording's records as the reader hands them over, into the chart's store; the points
// after which the recording stopped are kept by number.
class TrendStoreSink final : public RecordingSink {
  public:
    TrendStoreSink(TrendStore& store, std::vector<size_t>& breaks)
        : store_(store), breaks_(breaks) {}
    // The aggregates come at the end, made on every core.
    void Append(double x, const std::array<float, 4>& values) override { store_.Load(x, values); }
    void AppendRun(const double* x, const std::array<float, 4>* values, size_t count) override {
        store_.Load(x, values, count);
    }
    void Finish(int threads) override { store_.Aggregate(threads); }
    void Break() override { breaks_.push_back(store_.Size() - 1); }
    void Shift(size_t begin, size_t end, double seconds) override {
        store_.ShiftX(begin, end, seconds);
    }

  private:
    TrendStore& store_;
    std::vector<size_t>& breaks_;
};

}  // namespace quorvel
