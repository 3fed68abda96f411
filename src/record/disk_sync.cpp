/*
 * Runs each disk push on one worker thread, which the first Post starts. While job_ is set, a push
 * is queued or running, so Post refuses another. The worker clears job_ when the push ends and
 * leaves its result in outcome_ for TakeOutcome. The destructor sets stop_, then joins the worker.
 */
#include "record/disk_sync.h"

namespace quorvel {

DiskSync::~DiskSync() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool DiskSync::Post(DiskPush job) {
    {
        std::lock_guard lock(mutex_);
        // job_ stays set until the worker finishes, so a second push is refused while one is
        // queued or running.
        if (job_) return false;
        job_ = std::move(job);
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    changed_.notify_all();
    return true;
}

std::optional<DiskSync::Outcome> DiskSync::TakeOutcome() {
    std::lock_guard lock(mutex_);
    std::optional<Outcome> outcome = std::move(outcome_);
    outcome_.reset();
    return outcome;
}

bool DiskSync::Busy() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(job_);
}

void DiskSync::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || job_; });
        // When stopped, a job already posted still runs first; the loop returns only once no job
        // is left.
        if (!job_) return;  // stopped with nothing to do
        DiskPush job = job_;
        lock.unlock();
        Outcome outcome;
        outcome.pushed = job(outcome.error);
        job = nullptr;  // the job's own file handle closes here, off the GUI thread
        lock.lock();
        // job_ is cleared only after the push ends, so Busy stays true throughout; an outcome
        // nobody took yet is overwritten.
        job_ = nullptr;
        outcome_ = std::move(outcome);
    }
}

}  // namespace quorvel
