#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// What Error() says of a path that is no file of data: a device, a FIFO, a socket.
inline constexpr const char* kNotARegularFile = "not a regular file";

// A file read through the memory map of the system: a day's recording (hundreds of MB) is
// read where the page cache holds it, never copied. Read-only.
class MappedFile {
  public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { Close(); }

    // `path` is UTF-8. False, with the system's text in Error(), when it cannot be read.
    bool Open(const std::string& path);
    void Close();
    std::string_view Bytes() const { return {data_, size_}; }
    const std::string& Error() const { return error_; }

  private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    std::string error_;
#ifdef _WIN32
    void* mapping_ = nullptr;
#endif
};

// Runs `read`, which reads a mapped file's bytes, so that a file that shrinks under the map
// (another program truncates it: a log rotation, a copy replaced) ends that read with false
// instead of ending the program. On Linux the fault (SIGBUS) of that thread is turned into the
// return; Windows refuses to shrink a mapped file, so there the read simply runs. `read` must
// hold no lock and own nothing it would leave half made: it is left where the fault hits.
bool ReadMappedBytes(const std::function<void()>& read);

// The calling thread yields to the rest of the program: a reader never holds up the live
// link, the recording or the display refresh of the window.
void LowerThisThreadPriority();

}  // namespace quorvel
