// <windows.h> stays in this file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <string>

#include "platform/utf16_win.h"
#include "record/record_file.h"

namespace quorvel {
namespace {

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

void OsRecordFile::Failed() {
    lastError_ = SystemErrorText(GetLastError());
}

bool OsRecordFile::Open(const std::string& path) {
    Close();
    // Write access as well as appending: a record that fails half-way is cut off again.
    const HANDLE file = CreateFileW(
        Widen(path).c_str(), FILE_WRITE_DATA | FILE_APPEND_DATA | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Failed();
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

bool OsRecordFile::Write(const char* bytes, size_t count) {
    if (!IsOpen()) return false;
    const HANDLE file = AsHandle(handle_);
    LARGE_INTEGER end{};
    const bool knownEnd = GetFileSizeEx(file, &end) != 0;
    // An offset of all ones writes at the end of the file, wherever another program left it.
    OVERLAPPED atEnd{};
    atEnd.Offset = 0xFFFFFFFF;
    atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes, static_cast<DWORD>(count), &written, &atEnd);
    if (ok && written == count) return true;
    if (ok) SetLastError(ERROR_DISK_FULL);  // a short write
    Failed();
    if (knownEnd && SetFilePointerEx(file, end, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    return false;
}

DiskPush OsRecordFile::SyncJob() {
    if (!IsOpen()) return {};
    // A handle of its own: the file may be closed while the push still runs.
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, AsHandle(handle_), process, &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return {};
    }
    const auto closer = std::shared_ptr<void>(own, [](void* h) { CloseHandle(h); });
    return [closer](std::string& error) {
        if (FlushFileBuffers(closer.get())) return true;
        error = SystemErrorText(GetLastError());
        return false;
    };
}

bool OsRecordFile::NamedBy(const std::string&) const {
    return true;  // opened without FILE_SHARE_DELETE: nobody deletes it while it is open
}

bool OsRecordFile::Close() {
    if (!IsOpen()) return true;
    const HANDLE file = AsHandle(handle_);
    handle_ = kNoHandle;
    return CloseHandle(file) != 0;
}

}  // namespace quorvel
