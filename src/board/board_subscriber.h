#pragma once

// The lab board's reader of the broker: subscribed to every bench under a prefix, on a thread
// of its own, keeping what it hears in a BenchBoard.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/bench_board.h"
#include "publish/publish_target.h"

struct mosquitto;
struct mosquitto_message;

namespace quorvel {

// Subscribes to PREFIX/+/measurement, +/status, +/info, +/state and +/alarm/# and keeps the
// benches' tiles up to date as messages come: only the last of each, so that no queue grows
// however many benches publish however fast. A broker that is away is tried again every two
// seconds, and said (BrokerProblem) until it is back.
//
// Thread safety: View and BrokerProblem from any thread; the network thread writes under the
// same lock.
class BoardSubscriber {
  public:
    // `target`: the broker and the prefix (its `prefix`); `clock`: the board's wall clock as
    // text, for "since when".
    BoardSubscriber(PublishTarget target, RegionalSettings regional,
                    std::function<std::string()> clock);
    ~BoardSubscriber();
    BoardSubscriber(const BoardSubscriber&) = delete;
    BoardSubscriber& operator=(const BoardSubscriber&) = delete;

    std::vector<BenchTileView> View(double now) const;
    // Empty while subscribed; otherwise why not ("connection refused", "not connected yet").
    std::string BrokerProblem() const;

  private:
    void Run();
    static void OnConnect(mosquitto* client, void* self, int rc);
    static void OnDisconnect(mosquitto* client, void* self, int rc);
    static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message);

    const PublishTarget target_;
    const std::function<std::string()> clock_;
    mutable std::mutex mutex_;
    BenchBoard board_;
    std::string problem_ = "not connected yet";
    std::atomic<bool> stop_{false};
    mosquitto* client_ = nullptr;
    std::thread thread_;
};

}  // namespace quorvel
