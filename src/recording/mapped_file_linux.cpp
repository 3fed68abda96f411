#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

#include "recording/mapped_file.h"

namespace quorvel {

bool MappedFile::Open(const std::string& path) {
    Close();
    // Without blocking: a FIFO opens at once (and is refused below) instead of waiting for
    // a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        // A folder, a device (/dev/null, /dev/zero), a FIFO, a socket: never a recording.
        error_ = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : kNotARegularFile;
        ::close(fd);
        return false;
    }
    size_ = static_cast<size_t>(status.st_size);
    if (size_ > 0) {
        void* address = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) {
            error_ = std::strerror(errno);
            size_ = 0;
            ::close(fd);
            return false;
        }
        // Read front to back: the system may read ahead generously.
        ::madvise(address, size_, MADV_SEQUENTIAL | MADV_WILLNEED);
        data_ = static_cast<const char*>(address);
    }
    ::close(fd);  // the map keeps the file
    return true;
}

void MappedFile::Close() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

namespace {

// Where a fault of this thread's guarded read returns to; null outside one.
thread_local sigjmp_buf* guardedRead = nullptr;

extern "C" void OnBusError(int signal) {
    if (guardedRead != nullptr) siglongjmp(*guardedRead, 1);
    // Not a guarded read: the fault is the program's own, and ends it as it would have.
    std::signal(signal, SIG_DFL);
}

}  // namespace

bool ReadMappedBytes(const std::function<void()>& read) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = OnBusError;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_NODEFER;
        sigaction(SIGBUS, &action, nullptr);
    });
    sigjmp_buf here;
    sigjmp_buf* const outer = guardedRead;
    if (sigsetjmp(here, 1) != 0) {
        guardedRead = outer;
        return false;
    }
    guardedRead = &here;
    read();
    guardedRead = outer;
    return true;
}

void LowerThisThreadPriority() {
    // On Linux a nice value is the thread's own.
    errno = 0;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}

}  // namespace quorvel
