/*
 * Runs a libmosquitto client on its own thread, subscribes to the prefix's bench topics and feeds
 * every message into a BenchBoard. The network thread writes the board and the problem text under
 * mutex_; View and BrokerProblem read them under the same lock from other threads. The thread
 * starts in the constructor. The destructor sets stop_ and joins it, so the client is disconnected
 * and destroyed before the object goes.
 */
#include "board/board_subscriber.h"

#include <mosquitto.h>

#include <chrono>

#include "publish/mqtt_publisher.h"
#include "publish/system_authorities.h"

namespace quorvel {
namespace {

// A broker gone without a word is noticed within this.
constexpr int kBoardKeepAliveSeconds = 10;

double SteadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

BoardSubscriber::BoardSubscriber(PublishTarget target, RegionalSettings regional,
                                 std::function<std::string()> clock)
    : target_(std::move(target)),
      clock_(std::move(clock)),
      board_(std::move(regional), target_.prefix) {
    // A function-local static, so the library is initialised once per process even with several
    // subscribers.
    static const int initialised = mosquitto_lib_init();
    (void)initialised;
    thread_ = std::thread([this] { Run(); });
}

BoardSubscriber::~BoardSubscriber() {
    // join returns once Run sees stop_ after its current sleep, connect or loop call.
    stop_ = true;
    thread_.join();
}

void BoardSubscriber::Run() {
    // Passing this as user data is how the static callbacks find the subscriber again.
    client_ = mosquitto_new(nullptr, true, this);
    if (!client_) {
        std::lock_guard lock(mutex_);
        // On this failure the thread ends at once with only the problem text set; it makes no
        // further attempt.
        problem_ = "cannot make an MQTT client";
        return;
    }
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(client_, &BoardSubscriber::OnConnect);
    mosquitto_disconnect_callback_set(client_, &BoardSubscriber::OnDisconnect);
    mosquitto_message_callback_set(client_, &BoardSubscriber::OnMessage);
    if (!target_.user.empty()) {
        mosquitto_username_pw_set(client_, target_.user.c_str(),
                                  target_.password.empty() ? nullptr : target_.password.c_str());
    }
    if (target_.tls) {
        // Without a CA file the system authorities are looked up; when none are found, both paths
        // go to the library as null.
        const SystemAuthorities authorities = target_.caFile.empty()
                                                  ? FindSystemAuthorities()
                                                  : SystemAuthorities{target_.caFile, {}};
        mosquitto_tls_set(client_, authorities.file.empty() ? nullptr : authorities.file.c_str(),
                          authorities.folder.empty() ? nullptr : authorities.folder.c_str(),
                          nullptr, nullptr, nullptr);
    }
    bool connected = false;
    auto nextAttempt = std::chrono::steady_clock::now();
    while (!stop_) {
        if (!connected) {
            // Short 50 ms sleeps during the 2-second wait keep stop_ noticed quickly.
            if (std::chrono::steady_clock::now() < nextAttempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            const int rc = mosquitto_connect(client_, target_.host.c_str(), target_.port,
                                             kBoardKeepAliveSeconds);
            if (rc != MOSQ_ERR_SUCCESS) {
                std::lock_guard lock(mutex_);
                problem_ = MqttProblem(rc);
                // A failed connect is retried 2 seconds later, and the problem text stays readable
                // meanwhile.
                nextAttempt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                continue;
            }
            connected = true;
        }
        // Waits up to 100 ms on the network; the callbacks run on this thread inside this call.
        const int rc = mosquitto_loop(client_, 100, 1);
        if (rc != MOSQ_ERR_SUCCESS) {
            {
                std::lock_guard lock(mutex_);
                problem_ = MqttProblem(rc);
            }
            // Disconnects before the next attempt, so the reconnect starts from a closed session.
            mosquitto_disconnect(client_);
            connected = false;
            nextAttempt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        }
    }
    mosquitto_disconnect(client_);
    mosquitto_destroy(client_);
    client_ = nullptr;
}

void BoardSubscriber::OnConnect(mosquitto* client, void* self, int rc) {
    auto& board = *static_cast<BoardSubscriber*>(self);
    // A refused connection keeps the broker's reason as the problem and subscribes to nothing.
    if (rc != 0) {
        std::lock_guard lock(board.mutex_);
        board.problem_ = mosquitto_connack_string(rc);
        return;
    }
    const std::string prefix = board.target_.prefix;
    // Subscribes again on every connect. "+" matches exactly one bench level, and "alarm/#"
    // matches every alarm name below it.
    for (const char* what : {"measurement", "status", "info", "state", "alarm/#"}) {
        const std::string topic = prefix + "/+/" + what;
        mosquitto_subscribe(client, nullptr, topic.c_str(), 0);
    }
    std::lock_guard lock(board.mutex_);
    board.problem_.clear();
}

void BoardSubscriber::OnDisconnect(mosquitto*, void* self, int rc) {
    auto& board = *static_cast<BoardSubscriber*>(self);
    std::lock_guard lock(board.mutex_);
    // rc 0 means the client itself asked to disconnect.
    board.problem_ = rc == 0 ? "disconnected" : "the connection was lost";
}

void BoardSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto& board = *static_cast<BoardSubscriber*>(self);
    const std::string_view payload(static_cast<const char*>(message->payload),
                                   static_cast<size_t>(message->payloadlen));
    // Only a bench's status keeps the time: since when it is online or offline.
    const std::string_view topic(message->topic);
    // The clock is read only for status topics, and before the lock is taken.
    const std::string clock =
        board.clock_ && topic.ends_with("/status") ? board.clock_() : std::string();
    std::lock_guard lock(board.mutex_);
    // The retain flag goes through, so a measurement the broker kept shows no values.
    board.board_.Take(message->topic, payload, SteadyNow(), clock, message->retain);
}

std::vector<BenchTileView> BoardSubscriber::View(double now) const {
    std::lock_guard lock(mutex_);
    // The tiles are built and copied under the lock, so the caller holds nothing that points into
    // the board.
    return board_.View(now);
}

std::string BoardSubscriber::BrokerProblem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

}  // namespace quorvel
