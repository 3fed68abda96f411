#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "seal/seal_key.h"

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

}  // namespace quorvel
