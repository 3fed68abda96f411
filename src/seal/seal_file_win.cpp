#include <windows.h>

#include "platform/utf16_win.h"
#include "seal/seal_file.h"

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

bool AppendToChain(const std::string& path,
                   const std::function<std::string(std::string_view lastLine)>& lines,
                   std::string& error) {
    // Opened by one program at a time (no sharing of writes): another that appends waits its
    // turn, a few seconds at most.
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 50; ++attempt) {
        file = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
        Sleep(100);
    }
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    constexpr LONGLONG kLook = 64 * 1024;
    LARGE_INTEGER start{};
    start.QuadPart = size.QuadPart > kLook ? size.QuadPart - kLook : 0;
    std::string tail(static_cast<size_t>(size.QuadPart - start.QuadPart), '\0');
    DWORD got = 0;
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    if (!ReadFile(file, tail.data(), static_cast<DWORD>(tail.size()), &got, nullptr)) got = 0;
    tail.resize(got);
    const std::string text = lines(LastLineOf(tail));
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    DWORD done = 0;
    const bool appended =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
        done == text.size() && FlushFileBuffers(file);
    if (!appended) {
        error = SystemErrorText(GetLastError());
        // Half a line would break the chain for every line after it.
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    CloseHandle(file);
    return appended;
}

}  // namespace quorvel
