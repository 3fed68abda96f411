#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

// Where measurements are published: an MQTT broker and the topic prefix, from a URL
// mqtt://[user[:password]@]host[:port]/PREFIX or mqtts://... (TLS).
struct PublishTarget {
    bool tls = false;
    std::string host;
    int port = 1883;  // 8883 with TLS
    std::string user;
    std::string password;
    std::string prefix;  // the topics are PREFIX/measurement, PREFIX/status, PREFIX/info
    std::string caFile;  // a private authority for TLS; the system's when empty

    // The URL again, the password left out: for messages and the settings file.
    std::string Url() const;
};

// The URL as it may be shown: a password in it replaced by "***" ("mqtt://jan:***@host/lab"),
// whatever else is wrong with the URL.
std::string UrlWithoutPassword(const std::string& url);
// Where the password stands in a URL (its first character and its length), if it holds one.
std::optional<std::pair<size_t, size_t>> PasswordInUrl(std::string_view url);

// A server's URL: SCHEME://[user[:password]@]host[:port][/PATH] or, with TLS,
// SCHEMEs://...; the port the scheme's own when none is given.
struct ServerUrl {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string path;  // after the host's "/", empty when none
};
// A password in the URL wins over `passwordFromEnvironment`.
std::optional<ServerUrl> ParseServerUrl(const std::string& url, const std::string& scheme,
                                        int plainPort, int tlsPort, std::string& error,
                                        const std::string& passwordFromEnvironment = {});

// The target of a URL, or nothing with the reason in `error`. A password in the URL wins
// over `passwordFromEnvironment` (QUORVEL_MQTT_PASSWORD), which spares it a process list.
std::optional<PublishTarget> ParsePublishUrl(const std::string& url, std::string& error,
                                             const std::string& passwordFromEnvironment = {});

}  // namespace quorvel
