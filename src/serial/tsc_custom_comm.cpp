#include "serial/tsc_custom_comm.h"

#include <algorithm>

namespace quorvel {

namespace {

// How often a lost port is tried again.
constexpr std::chrono::milliseconds kKeepConnectionPeriod{2000};

}  // namespace

TscCustomComm::TscCustomComm(GuiThread& gui, const Clock& clock)
    : gui_(gui), clock_(clock), keepTimer_(gui, kKeepConnectionPeriod) {
    // Settings no property sets come from the system's default configuration of COM1.
    LoadDefaultLineConfig(CommCfg);
    CommCfg.DCBlength = 28;
}

TscCustomComm::~TscCustomComm() {
    StopKeepConnection();
    OnTraceState = nullptr;
    DoClose();
    StopThreads();
}

void TscCustomComm::SetActive(bool value) {
    if (!value) StopKeepConnection();  // closing a port that is waited for stops the wait
    if (value == Active()) return;
    if (value) {
        DoOpen();
    } else {
        DoClose();
    }
}

void TscCustomComm::DoOpen() {
    openError_ = {};
    if (processing_ > 0) {
        // A receive or event handler: the message thread waits for this very call, and
        // opening replaces it. Refused, rather than waiting for itself; a reconnect belongs
        // on the GUI thread's own turn (a timer), after the delivery.
        fLastErrorString = "Device \"" + ComName() + "\" cannot be opened while it delivers";
        openError_ = {PortErrorKind::Other, 0, "the port is busy delivering"};
        DoFatalError(kPortErrorCode, kNoDetail, kRaise, fLastErrorString);
        return;
    }
    DoClose();
    fTotalReceived = 0;
    fTotalSent = 0;
    DriverOpenResult opened = CreateDeviceHandle();
    if (!opened.driver) {
        openError_ = opened.error;
        fLastErrorString = "Device \"" + ComName() + "\" Open Error !!!\r" + opened.error.text;
        DoFatalError(kPortErrorCode, kNoDetail, kRaise, fLastErrorString);
        return;
    }
    fDevice = std::move(opened.driver);
    handleValid_.store(true);
    if (OnOpen) {
        try {
            OnOpen(this);
        } catch (...) {
        }
    }
    glBuffer.assign(std::max<size_t>(fBufferInSize, 8192), 0);
    CommStat cleared;
    fDevice->ClearError(cleared);
    fDevice->Setup(CommCfg, fBufferInSize, fBufferOutSize, fCommTimeouts);
    SetTraceStates(fTraceStates);
    // What the device sent while the port was closed waited in its input: the frames of
    // seconds ago are not measurements of now. Dropped before anything is read.
    fDevice->Purge();
    takesInput_.store(HasReceiver() || (fTraceStates & tsRxChar));
    // The queue exists before either thread, so an event that comes at once is kept: no
    // pause is needed for the threads to get going.
    StartThreads();
    StopKeepConnection();
    DoNotify(kListenerOpened);
}

void TscCustomComm::DoClose() {
    if (IsHandleValid()) {
        try {
            CloseDevice(true);
        } catch (...) {
            handleValid_.store(false);
            if (fDevice) fDevice->Close();
        }
    }
    // Also the threads left over from a lost port: they have ended or are about to.
    StopThreads();
    DoTraceState(tsTxEmpty);
}

void TscCustomComm::CloseDevice(bool Purge) {
    if (Purge && NotYetSend() > 0) ClearDeviceBuffers();
    glBuffer.clear();
    glBuffer.shrink_to_fit();
    handleValid_.store(false);
    if (fDevice) fDevice->Close();
    if (OnClose) {
        try {
            OnClose(this);
        } catch (...) {
        }
    }
    DoNotify(kListenerClosed);
}

void TscCustomComm::StartThreads() {
    StopThreads();
    MsgThread = std::make_unique<TMsgThread>(*this, queue_, gui_);
    CommThread = std::make_unique<TCommThread>(*this, *fDevice, queue_, gui_, clock_);
}

void TscCustomComm::StopThreads() {
    if (CommThread) CommThread->Terminate();
    if (MsgThread) MsgThread->Terminate();
    // Inside ProcessCommEvent the message thread is waiting for this very call: it ends
    // by itself once the call returns, and is joined at the next open, close or at the end.
    if (processing_ > 0) return;
    CommThread.reset();  // first, so it never queues for a message thread that is gone
    MsgThread.reset();
    queue_.Clear();
    if (!IsHandleValid()) fDevice.reset();
}

void TscCustomComm::ProcessCommEvent(const CommEvent& event) {
    if (!IsHandleValid()) return;  // queued before the port was closed
    ++processing_;
    // Whether the bytes are taken: with nobody to hand them to they stay queued.
    const bool reads = HasReceiver() || (fTraceStates & tsRxChar);
    takesInput_.store(reads);
    try {
        if (event.kind == CommEvent::Lost) {
            lostError_ = event.error;
            PortLost();
        } else if (event.asked) {
            DeliverTaken(event);
        } else {
            ReadHere(event, reads);
        }
    } catch (const std::exception& e) {
        DoFatalError(kPortErrorCode, kNoDetail, kShowOnly, e.what());
    }
    --processing_;
}

void TscCustomComm::DeliverTaken(const CommEvent& event) {
    Stat = event.stat;
    if (!event.bytes.empty()) {
        Deliver(event.bytes.data(), static_cast<uint32_t>(event.bytes.size()), event.receivedAt);
        if (!IsHandleValid()) return;  // the handler closed the port
    }
    ActOnEvent(event.mask);
}

void TscCustomComm::ReadHere(const CommEvent& event, bool reads) {
    if (!fDevice->ClearError(Stat)) return;  // the port can no longer be asked: dropped
    if (Stat.errors == 0 && (event.mask & EV_RXCHAR) && Stat.inQueue > 0 && reads) {
        do {
            const auto n = static_cast<uint32_t>(std::min<size_t>(Stat.inQueue, glBuffer.size()));
            if (!fDevice->Read(glBuffer.data(), n)) break;
            Deliver(glBuffer.data(), n, clock_.Now());
            // The handler may have closed the port.
            if (!IsHandleValid() || !fDevice->ClearError(Stat)) break;
        } while (Stat.inQueue > 0);
        // With nobody to hand them to, the bytes stay queued for a later reader.
    }
    if (!IsHandleValid()) return;
    ActOnEvent(event.mask);
    if (IsHandleValid()) fDevice->InputDrained(reads);
}

void TscCustomComm::Deliver(const uint8_t* bytes, uint32_t count, const LocalDateTime& at) {
    fTotalReceived += count;
    receivedAt_ = at;
    DoReceive(bytes, count);
}

void TscCustomComm::ActOnEvent(uint32_t mask) {
    if (Stat.errors == kPortLostErrors) {
        lostError_ = {PortErrorKind::DeviceLost, 0, "all line errors at once"};
        PortLost();
    } else if (Stat.errors != 0) {
        DoCommError(Stat.errors, kNoSystemError, Stat.state);
    } else {
        if ((mask & EV_TXEMPTY) && (fTraceStates & tsTxEmpty) && OnAfterSend) OnAfterSend(this);
        const TTraceStates states = TraceStatesOf(mask);
        if (states != 0) DoTraceState(states);
    }
}

void TscCustomComm::PortLost() {
    // The retries start before the close is told, so that listeners see it is waited for.
    if (fKeepConnection) StartKeepConnection();
    CloseDevice(false);
}

void TscCustomComm::SetKeepConnection(bool value) {
    fKeepConnection = value;
    if (!value) StopKeepConnection();
}

void TscCustomComm::StartKeepConnection() {
    keepTimer_.Start([this] { KeepConnectionTick(); });
}

void TscCustomComm::KeepConnectionTick() {
    if (Active() || !fKeepConnection) {
        StopKeepConnection();
        return;
    }
    try {
        DoOpen();  // the same port, by the same name or path; stops the retries when it opens
    } catch (const EComponentError&) {
        // Not there yet: the next tick tries again.
    }
}

void TscCustomComm::StopKeepConnection() {
    keepTimer_.Stop();
}

void TscCustomComm::SendData(const uint8_t* Buff, uint32_t N) {
    if (!IsHandleValid()) return;
    uint32_t error = 0;
    if (fDevice->WriteNoWait(Buff, N, error)) {
        fTotalSent += N;
    } else {
        DoCommError(kNoLineErrors, error, kNoLineState);
    }
}

uint32_t TscCustomComm::ReadyForRead() {
    CommStat stat;
    return IsHandleValid() && fDevice->ClearError(stat) ? stat.inQueue : 0;
}

uint32_t TscCustomComm::NotYetSend() {
    CommStat stat;
    return IsHandleValid() && fDevice->ClearError(stat) ? stat.outQueue : 0;
}

void TscCustomComm::ClearDeviceBuffers() {
    if (IsHandleValid()) fDevice->Purge();
}

void TscCustomComm::DoCommError(uint32_t CommCode, uint32_t SysError, uint8_t State) {
    bool flush = false;
    if (OnCommError) OnCommError(this, CommCode, SysError, State, flush);
    if (flush) ClearDeviceBuffers();
}

void TscCustomComm::DoTraceState(TTraceStates states) {
    if (OnTraceState) OnTraceState(this, states);
}

void TscCustomComm::ApplyDcb() {
    ApplyDcbFlags(CommCfg, fProtocol, fRS485Mode);
    if (IsHandleValid()) fDevice->SetLine(CommCfg);
}

void TscCustomComm::ApplyTimeouts() {
    if (IsHandleValid()) fDevice->SetTimeouts(fCommTimeouts);
}

void TscCustomComm::SetBaudRate(uint32_t value) {
    CommCfg.BaudRate = value;
    ApplyDcb();
}

void TscCustomComm::SetParity(TParity value) {
    CommCfg.Parity = static_cast<uint8_t>(value);
    if (value == TParity::pNone) {
        CommCfg.flags &= ~Dcb::fParity;
    } else {
        CommCfg.flags |= Dcb::fParity;
    }
    ApplyDcb();
}

void TscCustomComm::SetStopBits(TStopBits value) {
    CommCfg.StopBits = static_cast<uint8_t>(value);
    ApplyDcb();
}

void TscCustomComm::SetByteSize(uint8_t value) {
    CommCfg.ByteSize = (value < 4 || value > 8) ? 8 : value;
    ApplyDcb();
}

void TscCustomComm::SetEventChar(char value) {
    CommCfg.EvtChar = value;
    ApplyDcb();
}

void TscCustomComm::SetStreamProtocol(TStreamProtocol value) {
    fProtocol = value;
    ApplyDcb();
}

void TscCustomComm::SetRS485Mode(bool value) {
    fRS485Mode = value;
    ApplyDcb();
}

void TscCustomComm::SetBufferInSize(uint16_t value) {
    fBufferInSize = value;
    if (IsHandleValid()) fDevice->SetBufferSizes(fBufferInSize, fBufferOutSize);
}

void TscCustomComm::SetBufferOutSize(uint16_t value) {
    fBufferOutSize = value;
    if (IsHandleValid()) fDevice->SetBufferSizes(fBufferInSize, fBufferOutSize);
}

void TscCustomComm::SetTimeoutRead(uint32_t value) {
    fCommTimeouts.ReadIntervalTimeout = value;
    ApplyTimeouts();
}

void TscCustomComm::SetTimeoutWrite(uint32_t value) {
    fCommTimeouts.WriteTotalTimeoutConstant = value;
    ApplyTimeouts();
}

uint32_t TscCustomComm::EventMask() const {
    // RS-485 direction switching is the driver's on every supported system: no TXEMPTY.
    return EventMaskFor(fTraceStates, false);
}

void TscCustomComm::SetTraceStates(TTraceStates value) {
    fTraceStates = value;
    if (IsHandleValid()) fDevice->SetEventMask(EventMask());
}

}  // namespace quorvel
