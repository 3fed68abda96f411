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

bool DiskSync::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (job_) return false;
        job_ = std::move(job);
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    changed_.notify_all();
    return true;
}

bool DiskSync::Busy() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(job_);
}

void DiskSync::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || job_; });
        if (!job_) return;  // stopped with nothing to do
        std::function<void()> job = job_;
        lock.unlock();
        job();
        job = nullptr;  // the job's own file handle closes here, off the GUI thread
        lock.lock();
        job_ = nullptr;
    }
}

}  // namespace quorvel
