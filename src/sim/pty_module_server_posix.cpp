/*
 * Serves a VirtualModule on a pseudo-terminal whose slave path a program opens as its port. Start
 * opens the master, keeps a raw slave open and starts Serve; Serve polls the master, feeds
 * incoming bytes to the module, writes its answers and sends frames through the fault-injecting
 * line at the chosen rate. mutex_ guards the descriptors, the module, the line and the counters,
 * while stop_ and streaming_ are atomics. Serve drops the lock around each poll and inside a split
 * write so the public calls can get in. Stop joins the thread before closing the descriptors;
 * HangUp closes them while Serve keeps running idle.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "link/param_code.h"
#include "sim/pty_module_server.h"

namespace quorvel {

using SteadyClock = std::chrono::steady_clock;

PtyModuleServer::PtyModuleServer(Options options)
    : options_(options), line_(options.faults), streaming_(options.streaming) {
    // A negative uart leaves the module's own value for that parameter.
    if (options.uart >= 0) module_.SetParam(pcUart, static_cast<uint32_t>(options.uart));
    module_.SetFirmware(options.firmware);
}

PtyModuleServer::~PtyModuleServer() {
    Stop();
}

bool PtyModuleServer::Start(std::string& error) {
    // Non-blocking, so a full pseudo-terminal makes write return EAGAIN and WriteAll waits in poll
    // instead of hanging.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = strerror(errno);
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = strerror(errno);
        return false;
    }
    slavePath_ = name;
    // Raw mode keeps the line from echoing or translating bytes; if the slave cannot be opened,
    // serving goes on without it.
    slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeeper_ >= 0) {
        termios tio{};
        tcgetattr(slaveKeeper_, &tio);
        cfmakeraw(&tio);
        tcsetattr(slaveKeeper_, TCSANOW, &tio);
    }
    // The thread starts only after master_ and slavePath_ are set.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void PtyModuleServer::Stop() {
    stop_.store(true);
    // Joined before the descriptors close, so Serve never polls a closed one; a second Stop finds
    // the thread joined and the descriptors at -1.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    if (master_ >= 0) ::close(master_);
    if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
    master_ = -1;
    slaveKeeper_ = -1;
}

void PtyModuleServer::HangUp() {
    std::lock_guard lock(mutex_);
    // Serve sees master_ < 0 and sleeps in 5 ms steps until Stop.
    if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
    if (master_ >= 0) ::close(master_);
    slaveKeeper_ = -1;
    master_ = -1;
}

void PtyModuleServer::SendRaw(const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    WriteAll(bytes.data(), bytes.size());
}

uint64_t PtyModuleServer::FramesSent() {
    std::lock_guard lock(mutex_);
    return line_.framesSent;
}

uint64_t PtyModuleServer::FramesCorrupted() {
    std::lock_guard lock(mutex_);
    return line_.framesCorrupted;
}

uint64_t PtyModuleServer::BytesSent() {
    std::lock_guard lock(mutex_);
    return bytesSent_;
}

std::vector<uint8_t> PtyModuleServer::ReceivedBytes() {
    std::lock_guard lock(mutex_);
    return received_;
}

void PtyModuleServer::WriteAll(const uint8_t* bytes, size_t count) {
    // Every byte written counts in bytesSent_, whether raw, an answer or a frame; the loop stops
    // quietly once the master is closed or on an error other than EAGAIN or EINTR.
    while (count > 0 && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
            bytesSent_ += static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        // Nobody is reading fast enough: wait for room, as a module waits for its UART.
        pollfd out{master_, POLLOUT, 0};
        // Waits up to 100 ms at a time with the lock held, and gives up only when such a wait
        // times out after a stop request.
        if (::poll(&out, 1, 100) == 0 && stop_.load()) return;
    }
}

void PtyModuleServer::Serve() {
    const auto start = SteadyClock::now();
    auto next = start;
    while (!stop_.load()) {
        std::unique_lock lock(mutex_);
        if (master_ < 0) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // A fixed rate in the options overrides the module's own.
        const int rate =
            options_.rate >= 0 ? options_.rate : static_cast<int>(module_.TransmitRate());
        const bool stream = streaming_.load() && rate > 0 &&
                            (options_.frameLimit == 0 || line_.framesSent < options_.frameLimit);
        const auto now = SteadyClock::now();
        // Polls last at most 20 ms, so a stop, a hang-up or a change of streaming is seen within
        // that time.
        int timeout = 20;
        if (stream) {
            timeout = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count());
            timeout = timeout < 0 ? 0 : (timeout > 20 ? 20 : timeout);
        } else {
            // While not streaming, next follows now, so frames resume at once without a burst of
            // overdue ones.
            next = now;
        }
        pollfd in{master_, POLLIN, 0};
        // The fd was copied into `in`; if HangUp closes it during the poll, the master_ check
        // after relocking skips the pass.
        lock.unlock();
        ::poll(&in, 1, timeout);
        lock.lock();
        if (master_ < 0) continue;
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (in.revents & POLLIN) {
            uint8_t buffer[512];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                // Received bytes are recorded even when answers are suppressed.
                received_.insert(received_.end(), buffer, buffer + n);
                module_.SetClock(seconds);
                const std::vector<uint8_t> answers =
                    module_.Receive(buffer, static_cast<size_t>(n));
                if (options_.answerCommands) WriteAll(answers.data(), answers.size());
            }
        }
        if (stream && SteadyClock::now() >= next) {
            // The schedule advances from its last due time, not from now, keeping the average
            // rate; 50 frames/s gives 20000 µs steps.
            next += std::chrono::microseconds(1000000 / rate);
            const MeasurementFrame frame =
                options_.constant
                    ? MakeMeasurementFrame(options_.constant->Ch1, options_.constant->Ch2,
                                           options_.constant->Fx1, options_.constant->Fx2,
                                           options_.constant->Ch1Mode, options_.constant->Ch2Mode)
                    : module_.Measure(seconds);
            // Emit applies the configured faults and updates the frame counters.
            const std::vector<uint8_t> bytes = line_.Emit(frame.data(), frame.size());
            if (line_.Faults().splitWrites) {
                // The frame goes out in two writes with the lock released for 1 ms between them,
                // so a reader can receive it in two parts; a hang-up in that pause makes the
                // second WriteAll write nothing.
                const size_t half = bytes.size() / 2;
                WriteAll(bytes.data(), half);
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                lock.lock();
                WriteAll(bytes.data() + half, bytes.size() - half);
            } else {
                WriteAll(bytes.data(), bytes.size());
            }
        }
    }
}

}  // namespace quorvel
