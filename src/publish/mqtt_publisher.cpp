/*
 * Publishes messages to an MQTT broker through libmosquitto from a thread of its own. The owner's
 * calls append to incoming_ under mutex_ and wake Run, which moves them into queue_, connects when
 * due, hands up to kInFlight of them to the library at QoS 1 and drives its loop. The callbacks
 * run inside mosquitto_loop on that thread; they set connected_, online_ and refused_, and pop
 * acknowledged messages off the front so queue_ stays in order. A lost connection destroys the
 * client and resets handedOver_, so whatever was not acknowledged is sent again after a doubling
 * back-off. Finish sets a deadline and joins; what is left is counted as dropped.
 */
#include "publish/mqtt_publisher.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include "platform/utf16_win.h"
#endif

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 30;
// Handed to the library, not yet acknowledged: a round trip of 2 s at the module's top rate
// of 100 a second (a VPN, a broker in another building) still keeps up.
constexpr size_t kInFlight = 200;
// The back-off doubles up to this, and a client that cannot be made waits this long.
constexpr auto kLongestBackOff = std::chrono::seconds(10);

// A random id when none is given, so two instances with no id do not take each other's session.
std::string MadeUpClientId() {
    std::random_device random;
    char id[32];
    std::snprintf(id, sizeof id, "quorvel-%08x", random());
    return id;
}

// libmosquitto takes a null pointer for "not set".
const char* NullIfEmpty(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

std::string MqttProblem(int rc) {
    // MOSQ_ERR_ERRNO means the cause is in errno.
    if (rc == MOSQ_ERR_ERRNO) {
#ifdef _WIN32
        // On Windows libmosquitto leaves a Winsock error (from 10000 on) in errno, which
        // strerror does not know.
        if (errno >= 10000) return SystemErrorText(static_cast<unsigned long>(errno));
#endif
        return std::strerror(errno);
    }
    return mosquitto_strerror(rc);
}

MqttPublisher::MqttPublisher(Options options) : options_(std::move(options)) {
    // A function-local static, so the library is set up once per process even with many
    // publishers.
    static const int initialised = mosquitto_lib_init();
    (void)initialised;
    if (options_.clientId.empty()) options_.clientId = MadeUpClientId();
    // The measurement topic is the first entry of topics_, the table whose index each Message
    // keeps.
    topics_.push_back(options_.target.prefix + "/measurement");
    statusTopic_ = options_.target.prefix + "/status";
    infoTopic_ = options_.target.prefix + "/info";
    // Started last, once every topic Run reads has been set.
    thread_ = std::thread([this] { Run(); });
}

MqttPublisher::~MqttPublisher() {
    // A zero limit lets Run make one more pass, then count what is left as dropped.
    if (thread_.joinable()) Finish(std::chrono::milliseconds(0));
}

void MqttPublisher::PublishMeasurement(std::string json) {
    {
        std::lock_guard lock(mutex_);
        // An empty topic means the measurement topic.
        incoming_.push_back({std::move(json), {}, false});
    }
    wake_.notify_one();
}

void MqttPublisher::Publish(const std::string& topic, std::string json, bool retain) {
    PublishWholeTopic(options_.target.prefix + "/" + topic, std::move(json), retain);
}

void MqttPublisher::PublishWholeTopic(std::string topic, std::string payload, bool retain) {
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back({std::move(payload), std::move(topic), retain});
    }
    wake_.notify_one();
}

void MqttPublisher::SetInfo(std::string json) {
    {
        std::lock_guard lock(mutex_);
        // An unchanged info is not sent again; infoChanged_ tells Run to publish it.
        if (json == info_) return;
        info_ = std::move(json);
        infoChanged_ = true;
    }
    wake_.notify_one();
}

std::vector<PublishNotice> MqttPublisher::TakeNotices() {
    return notices_.Take();
}

bool MqttPublisher::Finish(std::chrono::milliseconds limit) {
    // A second call only reports the result.
    if (!thread_.joinable()) return dropped_.load() == 0;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        finishBy_ = Clock::now() + limit;
    }
    wake_.notify_one();
    thread_.join();
    return dropped_.load() == 0;
}

// ---- The network thread ------------------------------------------------------------------

