#pragma once

// Where each measurement goes once the link has it: the link's own consumers (the recorder,
// the publisher) and those of the front end that owns the link (the window's chart, the
// command line's printing), in one list.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "link/measurement_set.h"

namespace quorvel {

// Consumers get each measurement in the order they were added: the link adds the recorder
// first, so a consumer that ends a run (quorvel-cli record --frames) sees a measurement only
// once its record has been made.
//
// Thread safety: GUI thread only, as the link delivers there.
class MeasurementFanOut {
  public:
    using Consumer = std::function<void(const MeasurementSet&)>;
    using Id = uint64_t;

    Id Add(Consumer consumer);
    // The consumer gets nothing more, from within a delivery too.
    void Remove(Id id);
    // The measurement being delivered goes on to every consumer; none after it goes anywhere.
    void StopAfterThis() { stopping_ = true; }
    void Deliver(const MeasurementSet& m);

  private:
    std::vector<std::pair<Id, Consumer>> consumers_;
    std::vector<std::pair<Id, Consumer>> added_;  // during a delivery
    Id next_ = 1;
    bool delivering_ = false;
    bool stopping_ = false;
    bool stopped_ = false;
};

// A consumer of a scope (a command's run, a window's life): removed when it goes.
class FanOutConsumer {
  public:
    FanOutConsumer(MeasurementFanOut& fanOut, MeasurementFanOut::Consumer consumer)
        : fanOut_(fanOut), id_(fanOut.Add(std::move(consumer))) {}
    ~FanOutConsumer() { fanOut_.Remove(id_); }
    FanOutConsumer(const FanOutConsumer&) = delete;
    FanOutConsumer& operator=(const FanOutConsumer&) = delete;

  private:
    MeasurementFanOut& fanOut_;
    MeasurementFanOut::Id id_;
};

}  // namespace quorvel
