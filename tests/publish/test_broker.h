#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {

// A server program the test runs (argv[0] its path), its output to `output`, until it accepts
// connections on the loopback `port`: its process, or -1 when it never did.
pid_t StartTestServer(const std::vector<std::string>& argv, const std::filesystem::path& output,
                      int port);
// Ended with SIGTERM and waited for.
void StopTestServer(pid_t pid);
// What a test's server wrote to its log file, for a failure's message.
std::string TestServerLog(const std::filesystem::path& log);

// Debian's mosquitto broker, run by a test on a free loopback port in a folder of its own,
// keeping its sessions across a restart. Extra configuration lines (a password file, a TLS
// listener) are given at the start.
class TestBroker {
  public:
    explicit TestBroker(std::vector<std::string> configuration = {});
    ~TestBroker();

    bool Running() const { return pid_ > 0; }
    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_; }
    void Stop();
    // Started again on the same port, with the sessions and retained messages it saved.
    bool Start();
    std::string Log() const;

    // A free TCP port on the loopback interface.
    static int FreePort();

  private:
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A TCP proxy on a free loopback port to another, holding every byte for `delay` in each
// direction: a slow link (a VPN, a broker in another building) on one machine.
class DelayingProxy {
  public:
    DelayingProxy(int targetPort, std::chrono::milliseconds delay);
    ~DelayingProxy();
    int Port() const { return port_; }

  private:
    struct Connection;
    void Accept();

    const int targetPort_;
    const std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::thread acceptor_;
};

}  // namespace quorvel

struct mosquitto;
struct mosquitto_message;

namespace quorvel {

// A subscriber of the test's own, with a session the broker keeps while it is away (so that
// nothing published while it reconnects is missed), receiving on the library's thread.
class TestSubscriber {
  public:
    struct Message {
        std::string topic;
        std::string payload;
        bool retained = false;
    };
    TestSubscriber(int port, const std::string& filter, const std::string& id = "quorvel-test",
                   const std::string& caFile = {});
    ~TestSubscriber();

    bool Subscribed() const;
    std::vector<Message> Messages() const;
    // The payloads of a topic, in the order they came.
    std::vector<std::string> Payloads(const std::string& topic) const;
    // Waits until `count` messages of the topic came, at most `seconds`.
    bool WaitFor(const std::string& topic, size_t count, int seconds) const;

  private:
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnConnect(mosquitto* client, void* self, int rc);
    static void OnSubscribe(mosquitto*, void* self, int, int, const int*);

    mosquitto* client_ = nullptr;
    std::string filter_;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    bool subscribed_ = false;
};

}  // namespace quorvel
