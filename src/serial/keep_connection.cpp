#include "serial/keep_connection.h"

namespace quorvel {

KeepConnectionTimer::KeepConnectionTimer(GuiThread& gui, std::chrono::milliseconds period)
    : gui_(gui), period_(period) {}

KeepConnectionTimer::~KeepConnectionTimer() {
    Stop();
    thread_.reset();
}

void KeepConnectionTimer::Start(std::function<void()> tick) {
    const bool fromTick = inTick_;
    if (!fromTick) Stop();  // joins the thread of an earlier start
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        // From inside a tick, the tick that runs stays: it is the same retry.
        if (!fromTick) tick_ = std::move(tick);
    }
    // From inside a tick the thread that runs it simply goes on.
    if (!fromTick) thread_ = std::make_unique<WorkerThread>(gui_, [this] { Run(); });
}

void KeepConnectionTimer::Stop() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    changed_.notify_all();
    if (!inTick_) thread_.reset();
}

bool KeepConnectionTimer::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void KeepConnectionTimer::Run() {
    std::unique_lock lock(mutex_);
    while (running_) {
        if (changed_.wait_for(lock, period_, [this] { return !running_; })) return;
        lock.unlock();
        gui_.Synchronize([this] {
            if (!Running()) return;
            inTick_ = true;
            tick_();
            inTick_ = false;
        });
        lock.lock();
    }
}

}  // namespace quorvel