void MqttPublisher::Run() {
    // One queue-full notice per episode; reset when the queue falls below half.
    bool droppingTold = false;
    for (;;) {
        std::vector<Incoming> incoming;
        std::string info;
        bool infoChanged = false, finishing = false;
        Clock::time_point finishBy;
        {
            std::unique_lock lock(mutex_);
            // Waits only without a client; with one, mosquitto_loop below blocks up to 20 ms
            // instead.
            if (!client_ && incoming_.empty() && !finishing_ && !infoChanged_) {
                wake_.wait_until(
                    lock, std::max(nextAttempt_, Clock::now() + std::chrono::milliseconds(20)));
            }
            // Taking the whole batch keeps the lock short.
            incoming.swap(incoming_);
            info = info_;
            infoChanged = std::exchange(infoChanged_, false);
            finishing = finishing_;
            finishBy = finishBy_;
        }
        for (Incoming& message : incoming) {
            // Drops the oldest message not yet handed to the library: with a limit of 1000 and 200
            // handed over, element 200 goes. When every queued message has been handed over, none
            // is dropped.
            if (queue_.size() >= options_.queueMessages && handedOver_ < queue_.size()) {
                queue_.erase(queue_.begin() + static_cast<ptrdiff_t>(handedOver_));
                ++dropped_;
                if (!droppingTold) {
                    notices_.Tell({PublishNotice::Kind::QueueFull,
                                   "the queue of " + std::to_string(options_.queueMessages) +
                                       " messages is full: the oldest are dropped",
                                   options_.queueMessages});
                    droppingTold = true;
                }
            }
            Message queued{std::move(message.payload)};
            queued.retain = message.retain;
            if (!message.topic.empty()) {
                const std::string& topic = message.topic;
                auto at = std::find(topics_.begin(), topics_.end(), topic);
                // Each distinct topic is stored once and the message keeps its index.
                if (at == topics_.end()) at = topics_.insert(topics_.end(), topic);
                queued.topic = static_cast<uint16_t>(at - topics_.begin());
            }
            queue_.push_back(std::move(queued));
            queued_ = queue_.size();
        }
        // Connects only when the back-off is over and a finishing deadline has not passed.
        if (!client_ && Clock::now() >= nextAttempt_ && !(finishing && Clock::now() >= finishBy)) {
            ConnectOnce();
        }
        // A change made while offline is sent by OnConnect, which publishes the current info.
        if (client_ && connected_ && infoChanged && !info.empty()) {
            mosquitto_publish(client_, nullptr, infoTopic_.c_str(), static_cast<int>(info.size()),
                              info.data(), 1, true);
        }
        if (client_) {
            SendQueued();
            const int rc = mosquitto_loop(client_, 20, 1);
            // Failing before the broker accepted (a TLS handshake that fails, a broker that
            // does not answer) is said like a failed connect.
            if (rc != MOSQ_ERR_SUCCESS && !online_ && !refused_) {
                TellNotReached(rc);
            }
            // Refusal, a failed loop, or a disconnect callback after being online all end this
            // client.
            if (rc != MOSQ_ERR_SUCCESS || refused_ || (!connected_ && online_)) Disconnected();
        }
        if (queue_.size() < options_.queueMessages / 2) droppingTold = false;
        // The queue empties only through acknowledgements, so finishing waits for the broker or
        // the deadline.
        if (finishing && ((queue_.empty() && incoming.empty()) || Clock::now() >= finishBy)) break;
    }
    // The clean end: "offline", acknowledged if the broker is there, then goodbye.
    if (client_ && connected_) {
        int mid = 0;
        // The broker does not send the will after a clean disconnect, so "offline" is published
        // here.
        mosquitto_publish(client_, &mid, statusTopic_.c_str(), 7, "offline", 1, true);
        const auto limit = Clock::now() + std::chrono::seconds(1);
        // At most a second to flush it.
        while (Clock::now() < limit && mosquitto_want_write(client_)) {
            mosquitto_loop(client_, 20, 1);
        }
        mosquitto_disconnect(client_);
        mosquitto_loop(client_, 20, 1);
    }
    if (client_) mosquitto_destroy(client_);
    client_ = nullptr;
    connected_ = false;
    if (!queue_.empty()) {
        // Whatever the broker never acknowledged counts as dropped.
        dropped_ += queue_.size();
        notices_.Tell({PublishNotice::Kind::Undelivered,
                       std::to_string(queue_.size()) + " messages could not be published",
                       queue_.size()});
        queue_.clear();
    }
    queued_ = 0;
}

