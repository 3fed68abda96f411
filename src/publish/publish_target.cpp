#include "publish/publish_target.h"

#include <algorithm>
#include <charconv>

namespace quorvel {

std::string ServerAddress::UrlTo(const UrlScheme& scheme, const std::string& path) const {
    std::string url = scheme.name + std::string(tls ? "s://" : "://");
    if (!user.empty()) url += user + "@";
    url += host;
    if (port != (tls ? scheme.tlsPort : scheme.plainPort)) url += ":" + std::to_string(port);
    return url + "/" + path;
}

std::optional<std::pair<size_t, size_t>> PasswordInUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    const size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::string_view authority = url.substr(start, url.find('/', start) - start);
    const size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    const size_t colon = authority.find(':');
    if (colon == std::string_view::npos || colon > at) return std::nullopt;
    return std::pair{start + colon + 1, at - colon - 1};
}

std::string UrlWithoutPassword(const std::string& url) {
    const auto password = PasswordInUrl(url);
    if (!password) return url;
    return url.substr(0, password->first) + "***" + url.substr(password->first + password->second);
}

std::optional<ServerUrl> ParseServerUrl(const std::string& url, const UrlScheme& urlScheme,
                                        std::string& error,
                                        const std::string& passwordFromEnvironment) {
    const std::string scheme = urlScheme.name;
    ServerUrl target;
    std::string rest;
    if (url.rfind(scheme + "://", 0) == 0) {
        target.port = urlScheme.plainPort;
        rest = url.substr(scheme.size() + 3);
    } else if (url.rfind(scheme + "s://", 0) == 0) {
        target.tls = true;
        target.port = urlScheme.tlsPort;
        rest = url.substr(scheme.size() + 4);
    } else {
        error = "the URL must start with " + scheme + ":// or " + scheme + "s://";
        return std::nullopt;
    }
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) target.path = rest.substr(slash + 1);
    std::string authority = rest.substr(0, slash);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::string login = authority.substr(0, at);
        authority = authority.substr(at + 1);
        const size_t colon = login.find(':');
        target.user = login.substr(0, colon);
        if (colon != std::string::npos) target.password = login.substr(colon + 1);
        if (target.user.empty()) {
            error = "an empty user name before @";
            return std::nullopt;
        }
    }
    if (target.password.empty()) target.password = passwordFromEnvironment;
    // host, host:port, [IPv6] or [IPv6]:port
    std::optional<std::string> portText;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos ||
            (close + 1 < authority.size() && authority[close + 1] != ':')) {
            error = "bad host " + authority;
            return std::nullopt;
        }
        if (close + 1 < authority.size()) portText = authority.substr(close + 2);
        authority = authority.substr(1, close - 1);
    } else if (const size_t colon = authority.rfind(':'); colon != std::string::npos) {
        portText = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
    }
    if (portText) {
        const std::string& port = *portText;
        const auto result = std::from_chars(port.data(), port.data() + port.size(), target.port);
        if (port.empty() || result.ec != std::errc() || result.ptr != port.data() + port.size() ||
            target.port < 1 || target.port > 65535) {
            error = "bad port " + port;
            return std::nullopt;
        }
    }
    if (authority.empty()) {
        error = "no host";
        return std::nullopt;
    }
    target.host = authority;
    return target;
}

std::optional<PublishTarget> ParsePublishUrl(const std::string& url, std::string& error,
                                             const std::string& passwordFromEnvironment) {
    const auto server = ParseServerUrl(url, kMqttScheme, error, passwordFromEnvironment);
    if (!server) return std::nullopt;
    if (server->path.empty()) {
        error = "no topic prefix after the host: mqtt://host/PREFIX";
        return std::nullopt;
    }
    const std::string& prefix = server->path;
    if (prefix.back() == '/' || prefix.find_first_of("+#") != std::string::npos ||
        prefix.find('\0') != std::string::npos) {
        error = "the topic prefix may not end with / nor hold + or #";
        return std::nullopt;
    }
    PublishTarget target;
    static_cast<ServerAddress&>(target) = *server;
    target.prefix = prefix;
    return target;
}

}  // namespace quorvel
