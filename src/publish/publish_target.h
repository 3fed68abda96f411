#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

// A kind of server's URL: its scheme (with an "s" after it for TLS) and the port a URL
// without one means.
struct UrlScheme {
    const char* name;
    int plainPort;
    int tlsPort;
};
inline constexpr UrlScheme kMqttScheme{"mqtt", 1883, 8883};

// Where a server is and who logs in: SCHEME://[user[:password]@]host[:port]/... or, with TLS,
// SCHEMEs://...
struct ServerAddress {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;

    // The URL again with `path` after the host, the password left out and the port only where
    // it is not the scheme's own: for messages and the settings file.
    std::string UrlTo(const UrlScheme& scheme, const std::string& path) const;
};

// Where measurements are published: an MQTT broker and the topic prefix, from a URL
// mqtt://[user[:password]@]host[:port]/PREFIX or mqtts://... (TLS).
struct PublishTarget : ServerAddress {
    PublishTarget() { port = kMqttScheme.plainPort; }

    std::string prefix;  // the topics are PREFIX/measurement, PREFIX/status, PREFIX/info
    std::string caFile;  // a private authority for TLS; the system's when empty

    std::string Url() const { return UrlTo(kMqttScheme, prefix); }
};

// The URL as it may be shown: a password in it replaced by "***" ("mqtt://jan:***@host/lab"),
// whatever else is wrong with the URL.
std::string UrlWithoutPassword(const std::string& url);
// Where the password stands in a URL (its first character and its length), if it holds one.
std::optional<std::pair<size_t, size_t>> PasswordInUrl(std::string_view url);

// A server's URL: its address and what stands after the host's "/" (empty when nothing).
struct ServerUrl : ServerAddress {
    std::string path;
};
// A password in the URL wins over `passwordFromEnvironment`.
std::optional<ServerUrl> ParseServerUrl(const std::string& url, const UrlScheme& scheme,
                                        std::string& error,
                                        const std::string& passwordFromEnvironment = {});

// The target of a URL, or nothing with the reason in `error`. A password in the URL wins
// over `passwordFromEnvironment` (QUORVEL_MQTT_PASSWORD), which spares it a process list.
std::optional<PublishTarget> ParsePublishUrl(const std::string& url, std::string& error,
                                             const std::string& passwordFromEnvironment = {});

}  // namespace quorvel
