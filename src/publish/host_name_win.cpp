/*
 * Asks GetComputerNameW for the UTF-16 name and narrows it to UTF-8; "quorvel" on failure.
 */
#include <windows.h>

#include "platform/utf16_win.h"
#include "publish/host_name.h"

namespace quorvel {

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size) || size == 0) return "quorvel";
    return Narrow(name, size);
}

}  // namespace quorvel
