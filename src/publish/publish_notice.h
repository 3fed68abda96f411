#pragma once

// What a publisher (to a broker, to a database) tells its owner about its server.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// What a publisher tells its owner: `text` as the command line says it, and the kind with
// its figures for a front end that says it in its own words.
struct PublishNotice {
    enum class Kind : uint8_t {
        Connected,
        NotReached,      // reason: the system's or the library's words; systemError, tls
        LoginRefused,    // the broker refused the user or the password
        Refused,         // the broker refused the connection for another reason
        ConnectionLost,  // count: the messages that wait
        QueueFull,       // count: the queue's size
        Undelivered,     // count: the messages given up at the end
        NoClient,
    };
    PublishNotice(Kind kind, std::string text, uint64_t count = 0)
        : kind(kind), text(std::move(text)), count(count) {}

    Kind kind;
    std::string text;
    uint64_t count = 0;
    std::string url;  // the broker's address, without a password
    std::string reason;
    int systemError = 0;  // NotReached: the system's error number, when that was the cause
    bool tls = false;     // NotReached: the TLS handshake or its files failed
};

// The notices a publisher's network thread leaves for its owner, each with the server's
// address. A problem that is the one told last is not told again until the server answers.
class PublishNotices {
  public:
    explicit PublishNotices(std::string url) : url_(std::move(url)) {}

    // From the network thread.
    void Tell(PublishNotice notice) {
        notice.url = url_;
        std::lock_guard lock(mutex_);
        notices_.push_back(std::move(notice));
    }
    void TellProblem(PublishNotice problem) {
        if (problem.text == lastProblem_) return;
        lastProblem_ = problem.text;
        Tell(std::move(problem));
    }
    // The server answered: its next problem is told whatever it is.
    void Answered() { lastProblem_.clear(); }

    // From the owner's thread: what was told since the last call.
    std::vector<PublishNotice> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(notices_, {});
    }

  private:
    const std::string url_;
    std::mutex mutex_;
    std::vector<PublishNotice> notices_;
    std::string lastProblem_;  // the network thread's own
};

}  // namespace quorvel
