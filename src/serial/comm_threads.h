#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "regional/date_time_text.h"
#include "serial/serial_driver.h"
#include "sync/gui_thread.h"

namespace quorvel {

class TscCustomComm;

// The two worker threads of an open port.
//
// Thread safety: the comm event thread (TCommThread) waits in the driver, reads the bytes
// that came and stamps them with the time, and pushes to the queue; it never waits for the
// GUI thread. The message thread (TMsgThread) only pops and hands each event to the GUI
// thread with a synchronous call, waiting until it has been processed. Neither touches the
// component's state. Both are made, terminated and joined on the GUI thread; joining serves
// synchronous calls, so it never waits for a thread that waits for it. The queue is the only
// state they share, behind its own lock.

// What the comm event thread hands to the message thread, in the order it happened.
struct CommEvent {
    enum Kind : uint8_t { Port, Lost, Quit } kind = Port;
    uint32_t mask = 0;  // EV_ bits of a Port event
    PortError error;    // Lost: what the system said of it
    // Port: the receive thread asked the port (stat holds what it said) and took the bytes
    // that had come, read at `receivedAt`. Without it the GUI thread asks and reads itself.
    bool asked = false;
    CommStat stat;
    std::vector<uint8_t> bytes;
    LocalDateTime receivedAt;

    static CommEvent Of(Kind kind, uint32_t mask = 0, PortError error = {}) {
        CommEvent event;
        event.kind = kind;
        event.mask = mask;
        event.error = std::move(error);
        return event;
    }
};

// The hand-over between the two threads, first in, first out. Bounded by the bytes it holds
// (kCommQueueBytes, about half an hour of the module's top rate), so that a GUI thread held
// up for long never makes it grow without end: an event with bytes that would not fit is
// refused, and the caller counts them. Events without bytes (the port's loss, the end) are
// always taken.
inline constexpr size_t kCommQueueBytes = 4u << 20;

class CommEventQueue {
  public:
    explicit CommEventQueue(size_t byteLimit = kCommQueueBytes) : byteLimit_(byteLimit) {}
    bool Push(CommEvent event);  // false: refused, the queue is full
    CommEvent Pop();             // waits for an event
    void Clear();

  private:
    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<CommEvent> events_;
    size_t bytes_ = 0;
    const size_t byteLimit_;
};

// Waits for the port's events and queues them, with the bytes that came read at once and
// stamped with `clock` (when the component takes its input). The port's loss is queued too,
// so that the GUI thread closes the port in order with the deliveries, never beside one.
class TCommThread {
  public:
    TCommThread(TscCustomComm& com, SerialDriver& device, CommEventQueue& queue, GuiThread& gui,
                const Clock& clock);
    ~TCommThread();  // joins, serving synchronous calls
    void Terminate() { terminated_.store(true); }
    bool Ended() const { return worker_->Ended(); }

  private:
    void Execute();
    // Asks the port and reads every byte it holds into the event.
    void TakeInput(CommEvent& event);

    TscCustomComm& com_;
    SerialDriver& device_;
    CommEventQueue& queue_;
    const Clock& clock_;
    std::atomic<bool> terminated_{false};
    std::unique_ptr<WorkerThread> worker_;
};

// Takes the queued events and has the GUI thread process each one, waiting for it.
class TMsgThread {
  public:
    TMsgThread(TscCustomComm& com, CommEventQueue& queue, GuiThread& gui);
    ~TMsgThread();  // joins, serving synchronous calls
    void Terminate();
    bool Ended() const { return worker_->Ended(); }

  private:
    void Execute();

    TscCustomComm& com_;
    CommEventQueue& queue_;
    GuiThread& gui_;
    std::atomic<bool> terminated_{false};
    std::unique_ptr<WorkerThread> worker_;
};

}  // namespace quorvel
