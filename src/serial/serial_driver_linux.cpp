// Serial ports on Linux: termios, with poll() standing in for WaitCommEvent.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "serial/serial_driver.h"

namespace quorvel {
namespace {

// How often a queue that holds bytes nobody read is looked at for new ones.
constexpr int kLeftoverCheckMs = 20;

// The one place that turns errno into the component's error.
PortError SystemError(int error) {
    // Codes with no case of their own keep the kind Other, but their code and text are still
    // passed on.
    PortErrorKind kind = PortErrorKind::Other;
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            kind = PortErrorKind::NotFound;
            break;
        case EBUSY:
            kind = PortErrorKind::Busy;
            break;
        case EACCES:
        case EPERM:
            kind = PortErrorKind::AccessDenied;
            break;
        case EIO:
            kind = PortErrorKind::DeviceLost;
            break;
    }
    std::string text = strerror(error);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.')) {
        text.pop_back();
    }
    return {kind, static_cast<uint32_t>(error), text};
}

// A rate missing from the table falls back to B115200, so 14400 baud runs the line at 115200.
speed_t SpeedFor(uint32_t baud) {
    struct Rate {
        uint32_t baud;
        speed_t speed;
    };
    static constexpr Rate kRates[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Rate& r : kRates) {
        if (r.baud == baud) return r.speed;
    }
    return B115200;
}

