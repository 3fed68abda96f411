/*
 * Asks gethostname, keeping the buffer's last byte zero; "quorvel" when that fails.
 */
#include <unistd.h>

#include <climits>

#include "publish/host_name.h"

namespace quorvel {

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "quorvel";
    return name;
}

}  // namespace quorvel