bool MqttPublisher::ConnectOnce() {
    const PublishTarget& t = options_.target;
    // A clean session, with this object handed to every callback.
    client_ = mosquitto_new(options_.clientId.c_str(), true, this);
    if (!client_) {
        notices_.Tell({PublishNotice::Kind::NoClient,
                       "cannot make an MQTT client: " + std::string(std::strerror(errno))});
        nextAttempt_ = Clock::now() + kLongestBackOff;
        return false;
    }
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // The library's own limit (20 by default) would hold back our window over a slow link.
    mosquitto_int_option(client_, MOSQ_OPT_SEND_MAXIMUM, static_cast<int>(kInFlight));
    mosquitto_connect_callback_set(client_, &MqttPublisher::OnConnect);
    mosquitto_disconnect_callback_set(client_, &MqttPublisher::OnDisconnect);
    mosquitto_publish_callback_set(client_, &MqttPublisher::OnPublish);
    mosquitto_log_callback_set(client_, &MqttPublisher::OnLog);
    // Cleared per attempt, so OnLog keeps this attempt's first error.
    libraryError_.clear();
    if (!t.user.empty()) {
        mosquitto_username_pw_set(client_, t.user.c_str(),
                                  t.password.empty() ? nullptr : t.password.c_str());
    }
    // The broker publishes "offline", retained, if the connection ends without a clean disconnect.
    int rc = mosquitto_will_set(client_, statusTopic_.c_str(), 7, "offline", 1, true);
    if (rc == MOSQ_ERR_SUCCESS && t.tls) {
        // The system's are found once (on Windows that writes its store out to a file),
        // not at every attempt to reconnect.
        if (t.caFile.empty() && !systemAuthorities_) systemAuthorities_ = FindSystemAuthorities();
        const SystemAuthorities authorities =
            t.caFile.empty() ? *systemAuthorities_ : SystemAuthorities{t.caFile, {}};
        rc = mosquitto_tls_set(client_, NullIfEmpty(authorities.file),
                               NullIfEmpty(authorities.folder), nullptr, nullptr, nullptr);
        // The one argument that can be wrong: a file it could not open.
        if (rc == MOSQ_ERR_INVAL) libraryError_ = "cannot read " + authorities.file;
    }
    // Connects only if the will and TLS were set.
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_connect(client_, t.host.c_str(), t.port, kKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) return true;
    TellNotReached(rc);
    // A failed attempt goes through Disconnected too, so the back-off applies.
    Disconnected();
    return false;
}

void MqttPublisher::TellNotReached(int rc) {
    // errno is read before other calls can change it.
    const int systemError = rc == MOSQ_ERR_ERRNO ? errno : 0;
    std::string reason = MqttProblem(rc);
    // The library's result says only that TLS failed or that an argument was wrong; what
    // failed (a certificate that does not verify, an authority file that cannot be read) it
    // has logged, or its call told.
    if (!libraryError_.empty()) {
        // The period is dropped so the library's detail can follow.
        if (reason.ends_with('.')) reason.pop_back();
        reason += ": " + libraryError_;
    }
    PublishNotice notice{PublishNotice::Kind::NotReached,
                         "cannot reach " + options_.target.Url() + ": " + reason};
    notice.reason = reason;
    notice.systemError = systemError;
    notice.tls = rc == MOSQ_ERR_TLS || !libraryError_.empty();
    notices_.TellProblem(std::move(notice));
}

void MqttPublisher::Disconnected() {
    // A connection that was never up is not told as lost; TellNotReached has told it.
    if (online_) {
        notices_.Tell({PublishNotice::Kind::ConnectionLost,
                       "the connection to " + options_.target.Url() + " was lost; " +
                           std::to_string(queue_.size()) + " messages wait",
                       queue_.size()});
    }
    online_ = false;
    refused_ = false;
    connected_ = false;
    // The library's copies go with it: what it had not had acknowledged is sent anew from
    // the queue on the next connection, in order.
    if (client_) mosquitto_destroy(client_);
    client_ = nullptr;
    // Old message ids mean nothing to a new client; every message is handed over again from the
    // front.
    for (Message& m : queue_) m.mid = 0;
    handedOver_ = 0;
    // Waits 500 ms, then 1, 2, 4 and 8 s, then 10 s each time, until OnConnect resets it.
    nextAttempt_ = Clock::now() + backOff_;
    backOff_ = std::min<std::chrono::milliseconds>(backOff_ * 2, kLongestBackOff);
}

