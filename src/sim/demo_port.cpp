/*
 * Provides a serial driver with no hardware behind it. A background thread puts VirtualModule
 * measurement frames into an input queue at the module's transmission rate, and bytes written
 * through WriteNoWait go to the module, whose answers join the same queue. One mutex guards the
 * module, the queue and the flags, and one condition variable wakes WaitEvent, the generator and
 * Close. WaitEvent reports EV_RXCHAR once and then waits until InputDrained arms it again. The
 * line-setting calls change nothing.
 */
#include "sim/demo_port.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "sim/virtual_module.h"

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

// What the driver of a real port would hold in its input queue, at most.
constexpr size_t kInputQueueLimit = 65536;

class DemoPortDriver final : public SerialDriver {
  public:
    // Members start in declaration order and generator_ is declared last, so the mutex, module,
    // queue and start_ exist before Generate runs.
    DemoPortDriver() : start_(Clock::now()), generator_([this] { Generate(); }) {}

    ~DemoPortDriver() override { Close(); }

    void Setup(const Dcb&, uint16_t, uint16_t, const CommTimeouts&) override {}
    void SetLine(const Dcb&) override {}
    void SetBufferSizes(uint16_t, uint16_t) override {}
    void SetTimeouts(const CommTimeouts&) override {}
    void SetEventMask(uint32_t) override {}

    WaitResult WaitEvent() override {
        std::unique_lock lock(mutex_);
        // An event needs both queued bytes and arming; closing ends the wait at once.
        changed_.wait(lock, [this] { return closing_ || (armed_ && !input_.empty()); });
        if (closing_) return {Wait::Closed, 0, {}};
        // Disarmed until the caller reports the input drained, so queued bytes give one event per
        // drain rather than a stream of them.
        armed_ = false;
        return {Wait::Event, EV_RXCHAR, {}};
    }

    void Close() override {
        {
            std::lock_guard lock(mutex_);
            // A second Close, such as the destructor's after an explicit one, returns here instead
            // of joining the thread twice.
            if (closing_) return;
            closing_ = true;
            changed_.notify_all();
        }
        // Joined outside the lock, since the generator needs the lock to see closing_.
        generator_.join();
    }

    bool ClearError(CommStat& stat) override {
        std::lock_guard lock(mutex_);
        if (closing_) return false;
        stat = CommStat{};
        stat.inQueue = static_cast<uint32_t>(input_.size());
        return true;
    }

    bool Read(uint8_t* buffer, uint32_t count) override {
        std::lock_guard lock(mutex_);
        // All or nothing: asking for more than is queued takes no bytes and fails.
        if (count > input_.size()) return false;
        std::copy(input_.begin(), input_.begin() + count, buffer);
        input_.erase(input_.begin(), input_.begin() + count);
        return true;
    }

    void InputDrained(bool) override {
        std::lock_guard lock(mutex_);
        armed_ = true;
        changed_.notify_all();
    }

    bool WriteNoWait(const uint8_t* data, uint32_t count, uint32_t&) override {
        std::lock_guard lock(mutex_);
        // The module's clock is seconds since the driver was made; its answers are queued at once,
        // and the call always succeeds.
        module_.SetClock(Seconds());
        const std::vector<uint8_t> answers = module_.Receive(data, count);
        Queue(answers.data(), answers.size());
        return true;
    }

    void Purge() override {
        std::lock_guard lock(mutex_);
        input_.clear();
    }

  private:
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    void Queue(const uint8_t* bytes, size_t count) {
        // A chunk that would push the queue past 65536 bytes is dropped whole, never in part.
        if (input_.size() + count > kInputQueueLimit) return;  // overrun: the bytes are lost
        input_.insert(input_.end(), bytes, bytes + count);
        changed_.notify_all();
    }

    // Streams measurement frames at the module's transmission frequency, read anew after
    // every frame, so a changed rate takes effect at once.
    void Generate() {
        std::unique_lock lock(mutex_);
        Clock::time_point next = Clock::now();
        while (!closing_) {
            const uint32_t rate = module_.TransmitRate();
            // With rate 0 it checks every 50 ms, and resets next so a restart does not send a
            // burst of overdue frames.
            if (rate == 0) {
                changed_.wait_for(lock, std::chrono::milliseconds(50));
                next = Clock::now();
                continue;
            }
            // Whole microseconds: 1000 frames/s gives 1000 µs, 3 frames/s gives 333333 µs.
            next += std::chrono::microseconds(1000000 / rate);
            // True only when closing_ is set; a plain timeout means the frame is due.
            if (changed_.wait_until(lock, next, [this] { return closing_; })) break;
            // More than a second behind, the schedule restarts from now instead of catching up
            // frame by frame.
            if (Clock::now() - next > std::chrono::seconds(1)) next = Clock::now();
            const MeasurementFrame frame = module_.Measure(Seconds());
            Queue(frame.data(), frame.size());
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    VirtualModule module_;
    std::deque<uint8_t> input_;
    // Armed from the start, so the first bytes raise an event without InputDrained.
    bool armed_ = true;
    bool closing_ = false;
    const Clock::time_point start_;
    std::thread generator_;
};

}  // namespace

DriverOpenResult OpenDemoPort() {
    DriverOpenResult result;
    result.driver = std::make_unique<DemoPortDriver>();
    return result;
}

}  // namespace quorvel
