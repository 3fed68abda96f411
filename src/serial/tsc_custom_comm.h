#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/comm_threads.h"
#include "serial/comm_types.h"
#include "serial/keep_connection.h"
#include "serial/serial_driver.h"
#include "serial/tsc_base_io.h"
#include "sync/gui_thread.h"

namespace quorvel {

using TOnSent = std::function<void(TscBaseIO* Com)>;
using TOnTraceEvent = std::function<void(TscBaseIO* Com, TTraceStates Event)>;
using TOnCommErrorEvent = std::function<void(TscBaseIO* Com, uint32_t CommCode, uint32_t SysError,
                                             uint8_t State, bool& flFlashBuffers)>;

// DoCommError's arguments by name, for the errors that have none of one kind.
inline constexpr uint32_t kNoLineErrors = 0;
inline constexpr uint32_t kNoSystemError = 0;
inline constexpr uint8_t kNoLineState = 0;

// A communication port: line settings, buffers, time-outs, the two worker threads, sending
// and receiving.
//
// Every open flushes what waited in the port's input before it: bytes the device sent while
// nobody had the port open are never taken for new ones.
//
// Thread safety: every operation is called on the GUI thread. While the port is open the
// comm event thread waits for port events, reads the bytes that came and stamps them with
// the clock's time (ReceivedAt), and queues them, never waiting for the GUI thread; the
// message thread has the GUI thread process each event (ProcessCommEvent) and waits for it;
// so OnAfterReceive and the other events run on the GUI thread, one at a time, never beside
// an operation. The worker threads read only IsHandleValid and TakesInput, and count what a
// full queue refused (LostInput). Closing waits for them while serving the synchronous
// calls, so it never deadlocks and no delivery follows once Active reads false.
class TscCustomComm : public TscBaseIO {
  public:
    // `clock` stamps the bytes as they are read; it must outlive the component and be safe
    // to read from the receive thread.
    explicit TscCustomComm(GuiThread& gui, const Clock& clock = SystemClock::Shared());
    ~TscCustomComm() override;

    bool Active() const { return IsHandleValid(); }
    void SetActive(bool value);  // true may raise EComponentError; false never raises
    bool IsHandleValid() const { return handleValid_.load(); }

    uint32_t BaudRate() const { return CommCfg.BaudRate; }
    void SetBaudRate(uint32_t value);
    TParity Parity() const { return static_cast<TParity>(CommCfg.Parity); }
    void SetParity(TParity value);
    TStopBits StopBits() const { return static_cast<TStopBits>(CommCfg.StopBits); }
    void SetStopBits(TStopBits value);
    uint8_t ByteSize() const { return CommCfg.ByteSize; }
    void SetByteSize(uint8_t value);  // outside 4..8 stores 8
    char EventChar() const { return CommCfg.EvtChar; }
    void SetEventChar(char value);
    TStreamProtocol StreamProtocol() const { return fProtocol; }
    void SetStreamProtocol(TStreamProtocol value);
    bool RS485Mode() const { return fRS485Mode; }
    void SetRS485Mode(bool value);
    const Dcb& LineConfig() const { return CommCfg; }

    uint16_t BufferInSize() const { return fBufferInSize; }
    void SetBufferInSize(uint16_t value);
    uint16_t BufferOutSize() const { return fBufferOutSize; }
    void SetBufferOutSize(uint16_t value);
    uint32_t TimeoutRead() const { return fCommTimeouts.ReadIntervalTimeout; }
    void SetTimeoutRead(uint32_t value);
    uint32_t TimeoutWrite() const { return fCommTimeouts.WriteTotalTimeoutConstant; }
    void SetTimeoutWrite(uint32_t value);
    TTraceStates TraceStates() const { return fTraceStates; }
    void SetTraceStates(TTraceStates value);
    uint32_t EventMask() const;
    // Events are always processed on the GUI thread; nothing in the program handles them
    // anywhere else, so there is no setting to turn it off.
    bool UseMainThread() const { return true; }

