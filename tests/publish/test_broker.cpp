#include "test_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace quorvel {
namespace {

bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A TCP socket bound to a free port of the loopback interface, and that port.
int BoundToAFreePort(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

int TestBroker::FreePort() {
    int port = 0;
    close(BoundToAFreePort(port));
    return port;
}

TestBroker::TestBroker(std::vector<std::string> configuration) {
    std::random_device seed;
    folder_ = std::filesystem::temp_directory_path() / ("quorvel-broker-" + std::to_string(seed()));
    std::filesystem::create_directories(folder_);
    port_ = FreePort();
    std::ofstream conf(folder_ / "mosquitto.conf");
    // Run as root (as CI runs the tests), the broker would turn into the user "mosquitto",
    // who may not write the test's folder nor read its keys.
    if (geteuid() == 0) conf << "user root\n";
    conf << "per_listener_settings false\n"
         << "persistence true\npersistence_location " << folder_.string() << "/\n"
         << "log_dest file " << (folder_ / "broker.log").string() << "\n"
         << "listener " << port_
         << " 127.0.0.1\n"
         // The test's subscriber is never where messages are lost: by default the broker
         // keeps at most 1000 for a client that is slower than a burst.
         << "max_queued_messages 0\nmax_inflight_messages 0\n";
    bool anonymous = true;
    for (const std::string& line : configuration) {
        conf << line << "\n";
        if (line.rfind("password_file", 0) == 0) anonymous = false;
    }
    conf << "allow_anonymous " << (anonymous ? "true" : "false") << "\n";
    conf.close();
    Start();
}

TestBroker::~TestBroker() {
    Stop();
    std::filesystem::remove_all(folder_);
}

pid_t StartTestServer(const std::vector<std::string>& argv, const std::filesystem::path& output,
                      int port) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test when the test dies (a sanitizer halting it, a
        // timeout), and holds none of its output open, which would keep ctest waiting.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    for (int i = 0; i < 400; ++i) {
        if (Accepts(port)) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    StopTestServer(pid);
    return -1;
}

void StopTestServer(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

bool TestBroker::Start() {
    if (pid_ > 0) return true;
    pid_ = StartTestServer({"/usr/sbin/mosquitto", "-c", (folder_ / "mosquitto.conf").string()},
                           folder_ / "broker.out", port_);
    return pid_ > 0;
}

void TestBroker::Stop() {
    StopTestServer(pid_);
    pid_ = -1;
}

std::string TestServerLog(const std::filesystem::path& log) {
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string TestBroker::Log() const {
    return TestServerLog(folder_ / "broker.log");
}

// One direction of a connection: what is read is written `delay` later, in order.
class DelayedPump {
  public:
    DelayedPump(int from, int to, std::chrono::milliseconds delay)
        : from_(from), to_(to), delay_(delay) {
        reader_ = std::thread([this] { Read(); });
        writer_ = std::thread([this] { Write(); });
    }
    ~DelayedPump() {
        reader_.join();
        writer_.join();
    }

  private:
    using Clock = std::chrono::steady_clock;
    void Read() {
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(from_, buffer, sizeof buffer, 0);
            std::lock_guard lock(mutex_);
            if (n <= 0) {
                done_ = true;
                changed_.notify_all();
                return;
            }
            chunks_.push_back({Clock::now() + delay_, std::string(buffer, size_t(n))});
            changed_.notify_all();
        }
    }
    void Write() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return done_ || !chunks_.empty(); });
            if (chunks_.empty()) break;
            const auto [due, bytes] = chunks_.front();
            chunks_.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(due);
            for (size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = send(to_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            lock.lock();
        }
        shutdown(to_, SHUT_WR);
    }

    const int from_, to_;
    const std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<Clock::time_point, std::string>> chunks_;
    bool done_ = false;
    std::thread reader_, writer_;
};

struct DelayingProxy::Connection {
    Connection(int client, int server, std::chrono::milliseconds delay)
        : client(client),
          server(server),
          up(std::make_unique<DelayedPump>(client, server, delay)),
          down(std::make_unique<DelayedPump>(server, client, delay)) {}
    ~Connection() {
        shutdown(client, SHUT_RDWR);
        shutdown(server, SHUT_RDWR);
        up.reset();
        down.reset();
        close(client);
        close(server);
    }
    int client, server;
    std::unique_ptr<DelayedPump> up, down;
};

DelayingProxy::DelayingProxy(int targetPort, std::chrono::milliseconds delay)
    : targetPort_(targetPort), delay_(delay) {
    listener_ = BoundToAFreePort(port_);
    listen(listener_, 8);
    acceptor_ = std::thread([this] { Accept(); });
}

DelayingProxy::~DelayingProxy() {
    stop_ = true;
    acceptor_.join();
    close(listener_);
    std::lock_guard lock(mutex_);
    connections_.clear();
}

void DelayingProxy::Accept() {
    while (!stop_) {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(targetPort_));
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(server);
            close(client);
            continue;
        }
        std::lock_guard lock(mutex_);
        connections_.push_back(std::make_unique<Connection>(client, server, delay_));
    }
}

}  // namespace quorvel

#include <mosquitto.h>

namespace quorvel {

TestSubscriber::TestSubscriber(int port, const std::string& filter, const std::string& id,
                               const std::string& caFile)
    : filter_(filter) {
    mosquitto_lib_init();
    client_ = mosquitto_new(id.c_str(), false, this);
    mosquitto_connect_callback_set(client_, &TestSubscriber::OnConnect);
    mosquitto_message_callback_set(client_, &TestSubscriber::OnMessage);
    mosquitto_subscribe_callback_set(client_, &TestSubscriber::OnSubscribe);
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    if (!caFile.empty())
        mosquitto_tls_set(client_, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    mosquitto_connect(client_, caFile.empty() ? "127.0.0.1" : "localhost", port, 30);
    mosquitto_loop_start(client_);
    for (int i = 0; i < 200 && !Subscribed(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

TestSubscriber::~TestSubscriber() {
    mosquitto_disconnect(client_);
    // Not forced: a cancelled loop thread could leave a mutex of the client locked.
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
}

void TestSubscriber::OnConnect(mosquitto* client, void* self, int rc) {
    auto& s = *static_cast<TestSubscriber*>(self);
    if (rc != 0) return;
    mosquitto_subscribe(client, nullptr, s.filter_.c_str(), 1);
}

void TestSubscriber::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto& s = *static_cast<TestSubscriber*>(self);
    std::lock_guard lock(s.mutex_);
    s.subscribed_ = true;
}

void TestSubscriber::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto& s = *static_cast<TestSubscriber*>(self);
    std::lock_guard lock(s.mutex_);
    s.messages_.push_back({message->topic,
                           std::string(static_cast<const char*>(message->payload),
                                       static_cast<size_t>(message->payloadlen)),
                           message->retain});
}

bool TestSubscriber::Subscribed() const {
    std::lock_guard lock(mutex_);
    return subscribed_;
}

std::vector<TestSubscriber::Message> TestSubscriber::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> TestSubscriber::Payloads(const std::string& topic) const {
    std::vector<std::string> payloads;
    for (const Message& m : Messages()) {
        if (m.topic == topic) payloads.push_back(m.payload);
    }
    return payloads;
}

bool TestSubscriber::WaitFor(const std::string& topic, size_t count, int seconds) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Payloads(topic).size() < count) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace quorvel
