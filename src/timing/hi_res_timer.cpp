/*
 * Runs a timer on a worker thread made for each start: THiResTimer holds the current TTimerThread
 * and keeps older ones in retired_ until they have ended. Each thread runs Execute, which plans
 * each cycle's sleep with PlanSleep and sleeps through the TimerSleeper, so a Terminate cuts the
 * wait short. After the sleep it fires the handler, either directly or through the GUI thread,
 * then counts the tick and decides whether to go on. Start, Stop and SetEnabled never reuse a
 * thread: they terminate the current one and create a new one.
 */
#include "timing/hi_res_timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvel {
namespace {

// The longest single wait, in milliseconds; the next line gives the same length in seconds.
constexpr int64_t kLongestSleepMs = 2147483647;  // 2^31 - 1
constexpr double kLongestSleepSeconds = 2147483.647;

class SystemTimerSleeper final : public TimerSleeper {
  public:
    // The predicate is checked under the mutex, and Terminate sets the flag under the same mutex,
    // so a termination just before the wait is not missed.
    void Sleep(int64_t ms, TimerWake& wake) override {
        std::unique_lock lock(wake.mutex);
        wake.signal.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return wake.terminated.load(); });
    }
};

}  // namespace

TimerSleeper& SystemSleeper() {
    static SystemTimerSleeper sleeper;
    return sleeper;
}

// For example, 5,000,000 s gives two long sleeps and a rest of 705,032,706 ms. An interval of
// 0.0004 s gives no sleep at all, and 0.0015 s gives 2 ms, because 1.5 rounds to even.
SleepPlan PlanSleep(double interval) {
    SleepPlan plan;
    if (!(interval > 0)) return plan;  // also NaN: tick without pause
    double rest = interval;
    if (interval > kLongestSleepSeconds) {
        const double q = std::trunc(interval / kLongestSleepSeconds);
        plan.longSleeps = static_cast<uint64_t>(q);
        rest = interval - q * kLongestSleepSeconds;
    }
    if (std::trunc(rest * 1000) > 0) {
        plan.restMs = static_cast<int64_t>(std::nearbyint(rest * 1000));  // halves to even
    }
    return plan;
}

// The resolution is raised on the calling thread and restored on the worker thread once Execute
// returns.
TTimerThread::TTimerThread(THiResTimer& owner) : owner_(owner) {
    RaiseTimerResolution();
    worker_ = std::make_unique<WorkerThread>(owner.gui_, [this] {
        owner_.Execute(*this);
        RestoreTimerResolution();
    });
}

TTimerThread::~TTimerThread() {
    // Terminate ends any sleep in progress, so the join in the reset does not wait out the
    // interval.
    Terminate();
    worker_.reset();
}

void TTimerThread::Terminate() {
    // Taking the wake mutex orders the flag against a Sleep that is just checking its predicate.
    std::lock_guard lock(wake_.mutex);
    wake_.terminated.store(true);
    wake_.signal.notify_all();
}

THiResTimer::THiResTimer(GuiThread& gui, double interval, TimerSleeper& sleeper)
    : gui_(gui), sleeper_(sleeper), FInterval(interval) {
    UpdateTimerThread();
}

THiResTimer::~THiResTimer() {
    // Set first, so any tick from here on finds FireTimer skipping the handler.
    destroying_.store(true);
    FEnabled.store(false);
    if (FTimerThread) FTimerThread->Terminate();
    FTimerThread.reset();  // joins, serving a tick on its way, which finds FEnabled false
    retired_.clear();
}

void THiResTimer::SetEnabled(bool value) {
    if (value == FEnabled.load()) return;
    FEnabled.store(value);
    UpdateTimerThread();
}

// Replaces the thread even while already enabled, so a tick restarts from a full interval and the
// counter from 0.
void THiResTimer::Start() {
    FEnabled.store(true);
    UpdateTimerThread();
}

void THiResTimer::Stop() {
    FEnabled.store(false);
    UpdateTimerThread();
}

void THiResTimer::UpdateTimerThread() {
    // Threads asked to end earlier are joined once they have ended; a thread still
    // finishing its sleep is not waited for here.
    std::erase_if(retired_, [](const std::unique_ptr<TTimerThread>& t) { return t->Ended(); });
    if (FTimerThread) {
        FTimerThread->Terminate();
        retired_.push_back(std::move(FTimerThread));
    }
    // The cycle count starts again with each new thread, and also on Stop.
    FCounter.store(0);
    if (FEnabled.load()) FTimerThread = std::make_unique<TTimerThread>(*this);
}

void THiResTimer::Execute(TTimerThread& thread) {
    TimerWake& wake = thread.wake_;
    TThreadPriority priority = FPriority.load();
    // The priority applies to this worker thread; it is set again whenever FPriority changes.
    ApplyThreadPriority(priority);
    try {
        while (!wake.terminated.load() && FEnabled.load()) {
            if (FPriority.load() != priority) ApplyThreadPriority(priority = FPriority.load());
            // The interval is read anew each cycle, so SetInterval takes effect at the next sleep.
            const SleepPlan plan = PlanSleep(FInterval.load());
            for (uint64_t i = 0; i < plan.longSleeps && !wake.terminated.load(); ++i) {
                sleeper_.Sleep(kLongestSleepMs, wake);
            }
            if (plan.restMs > 0 && !wake.terminated.load()) sleeper_.Sleep(plan.restMs, wake);
            if (wake.terminated.load()) break;
            if (FEnabled.load()) {
                if (FNeedSynchronization.load()) {
                    gui_.Synchronize([this, &wake] {
                        // Checked again on the GUI thread, because the thread may have been
                        // terminated while this call was waiting there.
                        if (!wake.terminated.load()) FireTimer();
                    });
                } else {
                    FireTimer();
                }
            }
            if (wake.terminated.load()) break;  // restarted or stopped during the tick
            // A timer that is not cycled stops after one tick. The counter stops at UINT32_MAX. A
            // RepeatCount of 0 means no limit; a RepeatCount of 3 stops once the third tick brings
            // the counter to 3.
            bool last = !FCycled.load();
            const uint32_t counter = FCounter.load();
            if (counter < UINT32_MAX) FCounter.store(counter + 1);
            const uint32_t repeat = FRepeatCount.load();
            if (repeat != 0 && FCounter.load() >= repeat) last = true;
            if (last) break;
        }
    } catch (...) {
        // A handler that throws stops the timer; Enabled still reads true.
    }
}

void THiResTimer::SetOnTimer(Handler handler) {
    std::lock_guard lock(handlerMutex_);
    FOnTimer = std::move(handler);
}

void THiResTimer::FireTimer() {
    Handler handler;
    {
        std::lock_guard lock(handlerMutex_);
        // The handler is copied under the lock and called outside it, so the handler may itself
        // call SetOnTimer.
        handler = FOnTimer;
    }
    if (handler && FEnabled.load() && !destroying_.load()) handler(*this);
}

std::unique_ptr<THiResTimer> TickOnGuiThread(GuiThread& gui, double interval,
                                             std::function<void()> tick) {
    auto timer = std::make_unique<THiResTimer>(gui, interval);
    // The timer already runs at this point; a tick that comes before SetOnTimer finds no handler
    // and calls nothing.
    timer->SetNeedSynchronization(true);
    timer->SetOnTimer([tick = std::move(tick)](THiResTimer&) { tick(); });
    return timer;
}

}  // namespace quorvel
