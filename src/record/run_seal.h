#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "record/record_file.h"
#include "seal/seal_key.h"
#include "seal/seal_line.h"

namespace quorvel {

// The seal of one run as the recorder writes it, NAME.seal beside the recording: the run's
// facts first, then what each writer of the run's files tells of them (a file pushed to the
// disk, closed, made anew), each line chained to the one before and signed. A seal already
// there (the same name recorded to again) goes on: its files go on too.
//
// Each line goes to the file with one write, whole or not at all, as a record does, and is
// pushed to the disk after the files it speaks of: a crash or a pulled plug loses at most the
// lines after the last push, never an earlier one.
//
// Thread safety: the writers of the records and of the events call it from their threads, the
// owner (NoteModule) from its own; one lock keeps the lines in order.
class RunSeal {
  public:
    // `path`: UTF-8; `file` is written to; `key` signs, when there is one; `writers`: how many
    // writers take part, each of which leaves once (Leave).
    RunSeal(std::string path, std::unique_ptr<RecordFile> file, std::shared_ptr<const SealKey> key,
            SealRun run, int writers);
    RunSeal(const RunSeal&) = delete;
    RunSeal& operator=(const RunSeal&) = delete;

    // A file as far as it was written: "checkpoint" after its push to the disk, "close".
    void Seal(std::string_view type, const SealedFile& file);
    // The file was deleted and made anew: it starts over.
    void Remade(std::string_view fileName);
    // The module's facts now; a line of their own before the next line, when they changed.
    void NoteModule(const SealRun& facts);
    // Pushes the lines written since the last push to the disk, and lets the file go.
    void Push();
    // A writer is done with the run; the last one ends it.
    void Leave();
    // Why the seal cannot be written, once each time it starts failing.
    std::optional<std::string> TakeFailure();

  private:
    // The line with its members, after the run's first line and the module's facts when they
    // changed.
    void Write(std::string_view members);
    bool WriteLine(std::string_view members);
    void Failed(const std::string& reason);

    const std::string path_;
    std::mutex mutex_;
    std::unique_ptr<RecordFile> file_;
    const std::shared_ptr<const SealKey> key_;
    SealRun run_;                       // the facts last written
    std::optional<SealRun> moduleNow_;  // noted, not yet compared
    SealChain chain_;
    bool started_ = false;
    bool runWritten_ = false;
    bool unpushed_ = false;
    int writers_;
    bool failing_ = false;
    std::optional<std::string> failure_;  // not yet taken
};

}  // namespace quorvel
