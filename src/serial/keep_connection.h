#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "sync/gui_thread.h"

namespace quorvel {

// The retry timer of a lost port: every `period` it has `tick` run on the GUI thread, until
// stopped. Its own thread only sleeps and hands the tick over; the tick itself (opening the
// port) is the GUI thread's, in its own turn, never inside a delivery of the port.
//
// Thread safety: Start and Stop on the GUI thread. Stop from inside the tick only asks the
// thread to end (it cannot wait for the very call it is in); the next Start, Stop or the
// destructor joins it, serving synchronous calls meanwhile.
class KeepConnectionTimer {
  public:
    KeepConnectionTimer(GuiThread& gui, std::chrono::milliseconds period);
    KeepConnectionTimer(const KeepConnectionTimer&) = delete;
    KeepConnectionTimer& operator=(const KeepConnectionTimer&) = delete;
    ~KeepConnectionTimer();

    void Start(std::function<void()> tick);
    void Stop();
    bool Running() const;

  private:
    void Run();

    GuiThread& gui_;
    const std::chrono::milliseconds period_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    bool inTick_ = false;  // GUI thread only
    std::function<void()> tick_;
    std::unique_ptr<WorkerThread> thread_;
};

}  // namespace quorvel
