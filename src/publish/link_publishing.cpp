/*
 * Turns each measurement, event and info change of a link into messages on one MqttPublisher: JSON
 * to PREFIX/measurement and PREFIX/event, optional line-protocol points to PREFIX/influx, a
 * throttled retained PREFIX/state, and Home Assistant discovery configs. Measured gives each
 * measurement one number from sequence_, which its JSON, its point and its state all carry.
 * SetInfo sets the port tag that later points carry. Finish relies on the lastMeasured_ and
 * lastStateSeq_ that Measured keeps.
 */
#include "publish/link_publishing.h"

namespace quorvel {
namespace {

// Channel must be 0..3, as it indexes kChannelKeys unchecked; the topic is
// DISCOVERY/sensor/NODE/KEY/config.
std::string DiscoveryTopic(const std::string& discoveryPrefix, const std::string& prefix,
                           int channel) {
    return discoveryPrefix + "/sensor/" + DiscoveryNode(prefix) + "/" +
           kChannelKeys[static_cast<size_t>(channel)] + "/config";
}

}  // namespace

// publisher_ is built from options.mqtt before options_ is moved from it, and tags_ after options_
// so it can read the bench; this relies on the members' declared order.
LinkPublishing::LinkPublishing(Options options)
    : publisher_(options.mqtt), options_(std::move(options)), tags_{options_.bench, {}} {
    // An empty retained payload clears the broker's retained config on each of the four topics.
    if (options_.discoveryRemoved) {
        for (int channel = 0; channel < 4; ++channel) {
            publisher_.PublishWholeTopic(
                DiscoveryTopic(*options_.discoveryRemoved, options_.mqtt.target.prefix, channel),
                "", true);
        }
    }
}

void LinkPublishing::Measured(const MeasurementSet& m) {
    // The number is taken even when no point is made, so JSON and point numbers stay equal.
    const uint64_t seq = sequence_++;
    publisher_.PublishMeasurement(MeasurementJson(m, seq));
    if (options_.lineProtocol) {
        if (auto line = MeasurementLine(m, seq, tags_, pointClock_.Next(m.Time))) {
            publisher_.Publish("influx", std::move(*line), false);
        }
    }
    if (!options_.discoveryPrefix) return;
    // Kept only while discovery is on, so Finish does nothing without it.
    lastMeasured_ = m;
    const double t = LocalSeconds(m.Time);
    // A state goes out first, then after at least 1.0 s of measurement time, or when time steps
    // back: with the last at 100.0, a measurement at 100.6 is skipped, 101.0 is sent, and 95.0 is
    // sent too, so a clock set back does not stop states.
    if (!lastState_ || t - *lastState_ >= 1.0 || t < *lastState_) {
        publisher_.Publish("state", MeasurementJson(m, seq), true);
        lastState_ = t;
        lastStateSeq_ = seq;
    }
}

void LinkPublishing::Event(const std::string& token, const std::string& name,
                           const LocalDateTime& when, std::optional<uint64_t> seq,
                           std::optional<double> value, const std::string& text) {
    publisher_.Publish("event", EventJson(token, name, when, seq, value, text), false);
    if (options_.lineProtocol) {
        publisher_.Publish(
            "influx", EventLine(token, name, text, value, tags_, UnixNanoseconds(when)), false);
    }
}

void LinkPublishing::SetInfo(const PublishInfo& info) {
    std::string json = InfoJson(info);
    // The whole JSON is compared; InfoJson never gives an empty text, so the first call always
    // publishes.
    if (json == lastInfo_) return;
    lastInfo_ = json;
    // The port tag changes before any later point is built.
    tags_.port = info.port;
    publisher_.SetInfo(std::move(json));
    if (options_.discoveryPrefix) PublishDiscovery(info);
}

void LinkPublishing::PublishDiscovery(const PublishInfo& info) {
    for (int channel = 0; channel < 4; ++channel) {
        publisher_.PublishWholeTopic(
            DiscoveryTopic(*options_.discoveryPrefix, options_.mqtt.target.prefix, channel),
            DiscoveryConfig(options_.mqtt.target.prefix, channel, info), true);
    }
}

void LinkPublishing::Finish() {
    // lastMeasured_ is set only after sequence_ was raised, so sequence_ - 1 cannot wrap; with
    // states at 0 and 10 and the last measurement 14, state 14 is sent once more.
    if (lastMeasured_ && lastStateSeq_ != sequence_ - 1) {
        publisher_.Publish("state", MeasurementJson(*lastMeasured_, sequence_ - 1), true);
    }
}

// Works byte by byte, so a two-byte UTF-8 letter becomes "__" and "a.b/c" becomes "a_b_c".
std::string DiscoveryNode(const std::string& prefix) {
    std::string node = prefix;
    for (char& c : node) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!kept) c = '_';
    }
    return node;
}

std::string DiscoveryConfig(const std::string& prefix, int channel, const PublishInfo& info) {
    const std::string node = DiscoveryNode(prefix);
    const std::string key = kChannelKeys[static_cast<size_t>(channel)];
    // Channel must be 0..3, as it indexes the arrays unchecked.
    const std::string& unit = info.units[static_cast<size_t>(channel)];
    return "{\"name\":" + JsonString(info.names[static_cast<size_t>(channel)]) +
           ",\"unique_id\":" + JsonString("quorvel_" + node + "_" + key) +
           ",\"state_topic\":" + JsonString(prefix + "/state") +
           ",\"value_template\":" + JsonString("{{ value_json." + key + " }}") +
           (unit.empty() ? "" : ",\"unit_of_measurement\":" + JsonString(unit)) +
           ",\"state_class\":\"measurement\"" +
           ",\"availability_topic\":" + JsonString(prefix + "/status") +
           ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\"" +
           ",\"expire_after\":10" + ",\"device\":{\"identifiers\":[" +
           JsonString("quorvel_" + node) + "],\"name\":" + JsonString("Quorvel " + prefix) +
           ",\"manufacturer\":\"Quorvel\",\"model\":\"Analog PC\",\"sw_version\":" +
           JsonString(info.version) + ",\"hw_version\":" + JsonString(info.firmware) + "}}";
}

}  // namespace quorvel
