/*
 * Opens a file for reading through a memory map on Windows: the file is opened with read, write
 * and delete sharing, anything that is not a disk file is refused, and a read-only view of its
 * present size is mapped. The file handle closes once mapped; the mapping handle and the view live
 * until Close.
 */
#include <windows.h>

#include "platform/utf16_win.h"
#include "recording/mapped_file.h"

namespace quorvel {

bool MappedFile::Open(const std::string& path) {
    Close();
    // Write and delete sharing lets the file open while another program still holds it open for
    // writing.
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = SystemErrorText(::GetLastError());
        return false;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {  // a device (NUL, COM1), a pipe
        error_ = kNotARegularFile;
        ::CloseHandle(file);
        return false;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        error_ = SystemErrorText(::GetLastError());
        ::CloseHandle(file);
        return false;
    }
    size_ = static_cast<size_t>(size.QuadPart);
    // A file of zero bytes gets no mapping: data_ stays null and Bytes() is empty.
    if (size_ > 0) {
        // The recorder may still be appending to the file: the map covers what is there now.
        mapping_ = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const void* view =
            mapping_ ? ::MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, size_) : nullptr;
        if (!view) {
            error_ = SystemErrorText(::GetLastError());
            if (mapping_) ::CloseHandle(mapping_);
            mapping_ = nullptr;
            size_ = 0;
            ::CloseHandle(file);
            return false;
        }
        data_ = static_cast<const char*>(view);
    }
    ::CloseHandle(file);  // the mapping keeps the file
    return true;
}

// The view is unmapped before its mapping handle is closed; both may already be null after a
// failed or empty Open.
void MappedFile::Close() {
    if (data_) ::UnmapViewOfFile(data_);
    if (mapping_) ::CloseHandle(mapping_);
    data_ = nullptr;
    mapping_ = nullptr;
    size_ = 0;
}

void LowerThisThreadPriority() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

bool ReadMappedBytes(const std::function<void()>& read) {
    read();  // a mapped file cannot shrink on Windows
    return true;
}

}  // namespace quorvel
