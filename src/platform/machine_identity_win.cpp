/*
 * Answers the same three questions through Win32: names fetched as UTF-16 and narrowed to UTF-8,
 * and the settings folder under %APPDATA%, or under "." when that is unset.
 */
#include <windows.h>

#include <cstdlib>

#include "platform/machine_identity.h"
#include "platform/utf16_win.h"

namespace quorvel {

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size) || size == 0) return "quorvel";
    // On success size holds the characters copied, without the closing null.
    return Narrow(name, size);
}

std::string UserName() {
    wchar_t name[257] = {};  // UNLEN + 1
    DWORD size = 257;
    if (!GetUserNameW(name, &size) || size <= 1) return "?";
    return Narrow(name, size - 1);  // the size counts the closing null
}

std::string UserSettingsFolder() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    const std::string folder = appData ? Narrow(std::wstring(appData)) : std::string(".");
    return folder + "\\Quorvel Analog";
}

}  // namespace quorvel