// All state is guarded by mutex_. WaitEvent keeps it except while in poll(), and a byte written to
// the wake pipe (Kick) makes that poll() return so that it looks again at the flags other threads
// changed.
class PosixSerialDriver final : public SerialDriver {
  public:
    PosixSerialDriver(int fd, int wakeRead, int wakeWrite)
        : fd_(fd), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}

    // Close runs first, waiting for the event thread to leave poll(); only then are both pipe ends
    // closed.
    ~PosixSerialDriver() override {
        Close();
        ::close(wakeRead_);
        ::close(wakeWrite_);
    }

    // Only the line configuration applies: buffer sizes and time-outs have no counterpart here.
    void Setup(const Dcb& dcb, uint16_t, uint16_t, const CommTimeouts&) override { SetLine(dcb); }

    void SetLine(const Dcb& dcb) override {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return;
        termios tio{};
        if (tcgetattr(fd_, &tio) != 0) return;  // a rejected setting leaves the port as it is
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        switch (dcb.ByteSize) {
            case 5:
                tio.c_cflag |= CS5;
                break;
            case 6:
                tio.c_cflag |= CS6;
                break;
            case 7:
                tio.c_cflag |= CS7;
                break;
            default:
                tio.c_cflag |= CS8;
                break;
        }
        // Parity 1 is odd and 2 is even; any other value, mark and space included, leaves parity
        // off.
        if (dcb.Parity == 1) tio.c_cflag |= PARENB | PARODD;
        if (dcb.Parity == 2) tio.c_cflag |= PARENB;
        // Any nonzero StopBits, one and a half included, gives two stop bits.
        if (dcb.StopBits != 0) tio.c_cflag |= CSTOPB;
        if (dcb.flags & Dcb::fOutxCtsFlow) tio.c_cflag |= CRTSCTS;
        if (dcb.flags & Dcb::fOutX) tio.c_iflag |= IXON;
        if (dcb.flags & Dcb::fInX) tio.c_iflag |= IXOFF;
        tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
        tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
        // With both zero and the descriptor opened non-blocking, a read returns only what is
        // already queued.
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        const speed_t speed = SpeedFor(dcb.BaudRate);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(fd_, TCSANOW, &tio);
    }

    // The kernel's queues have their own sizes; time-outs do not apply: reads take only
    // what is queued and writes never wait.
    void SetBufferSizes(uint16_t, uint16_t) override {}
    void SetTimeouts(const CommTimeouts&) override {}
    void SetEventMask(uint32_t) override {}

    WaitResult WaitEvent() override {
        std::unique_lock lock(mutex_);
        // After Close, every later wait returns Closed without touching the descriptor.
        if (closing_) return {Wait::Closed, 0, {}};
        waiting_ = true;
        // waiting_ stays true for the whole wait, so Close can tell when the descriptor is no
        // longer inside poll().
        const WaitResult result = WaitLocked(lock);
        waiting_ = false;
        waitDone_.notify_all();
        return result;
    }

    void Close() override {
        std::unique_lock lock(mutex_);
        // A second Close, or the destructor's Close after an earlier one, does nothing.
        if (fd_ < 0) return;
        closing_ = true;
        Kick();
        // The event thread leaves poll() at once; only then may the descriptor go, so that
        // it never polls a number the system has handed out again.
        waitDone_.wait(lock, [this] { return !waiting_; });
        flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }

    bool ClearError(CommStat& stat) override {
        std::lock_guard lock(mutex_);
        // After a failed read the port counts as gone, so the caller stops asking it.
        if (fd_ < 0 || readFailed_) return false;
        int in = 0;
        int out = 0;
        if (ioctl(fd_, FIONREAD, &in) != 0) return false;
        if (ioctl(fd_, TIOCOUTQ, &out) != 0) out = 0;
        // Line errors and hold states are not available here and always read 0.
        stat.errors = 0;
        stat.state = 0;
        stat.inQueue = static_cast<uint32_t>(in);
        // Bytes still held in pending_ have not reached the kernel, so they are counted as output
        // still queued.
        stat.outQueue = static_cast<uint32_t>(out) + static_cast<uint32_t>(pending_.size());
        return true;
    }

    bool Read(uint8_t* buffer, uint32_t count) override {
        std::lock_guard lock(mutex_);
        // An EAGAIN stops the read with false but does not mark the port failed; only end of file
        // or another error is sticky.
        while (count > 0 && fd_ >= 0) {
            const ssize_t n = ::read(fd_, buffer, count);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // EIO after a hang-up: the next wait reports the port as lost.
                if (n == 0 || errno != EAGAIN) {
                    readFailed_ = true;
                    readErrno_ = n == 0 ? EIO : errno;
                }
                return false;
            }
            buffer += n;
            count -= static_cast<uint32_t>(n);
        }
        return count == 0;
    }

    void InputDrained(bool tookAll) override {
        std::lock_guard lock(mutex_);
        int queued = 0;
        // With tookAll, left_ is 0, so any byte is news; otherwise the current queue size becomes
        // the mark that later arrivals must exceed.
        left_ = !tookAll && fd_ >= 0 && ioctl(fd_, FIONREAD, &queued) == 0 ? queued : 0;
        armed_ = true;
        // The kick makes the waiting poll() pick up the new armed_ and left_.
        Kick();
    }

    bool WriteNoWait(const uint8_t* data, uint32_t count, uint32_t& systemError) override {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) {
            systemError = EBADF;
            return false;
        }
        // While earlier bytes still wait in pending_, new ones go behind them, never straight to
        // the line, which keeps call order.
        if (pending_.empty()) {
            const ssize_t n = ::write(fd_, data, count);
            // EAGAIN and EINTR count as nothing written, and the whole block is queued.
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                systemError = static_cast<uint32_t>(errno);
                return false;
            }
            const auto written = static_cast<uint32_t>(n < 0 ? 0 : n);
            data += written;
            count -= written;
        }
        if (count > 0) {
            // The line is slower than the caller: the event thread sends the rest.
            pending_.insert(pending_.end(), data, data + count);
            // The kick makes the event thread poll again, now with POLLOUT for the pending bytes.
            Kick();
        }
        return true;
    }

    void Purge() override {
        std::lock_guard lock(mutex_);
        if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
        pending_.clear();
    }

  private:
    // The wake pipe is non-blocking; when it is full the write fails, but the pipe is then already
    // readable, which is all a kick needs.
    void Kick() {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
    }

    // Reads until the pipe is empty (EAGAIN), so that one poll() pass takes up all the kicks made
    // so far.
    void DrainKicks() {
        char bytes[64];
        while (::read(wakeRead_, bytes, sizeof bytes) > 0) {
        }
    }

    void FlushPending() {
        const ssize_t n = ::write(fd_, pending_.data(), pending_.size());
        // A failed or zero write leaves pending_ as it is, and it is tried again on the next
        // POLLOUT.
        if (n > 0) pending_.erase(pending_.begin(), pending_.begin() + n);
    }

    WaitResult WaitLocked(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            if (closing_) return {Wait::Closed, 0, {}};
            if (readFailed_) return LostBy(readErrno_);
            // Bytes left unread keep poll() readable: only a larger queue means new bytes,
            // and that is looked at now and then instead.
            const bool leftover = armed_ && left_ > 0;
            pollfd fds[2] = {};
            fds[0].fd = fd_;
            // POLLIN is asked only while armed and with no leftover, so that an event already
            // reported, or bytes left on purpose, do not wake poll() over and over.
            fds[0].events = static_cast<short>((armed_ && !leftover ? POLLIN : 0) |
                                               (pending_.empty() ? 0 : POLLOUT));
            fds[1].fd = wakeRead_;
            fds[1].events = POLLIN;
            // The lock is released during poll() so that the GUI thread can read, write and close
            // meanwhile.
            lock.unlock();
            const int ready = ::poll(fds, 2, leftover ? kLeftoverCheckMs : -1);
            lock.lock();
            if (ready < 0) {
                if (errno == EINTR) continue;
                return LostBy(errno);
            }
            if (fds[1].revents & POLLIN) DrainKicks();
            if (closing_) return {Wait::Closed, 0, {}};
            const short events = fds[0].revents;
            // POLLNVAL means the descriptor is no longer open, and that is treated as a close.
            if (events & POLLNVAL) return {Wait::Closed, 0, {}};
            if ((events & POLLOUT) && !pending_.empty()) FlushPending();
            int queued = 0;
            if (leftover && ioctl(fd_, FIONREAD, &queued) == 0) {
                // With left_ at 100, a queue of 100 gives no event and a queue of 130 gives one; a
                // smaller queue lowers the mark.
                if (queued > left_) {
                    armed_ = false;
                    return {Wait::Event, EV_RXCHAR, {}};
                }
                left_ = queued;
            }
            if (armed_ && !leftover && (events & POLLIN)) {
                armed_ = false;
                return {Wait::Event, EV_RXCHAR, {}};
            }
            if (events & (POLLHUP | POLLERR)) {
                // Bytes that came before the hang-up are delivered first, once.
                if (ioctl(fd_, FIONREAD, &queued) == 0 && queued > left_ && !readFailed_) {
                    // Unarmed, the last event is still being handled: waiting for a kick
                    // (InputDrained or Close), with no time-out, avoids spinning on POLLHUP.
                    if (armed_) {
                        armed_ = false;
                        return {Wait::Event, EV_RXCHAR, {}};
                    }
                    lock.unlock();
                    pollfd wake{wakeRead_, POLLIN, 0};
                    ::poll(&wake, 1, -1);
                    lock.lock();
                    continue;
                }
                // Reached once nothing beyond the mark is queued, so bytes that came before the
                // hang-up are delivered before the loss is reported.
                return {Wait::Lost, 0, {PortErrorKind::DeviceLost, 0, "the device hung up"}};
            }
        }
    }

    static WaitResult LostBy(int error) {
        PortError lost = SystemError(error);
        // Whatever errno it was, a failure here means the port is gone, while the system's code
        // and text are kept.
        lost.kind = PortErrorKind::DeviceLost;
        return {Wait::Lost, 0, lost};
    }

    std::mutex mutex_;
    std::condition_variable waitDone_;
    int fd_;
    const int wakeRead_;
    const int wakeWrite_;
    // Set only by Close and never cleared; the driver is not reopened.
    bool closing_ = false;
    bool waiting_ = false;
    bool armed_ = true;  // the next arrival of bytes is an event
    int left_ = 0;       // bytes the last event left in the input queue
    // Once set, every later ClearError fails and every wait reports Lost with readErrno_.
    bool readFailed_ = false;
    int readErrno_ = 0;
    std::vector<uint8_t> pending_;  // bytes SendData handed over that the line has not taken
};

}  // namespace

