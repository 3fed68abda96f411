#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "record/record_file.h"

namespace quorvel {

// Runs the push of recorded data to the disk on a thread of its own. On a slow USB stick or
// a network share that push can take hundreds of milliseconds; on the GUI thread it would
// hold up the display and the reception for as long.
//
// One push at a time: while one runs, Post refuses the next, and the caller tries again at
// its next tick, so pushes never pile up behind a slow disk. What a push ended with is kept
// until the caller takes it: a disk that fails after the write is a recording failure.
//
// Thread safety: Post and Busy from one thread (the GUI thread); the jobs run on the
// worker. Destruction waits for a running job.
class DiskSync {
  public:
    DiskSync() = default;
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;
    ~DiskSync();

    struct Outcome {
        bool pushed = true;
        std::string error;  // the system's text when not pushed
    };

    // false, and `job` dropped, while a job is still running.
    bool Post(DiskPush job);
    bool Busy() const;
    // How the last push ended, once, when it has ended since the last call.
    std::optional<Outcome> TakeOutcome();

  private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    DiskPush job_;  // the job running or about to run
    std::optional<Outcome> outcome_;
    bool stop_ = false;
    std::thread worker_;  // started by the first job
};

}  // namespace quorvel
