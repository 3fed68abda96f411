#pragma once

// What a publisher (to a broker, to a database) tells its owner about its server.
#include <cstdint>
#include <string>
#include <utility>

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

}  // namespace quorvel
