#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "seal/seal_file.h"

namespace quorvel {

bool WriteNewFile(const std::string& path, std::string_view bytes, bool secret,
                  std::string& error) {
    // Written whole under a name of its own, then linked to its name, which fails when a file
    // is there: nobody ever reads half a key, and nobody's key is replaced.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                   fsync(fd) == 0;
    if (!written) error = std::strerror(errno);
    close(fd);
    if (written && link(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        written = false;
    }
    unlink(temporary.c_str());
    return written;
}

bool AppendToChain(const std::string& path,
                   const std::function<std::string(std::string_view lastLine)>& lines,
                   std::string& error) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool appended = false;
    if (flock(fd, LOCK_EX) == 0) {
        struct stat file {};
        fstat(fd, &file);
        constexpr off_t kLook = 64 * 1024;
        const off_t start = file.st_size > kLook ? file.st_size - kLook : 0;
        std::string tail(static_cast<size_t>(file.st_size - start), '\0');
        const ssize_t got = pread(fd, tail.data(), tail.size(), start);
        tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
        const std::string text = lines(LastLineOf(tail));
        appended = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   fdatasync(fd) == 0;
        if (!appended) {
            error = std::strerror(errno);
            // Half a line would break the chain for every line after it.
            if (ftruncate(fd, file.st_size) != 0) error += "; the file may end in half a line";
        }
    } else {
        error = std::strerror(errno);
    }
    close(fd);  // lets the lock go
    return appended;
}

}  // namespace quorvel
