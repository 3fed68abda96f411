#include "record/run_seal.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/utf8_path.h"
#include "seal/seal_file.h"

namespace quorvel {
namespace {

// The last line of a seal already there, with its line end; empty when there is none.
std::string LastLineOfFile(const std::string& path) {
    std::ifstream in(Utf8Path(path), std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // A line of ours is far shorter than this, but a module's facts may make it long.
    constexpr std::streamoff kLook = 64 * 1024;
    const std::streamoff start = size > kLook ? size - kLook : 0;
    in.seekg(start);
    std::string tail(static_cast<size_t>(size - start), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return LastLineOf(tail);
}

bool SameModule(const SealRun& a, const SealRun& b) {
    return a.port == b.port && a.firmware == b.firmware && a.parameters == b.parameters;
}

}  // namespace

RunSeal::RunSeal(std::string path, std::unique_ptr<RecordFile> file,
                 std::shared_ptr<const SealKey> key, SealRun run, int writers)
    : path_(std::move(path)),
      file_(std::move(file)),
      key_(std::move(key)),
      run_(std::move(run)),
      writers_(writers) {}

void RunSeal::Write(std::string_view members) {
    if (!started_) {
        started_ = true;
        chain_.After(LastLineOfFile(path_));
    }
    // A seal that could not be opened is tried again at the next line.
    if (!file_->IsOpen() && !file_->Open(path_)) {
        Failed(file_->LastError());
        return;
    }
    if (!runWritten_) {
        runWritten_ = WriteLine(RunMembers(run_, key_ ? key_->PublicKey() : std::string()));
        if (!runWritten_) return;
    }
    if (moduleNow_) {
        const SealRun facts = std::move(*moduleNow_);
        moduleNow_.reset();
        if (!SameModule(facts, run_)) {
            run_.port = facts.port;
            run_.firmware = facts.firmware;
            run_.parameters = facts.parameters;
            WriteLine(ModuleMembers(run_));
        }
    }
    WriteLine(members);
}

bool RunSeal::WriteLine(std::string_view members) {
    const std::string line = chain_.Line(members, key_.get());
    if (!file_->Write(line.data(), line.size())) {
        Failed(file_->LastError());
        // The line is not in the file: the next one chains to the one before it.
        chain_.After(LastLineOfFile(path_));
        return false;
    }
    failing_ = false;
    unpushed_ = true;
    return true;
}

void RunSeal::Failed(const std::string& reason) {
    if (!failing_) failure_ = reason;
    failing_ = true;
}

void RunSeal::Seal(std::string_view type, const SealedFile& file) {
    std::lock_guard lock(mutex_);
    Write(FileMembers(type, file));
}

void RunSeal::Remade(std::string_view fileName) {
    std::lock_guard lock(mutex_);
    Write(RemadeMembers(fileName));
}

void RunSeal::NoteModule(const SealRun& facts) {
    std::lock_guard lock(mutex_);
    moduleNow_ = facts;
}

void RunSeal::Push() {
    std::lock_guard lock(mutex_);
    std::string error;
    if (const DiskPush push = file_->SyncJob(); unpushed_ && push && !push(error)) Failed(error);
    unpushed_ = false;
    // Open only while lines are written: between pushes others may read or copy the seal, on
    // Windows too.
    file_->Close();
}

void RunSeal::Leave() {
    {
        std::lock_guard lock(mutex_);
        if (--writers_ > 0 || !started_) return;
        Write(EndMembers());
    }
    Push();
}

std::optional<std::string> RunSeal::TakeFailure() {
    std::lock_guard lock(mutex_);
    return std::exchange(failure_, std::nullopt);
}

}  // namespace quorvel
