#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "publish/publish_notice.h"
#include "publish/publish_target.h"
#include "publish/system_authorities.h"

struct mosquitto;

namespace quorvel {

// The text of a libmosquitto result, the system's own for a system error.
std::string MqttProblem(int rc);

// Publishes to an MQTT broker (libmosquitto) from a thread of its own, so that the link to
// the module, the display and the recording never wait for the network:
//   PREFIX/measurement  QoS 1, one message per measurement, in order;
//   PREFIX/status       retained: "online" once connected, "offline" at a clean end, and
//                       "offline" as the broker-held last will when the program vanishes;
//   PREFIX/info         retained, JSON: what a subscriber needs to read the measurements.
//
// Nothing is lost without a word. A measurement stays queued until the broker has
// acknowledged it; while the broker cannot be reached (down, refusing the login, an unknown
// host, a wrong certificate) the queue holds them, bounded, and sends them in order when it
// returns, trying again with a back-off and telling why. A full queue drops its oldest,
// counted and told.
//
// Thread safety: every call comes from the owner's thread; the network thread keeps to its
// own state, meeting the owner at the queue and the notices.
class MqttPublisher {
  public:
    struct Options {
        PublishTarget target;
        // At least an hour at the module's top rate of 100 measurements a second.
        size_t queueMessages = 400000;
        std::string clientId;  // a broker sees one client by it; made up when empty
    };

    explicit MqttPublisher(Options options);
    ~MqttPublisher();
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Queues a measurement message; never waits for the network.
    void PublishMeasurement(std::string json);
    // Queues a message to PREFIX/`topic`, QoS 1, in order with the measurements; `retain`
    // for a state the broker keeps for later subscribers.
    void Publish(const std::string& topic, std::string json, bool retain);
    // The same to a topic outside the prefix (another program's, as Home Assistant's
    // discovery); an empty retained message takes a kept one away.
    void PublishWholeTopic(std::string topic, std::string payload, bool retain);
    // The retained info, published on every connection; a change is published at once.
    void SetInfo(std::string json);
    // What happened since the last call, for the user: "connected to ...", "cannot reach
    // ...: reason", "the queue is full: N oldest messages dropped".
    std::vector<PublishNotice> TakeNotices();

    uint64_t Published() const { return published_.load(); }  // acknowledged by the broker
    uint64_t Dropped() const { return dropped_.load(); }
    size_t Queued() const { return queued_.load(); }
    bool Connected() const { return connected_.load(); }

    // A clean end: the queue sent (for at most `limit`), "offline" published, disconnected.
    // What is still queued then is counted as dropped and told. True when nothing was lost.
    bool Finish(std::chrono::milliseconds limit);

  private:
    struct Message {
        std::string payload;
        int mid = 0;  // given by the library once handed over, in this connection
        bool acknowledged = false;
        bool retain = false;
        uint16_t topic = 0;  // in topics_: 0 is the measurements'
    };
    struct Incoming {
        std::string payload;
        std::string topic;  // whole; empty for a measurement
        bool retain = false;
    };

    void Run();
    bool ConnectOnce();
    void Disconnected();
    void SendQueued();
    // That the broker cannot be reached, with the library's result `rc` in words.
    void TellNotReached(int rc);
    // Library callbacks, on the network thread.
    static void OnConnect(mosquitto* client, void* self, int rc);
    static void OnDisconnect(mosquitto* client, void* self, int rc);
    static void OnPublish(mosquitto* client, void* self, int mid);
    static void OnLog(mosquitto* client, void* self, int level, const char* text);

    Options options_;
    PublishNotices notices_{options_.target.Url()};
    std::string statusTopic_;
    std::string infoTopic_;

    // Between the owner and the network thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Incoming> incoming_;
    std::string info_;
    bool infoChanged_ = false;
    bool finishing_ = false;
    std::chrono::steady_clock::time_point finishBy_;

    // The network thread's own.
    mosquitto* client_ = nullptr;
    std::deque<Message> queue_;
    std::vector<std::string> topics_;  // whole topics of the queued messages
    size_t handedOver_ = 0;            // messages at the queue's front given to the library
    bool online_ = false;              // connected and accepted, until the connection is lost
    bool refused_ = false;             // the broker answered the connection with a refusal
    std::string libraryError_;         // the first error the library logged for this client
    std::optional<SystemAuthorities> systemAuthorities_;  // for TLS without a named authority
    std::chrono::milliseconds backOff_{500};
    std::chrono::steady_clock::time_point nextAttempt_{};

    std::atomic<uint64_t> published_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<size_t> queued_{0};
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

}  // namespace quorvel
