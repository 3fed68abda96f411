/*
 * Answers who and where from the system itself: the host from gethostname, the user from the
 * password entry of the effective user id, and the settings folder from XDG_CONFIG_HOME, then
 * HOME, then the account's home folder.
 */
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/machine_identity.h"

namespace quorvel {

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname gets one byte less than the zeroed buffer, so a name cut short still ends in a
    // null.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "quorvel";
    return name;
}

std::string UserName() {
    // The account, not $USER: a variable anyone can set says nothing of who recorded.
    const passwd* account = getpwuid(geteuid());
    return account && account->pw_name ? account->pw_name : "?";
}

std::string UserSettingsFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] != '\0') return std::string(config) + "/quorvel-analog";
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
        const passwd* account = getpwuid(geteuid());
        home = account && account->pw_dir ? account->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/quorvel-analog";
}

}  // namespace quorvel
