#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "record/record_file.h"

namespace quorvel {

void OsRecordFile::Failed() {
    lastError_ = std::strerror(errno);
}

bool OsRecordFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        Failed();
        return false;
    }
    handle_ = fd;
    return true;
}

bool OsRecordFile::Write(const char* bytes, size_t count) {
    if (!IsOpen()) return false;
    const int fd = static_cast<int>(handle_);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            Failed();
            if (end >= 0 && ::ftruncate(fd, end) != 0) {
                // The part already written stays; there is nothing more to do about it.
            }
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

DiskPush OsRecordFile::SyncJob() {
    if (!IsOpen()) return {};
    // A descriptor of its own: the file may be closed, and its number reused, while the
    // push still runs.
    const int fd = ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return {};
    const auto own = std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
    return [fd, own](std::string& error) {
        // A file that cannot be pushed (a pipe, /dev/null: EINVAL) has its bytes where they go.
        if (::fdatasync(fd) == 0 || errno == EINVAL) return true;
        error = std::strerror(errno);
        return false;
    };
}

bool OsRecordFile::NamedBy(const std::string& path) const {
    if (!IsOpen()) return true;
    struct stat open {};
    struct stat named {};
    if (::fstat(static_cast<int>(handle_), &open) != 0) return true;
    if (::stat(path.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino && open.st_nlink > 0;
}

bool OsRecordFile::Close() {
    if (!IsOpen()) return true;
    const int fd = static_cast<int>(handle_);
    handle_ = kNoHandle;
    return ::close(fd) == 0;
}

}  // namespace quorvel
