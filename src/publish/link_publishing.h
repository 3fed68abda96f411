#pragma once

#include <cstdint>
#include <string>

#include "link/measurement_set.h"
#include "publish/measurement_message.h"
#include "publish/mqtt_publisher.h"

namespace quorvel {

// The measurements of one run of a link, published: each with the time it was read (the
// time its record line carries) and numbered from 0, the numbers going on across reconnects of
// the port and of the broker, so that a subscriber sees any gap.
class LinkPublishing {
  public:
    explicit LinkPublishing(MqttPublisher::Options options) : publisher_(std::move(options)) {}

    void Measured(const MeasurementSet& m) {
        publisher_.PublishMeasurement(MeasurementJson(m, sequence_++));
    }
    MqttPublisher& Publisher() { return publisher_; }
    uint64_t Measurements() const { return sequence_; }

  private:
    MqttPublisher publisher_;
    uint64_t sequence_ = 0;
};

}  // namespace quorvel
