#include "serial/comm_threads.h"

#include <algorithm>

#include "serial/tsc_custom_comm.h"

namespace quorvel {

namespace {

// The most one event reads at once; what is left makes the next event at once.
constexpr uint32_t kLargestRead = 64 * 1024;

}  // namespace

bool CommEventQueue::Push(CommEvent event) {
    std::lock_guard lock(mutex_);
    const size_t size = event.bytes.size();
    if (size > 0 && bytes_ + size > byteLimit_) return false;
    bytes_ += size;
    events_.push_back(std::move(event));
    available_.notify_one();
    return true;
}

CommEvent CommEventQueue::Pop() {
    std::unique_lock lock(mutex_);
    available_.wait(lock, [this] { return !events_.empty(); });
    CommEvent event = std::move(events_.front());
    events_.pop_front();
    bytes_ -= event.bytes.size();
    return event;
}

void CommEventQueue::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    bytes_ = 0;
}

TCommThread::TCommThread(TscCustomComm& com, SerialDriver& device, CommEventQueue& queue,
                         GuiThread& gui, const Clock& clock)
    : com_(com), device_(device), queue_(queue), clock_(clock) {
    worker_ = std::make_unique<WorkerThread>(gui, [this] { Execute(); });
}

TCommThread::~TCommThread() {
    Terminate();
    worker_.reset();
}

void TCommThread::Execute() {
    while (!terminated_.load() && com_.IsHandleValid()) {
        const SerialDriver::WaitResult result = device_.WaitEvent();
        if (result.outcome == SerialDriver::Wait::Closed) break;
        if (result.outcome == SerialDriver::Wait::Lost) {
            if (!terminated_.load()) {
                queue_.Push(CommEvent::Of(CommEvent::Lost, 0, result.error));
            }
            break;
        }
        if (result.mask != 0 && !terminated_.load() && com_.IsHandleValid()) {
            CommEvent event = CommEvent::Of(CommEvent::Port, result.mask);
            // Without a taker the bytes stay queued in the port, and the GUI thread decides.
            if (com_.TakesInput()) TakeInput(event);
            const auto size = static_cast<uint32_t>(event.bytes.size());
            if (!queue_.Push(std::move(event))) com_.CountLostInput(size);
        }
    }
}

void TCommThread::TakeInput(CommEvent& event) {
    event.asked = device_.ClearError(event.stat);
    if (!event.asked) return;  // the port can no longer be asked: the GUI thread finds out
    if (event.stat.errors == 0 && (event.mask & EV_RXCHAR)) {
        CommStat stat = event.stat;
        while (stat.inQueue > 0 && event.bytes.size() < kLargestRead) {
            const uint32_t n = std::min<uint32_t>(
                stat.inQueue, kLargestRead - static_cast<uint32_t>(event.bytes.size()));
            const size_t at = event.bytes.size();
            event.bytes.resize(at + n);
            if (!device_.Read(event.bytes.data() + at, n)) {
                event.bytes.resize(at);
                break;
            }
            if (!device_.ClearError(stat)) break;
            // Line errors after the first read are told with these bytes, after them.
            event.stat.errors |= stat.errors;
            event.stat.state = stat.state;
            if (stat.errors != 0) break;
        }
        // One reading for the whole read: the bytes were there by now.
        event.receivedAt = clock_.Now();
    }
    // Whatever comes now came after: a new event at once.
    device_.InputDrained(true);
}

TMsgThread::TMsgThread(TscCustomComm& com, CommEventQueue& queue, GuiThread& gui)
    : com_(com), queue_(queue), gui_(gui) {
    worker_ = std::make_unique<WorkerThread>(gui, [this] { Execute(); });
}

TMsgThread::~TMsgThread() {
    Terminate();
    worker_.reset();
}

void TMsgThread::Terminate() {
    if (terminated_.exchange(true)) return;
    queue_.Push(CommEvent::Of(CommEvent::Quit));
}

void TMsgThread::Execute() {
    for (;;) {
        const CommEvent event = queue_.Pop();
        if (terminated_.load() || event.kind == CommEvent::Quit || !com_.Active()) return;
        const auto process = [this, event] {
            if (!terminated_.load()) com_.ProcessCommEvent(event);
        };
        gui_.Synchronize(process);
    }
}

}  // namespace quorvel