    // After the port is lost, try to open the same port again every 2 s, until it opens,
    // the port is closed (Active := false) or this is cleared. A successful retry is an open
    // like any other, with its notifications. Off by default.
    bool KeepConnection() const { return fKeepConnection; }
    void SetKeepConnection(bool value);
    // Retries are running: the port was lost and has not come back yet.
    bool WaitingForPort() const { return keepTimer_.Running(); }
    // With KeepConnection: a port that is not there yet (an adapter that appears late after
    // the system starts) is waited for as after a loss, its opening told as a retry's.
    void WaitForPort() {
        if (fKeepConnection && !Active()) StartKeepConnection();
    }

    // Starts sending N bytes and returns at once; nothing happens on a closed port.
    void SendData(const uint8_t* Buff, uint32_t N);

    virtual std::string ComName() const { return "Unknown"; }
    const std::string& LastErrorString() const { return fLastErrorString; }
    // Why the last port was lost (code 0 where the system gave none, as for a hang-up).
    const PortError& LostError() const { return lostError_; }
    // Why the last port could not be opened.
    const PortError& OpenError() const { return openError_; }
    uint32_t ReadyForRead();
    uint32_t NotYetSend();
    uint32_t TotalReceived() const { return fTotalReceived; }
    // During OnAfterReceive: when the receive thread read the bytes being delivered.
    const LocalDateTime& ReceivedAt() const { return receivedAt_; }
    // Bytes read from the port that the queue to the GUI thread could not take (the GUI
    // thread was held up for longer than the queue holds), since the component was made.
    uint64_t LostInput() const { return lostInput_.load(); }
    // The receive thread's side: whether it reads the bytes (somebody takes them), and what
    // it could not queue.
    bool TakesInput() const { return takesInput_.load(); }
    void CountLostInput(uint32_t bytes) { lostInput_.fetch_add(bytes); }
    uint32_t TotalSent() const { return fTotalSent; }
    size_t ReceiveBufferSize() const { return glBuffer.size(); }

    TOnSent OnAfterSend;
    TOnTraceEvent OnTraceState;
    TOnCommErrorEvent OnCommError;

    // Run on the GUI thread for every queued event (see the class comment).
    void ProcessCommEvent(const CommEvent& event);

  protected:
    virtual DriverOpenResult CreateDeviceHandle() = 0;

    void DoOpen();
    void DoClose();
    // Releases the port; `Purge` drops what is still queued for sending. Without it, this
    // is the close after the port was lost.
    void CloseDevice(bool Purge);
    void StartThreads();
    void StopThreads();
    void PortLost();
    void StartKeepConnection();
    void KeepConnectionTick();
    void StopKeepConnection();
    void DoCommError(uint32_t CommCode, uint32_t SysError, uint8_t State);
    void DoTraceState(TTraceStates states);

    GuiThread& gui_;

  private:
    void ApplyDcb();
    void ApplyTimeouts();
    void ClearDeviceBuffers();
    // The receive thread read the bytes and asked the port: they are handed on with their
    // time, then what the port said is acted on.
    void DeliverTaken(const CommEvent& event);
    // Asks the port and reads on this thread (nobody took the bytes when they came).
    void ReadHere(const CommEvent& event, bool reads);
    void Deliver(const uint8_t* bytes, uint32_t count, const LocalDateTime& at);
    void ActOnEvent(uint32_t mask);

    const Clock& clock_;
    std::unique_ptr<SerialDriver> fDevice;  // the open port, until its threads are gone
    std::atomic<bool> handleValid_{false};
    std::atomic<bool> takesInput_{false};
    std::atomic<uint64_t> lostInput_{0};
    LocalDateTime receivedAt_;
    Dcb CommCfg;
    TStreamProtocol fProtocol = TStreamProtocol::spHardware;
    bool fRS485Mode = false;
    uint16_t fBufferInSize = 8192;
    uint16_t fBufferOutSize = 8192;
    CommTimeouts fCommTimeouts;
    TTraceStates fTraceStates = 0;
    std::string fLastErrorString;
    PortError lostError_;
    PortError openError_;
    uint32_t fTotalReceived = 0;
    uint32_t fTotalSent = 0;
    std::vector<uint8_t> glBuffer;  // receive buffer, allocated at every open
    CommStat Stat;

    CommEventQueue queue_;
    std::unique_ptr<TMsgThread> MsgThread;
    std::unique_ptr<TCommThread> CommThread;
    int processing_ = 0;  // ProcessCommEvent calls in progress
    bool fKeepConnection = false;
    KeepConnectionTimer keepTimer_;
};

}  // namespace quorvel