void MqttPublisher::SendQueued() {
    if (!connected_) return;
    // The window counts from the front, and the front moves as messages are acknowledged.
    while (handedOver_ < queue_.size() && handedOver_ < kInFlight) {
        Message& m = queue_[handedOver_];
        const int rc =
            mosquitto_publish(client_, &m.mid, topics_[m.topic].c_str(),
                              static_cast<int>(m.payload.size()), m.payload.data(), 1, m.retain);
        // A failed hand-over stops here and is tried again on the next pass.
        if (rc != MOSQ_ERR_SUCCESS) break;
        ++handedOver_;
    }
}

void MqttPublisher::OnLog(mosquitto*, void* self, int level, const char* text) {
    auto& p = *static_cast<MqttPublisher*>(self);
    // Only the first error of an attempt is kept.
    if (level != MOSQ_LOG_ERR || !p.libraryError_.empty()) return;
    // "Error: Unable to load CA certificates, check cafile ..." or
    // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed".
    std::string_view error = text;
    // Keeps the text after the last "::", as in "certificate verify failed", or the text after
    // "Error: ".
    if (const size_t routine = error.rfind("::"); routine != std::string_view::npos) {
        error.remove_prefix(routine + 2);
    } else if (error.starts_with("Error: ")) {
        error.remove_prefix(7);
    }
    p.libraryError_ = error;
}

void MqttPublisher::OnConnect(mosquitto* client, void* self, int rc) {
    auto& p = *static_cast<MqttPublisher*>(self);
    if (rc != 0) {
        // 4: a bad user name or password; 5: not authorised.
        const bool login = rc == 4 || rc == 5;
        PublishNotice refusal{
            login ? PublishNotice::Kind::LoginRefused : PublishNotice::Kind::Refused,
            "the broker at " + p.options_.target.Url() +
                " refused the connection: " + mosquitto_connack_string(rc)};
        refusal.reason = mosquitto_connack_string(rc);
        p.notices_.TellProblem(std::move(refusal));
        // Run sees refused_ and calls Disconnected.
        p.refused_ = true;  // tried again after the back-off
        return;
    }
    p.connected_ = true;
    p.online_ = true;
    p.notices_.Answered();
    // A successful connection starts the back-off over.
    p.backOff_ = std::chrono::milliseconds(500);
    p.notices_.Tell({PublishNotice::Kind::Connected, "connected to " + p.options_.target.Url()});
    // Retained "online" replaces the retained "offline" that the will or a clean end left.
    mosquitto_publish(client, nullptr, p.statusTopic_.c_str(), 6, "online", 1, true);
    std::string info;
    {
        // info_ is read under the lock because the owner's SetInfo writes it.
        std::lock_guard lock(p.mutex_);
        info = p.info_;
    }
    if (!info.empty()) {
        mosquitto_publish(client, nullptr, p.infoTopic_.c_str(), static_cast<int>(info.size()),
                          info.data(), 1, true);
    }
}

void MqttPublisher::OnDisconnect(mosquitto*, void* self, int) {
    // Only the flag is set here; Run destroys the client outside the library's loop.
    static_cast<MqttPublisher*>(self)->connected_ = false;
}

void MqttPublisher::OnPublish(mosquitto*, void* self, int mid) {
    auto& p = *static_cast<MqttPublisher*>(self);
    // Only the handed-over messages can carry this id.
    for (size_t i = 0; i < p.handedOver_; ++i) {
        if (p.queue_[i].mid == mid) {
            p.queue_[i].acknowledged = true;
            break;
        }
    }
    // Only the acknowledged messages at the front are removed, so the order holds and handedOver_
    // keeps counting from the front.
    while (!p.queue_.empty() && p.queue_.front().acknowledged) {
        p.queue_.pop_front();
        --p.handedOver_;
        ++p.published_;
    }
    p.queued_ = p.queue_.size();
}

}  // namespace quorvel
