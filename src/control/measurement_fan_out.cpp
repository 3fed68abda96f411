#include "control/measurement_fan_out.h"

#include <algorithm>

namespace quorvel {

MeasurementFanOut::Id MeasurementFanOut::Add(Consumer consumer) {
    // Within a delivery the list is being walked: the consumer joins it after, and gets the
    // next measurement.
    (delivering_ ? added_ : consumers_).emplace_back(next_, std::move(consumer));
    return next_++;
}

void MeasurementFanOut::Remove(Id id) {
    const auto matches = [id](const auto& entry) { return entry.first == id; };
    std::erase_if(added_, matches);
    const auto at = std::find_if(consumers_.begin(), consumers_.end(), matches);
    if (at == consumers_.end()) return;
    // Within a delivery the entry is emptied now and erased after it.
    if (delivering_) {
        at->second = nullptr;
    } else {
        consumers_.erase(at);
    }
}

void MeasurementFanOut::Deliver(const MeasurementSet& m) {
    if (stopped_) return;
    delivering_ = true;
    for (auto& [id, consumer] : consumers_) {
        if (consumer) consumer(m);
    }
    delivering_ = false;
    std::erase_if(consumers_, [](const auto& entry) { return !entry.second; });
    for (auto& entry : added_) consumers_.push_back(std::move(entry));
    added_.clear();
    stopped_ = stopping_;
}

}  // namespace quorvel
