#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

// A push of what was written to the disk: true when the disk has it, otherwise false with
// the system's text of why not (a USB stick that died, a disk image whose store is full).
using DiskPush = std::function<bool(std::string& error)>;

// A measurement file opened for appending, as the recorder writes it: the operating system's
// file, or a stand-in in tests.
class RecordFile {
  public:
    virtual ~RecordFile() = default;

    // Opens `path` (UTF-8) for appending, creating it when missing.
    virtual bool Open(const std::string& path) = 0;
    // Appends the bytes whole or not at all: after a short or failed write the file is cut
    // back to where it ended, so the next record never sticks to half a line.
    virtual bool Write(const char* bytes, size_t count) = 0;
    // A job that pushes what was written so far to the disk. It holds a handle of its own
    // to the file, so it may run on another thread, and after Close. Empty when nothing is
    // open.
    virtual DiskPush SyncJob() = 0;
    virtual bool Close() = 0;  // true when nothing was open or the close succeeded
    virtual bool IsOpen() const = 0;
    // The system's text for the last Open or Write that failed.
    virtual std::string LastError() const = 0;
    // Whether `path` still names the open file: false once it was deleted, its folder
    // removed, or another file put in its place, while records kept going into it.
    virtual bool NamedBy(const std::string& /*path*/) const { return true; }
    // A new file of the same kind, for the seal beside the records; none for a stand-in that
    // keeps no seal.
    virtual std::unique_ptr<RecordFile> Sibling() const { return nullptr; }
};

// The operating system's file. Every Write goes to the OS at once with a single call, so a
// failed write (disk full) costs exactly that record and a crash of the program costs
// nothing written so far.
class OsRecordFile final : public RecordFile {
  public:
    OsRecordFile() = default;
    OsRecordFile(const OsRecordFile&) = delete;
    OsRecordFile& operator=(const OsRecordFile&) = delete;
    ~OsRecordFile() override { Close(); }

    bool Open(const std::string& path) override;
    bool Write(const char* bytes, size_t count) override;
    DiskPush SyncJob() override;
    bool Close() override;
    bool IsOpen() const override { return handle_ != kNoHandle; }
    std::string LastError() const override { return lastError_; }
    // Windows refuses to delete a file opened as this one is (no sharing of deletion).
    bool NamedBy(const std::string& path) const override;
    std::unique_ptr<RecordFile> Sibling() const override {
        return std::make_unique<OsRecordFile>();
    }

  private:
    void Failed();  // keeps the system's text of the call that just failed

    std::string lastError_;
    static constexpr intptr_t kNoHandle = -1;
    intptr_t handle_ = kNoHandle;  // a file descriptor, or a Windows HANDLE
};

}  // namespace quorvel
