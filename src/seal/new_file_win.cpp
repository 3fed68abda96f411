#include <windows.h>

#include "platform/utf16_win.h"
#include "seal/seal_key.h"

namespace quorvel {

bool WriteNewFile(const std::string& path, std::string_view bytes, bool /*secret*/,
                  std::string& error) {
    // The user's settings folder (%APPDATA%) is the user's alone by its inherited access
    // rights, so a secret file needs no rights of its own. Written whole under a name of its
    // own, then moved to its name, which fails when a file is there.
    const std::wstring target = Widen(path);
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    DWORD done = 0;
    bool written =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
        done == bytes.size() && FlushFileBuffers(file);
    if (!written) error = SystemErrorText(GetLastError());
    CloseHandle(file);
    if (written && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        error = SystemErrorText(GetLastError());
        written = false;
    }
    DeleteFileW(temporary.c_str());
    return written;
}

}  // namespace quorvel