std::string SystemPortPath(const std::string& name) {
    // Any name containing '/' is taken as a path; "ttyUSB0" becomes "/dev/ttyUSB0".
    return name.find('/') == std::string::npos ? "/dev/" + name : name;
}

DriverOpenResult OpenSystemSerialPort(const std::string& name) {
    DriverOpenResult result;
    const std::string path = SystemPortPath(name);
    // Opened non-blocking so that neither the open nor later reads and writes wait, and with
    // O_NOCTTY so that the port never becomes the process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = SystemError(errno);
        return result;
    }
    // Exclusive, like a Windows port opened with share mode 0.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere (EWOULDBLOCK) is reported as EBUSY, so its kind is Busy.
        result.error = SystemError(errno == EWOULDBLOCK ? EBUSY : errno);
        ::close(fd);
        return result;
    }
    termios tio{};
    // tcgetattr fails on a device that is not a terminal, and that refuses the open.
    if (tcgetattr(fd, &tio) != 0) {
        result.error = SystemError(errno);
        ::close(fd);
        return result;
    }
    int wake[2];
    // Both pipe ends are non-blocking so that neither Kick nor DrainKicks can block.
    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        result.error = SystemError(errno);
        ::close(fd);
        return result;
    }
    result.driver = std::make_unique<PosixSerialDriver>(fd, wake[0], wake[1]);
    return result;
}

// Linux has no system default line configuration, so the DCB is left unchanged.
void LoadDefaultLineConfig(Dcb&) {}

}  // namespace quorvel
