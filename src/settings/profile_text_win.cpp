// The system's ANSI code page for the settings file, and its replacement in one step. <windows.h>
// stays in this file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/utf16_win.h"
#include "settings/profile_file.h"

namespace quorvel {

std::string ToProfileText(const std::string& utf8) {
    return Narrow(Widen(utf8), CP_ACP);
}

std::string FromProfileText(const std::string& bytes) {
    return Narrow(Widen(bytes, CP_ACP));
}

bool ReplaceWithNewFile(const std::string& fresh, const std::string& target) {
    return MoveFileExW(Widen(fresh).c_str(), Widen(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace quorvel
