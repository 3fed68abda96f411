#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/measurement_set.h"
#include "publish/influx_line.h"
#include "publish/measurement_message.h"
#include "publish/mqtt_publisher.h"

namespace quorvel {

// The measurements of one run of a link, published: each with the time it was read (the
// time its record line carries) and numbered from 0, the numbers going on across reconnects of
// the port and of the broker, so that a subscriber sees any gap. Besides PREFIX/measurement:
//   PREFIX/state   with the discovery, retained, at most once a second of measurement time,
//                  the last measurement (what a home-automation history takes instead of
//                  every one);
//   PREFIX/influx  on request, each measurement (and event) as a point of InfluxDB's line
//                  protocol, for Telegraf's MQTT input with data_format = "influx";
//   Home Assistant's discovery, on request: a retained sensor config for each of the four
//   values, pointing at PREFIX/state, with PREFIX/status for availability.
class LinkPublishing {
  public:
    struct Options {
        MqttPublisher::Options mqtt;
        // Home Assistant's discovery prefix ("homeassistant") while its discovery is on.
        std::optional<std::string> discoveryPrefix;
        // The configs of that prefix taken away (discovery turned off).
        std::optional<std::string> discoveryRemoved;
        bool lineProtocol = false;  // PREFIX/influx
        std::string bench;          // the points' bench tag
    };

    explicit LinkPublishing(Options options);

    void Measured(const MeasurementSet& m);
    // An event of the events file, to PREFIX/event (and PREFIX/influx).
    void Event(const std::string& token, const std::string& name, const LocalDateTime& when,
               std::optional<uint64_t> seq, std::optional<double> value, const std::string& text);
    // What a subscriber needs to read the measurements (PREFIX/info, and the discovery's
    // configs, which carry the names and units): published when it changes.
    void SetInfo(const PublishInfo& info);
    // The last state once more, before a clean end.
    void Finish();

    MqttPublisher& Publisher() { return publisher_; }
    const std::string& Bench() const { return options_.bench; }
    uint64_t Measurements() const { return sequence_; }

  private:
    void PublishDiscovery(const PublishInfo& info);

    MqttPublisher publisher_;
    Options options_;
    uint64_t sequence_ = 0;
    PointClock pointClock_;
    std::optional<MeasurementSet> lastMeasured_;
    std::optional<double> lastState_;  // the measurement time of the last state published
    uint64_t lastStateSeq_ = 0;        // and its number
    std::string lastInfo_;
    InfluxTags tags_;  // the bench's, the port's once the info tells it
};

// Home Assistant's node id of a bench: its topic prefix, its levels joined by "_" and any
// character but letters, digits, "_" and "-" made "_" ("lab/hala 3" is "lab_hala_3").
std::string DiscoveryNode(const std::string& prefix);
// The retained config of one of the four values (0..3: in1, in2, fx1, fx2) of a bench.
std::string DiscoveryConfig(const std::string& prefix, int channel, const PublishInfo& info);

}  // namespace quorvel
