#pragma once

#include <functional>
#include <string>

#include "alarm/event_line.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/param_commands.h"
#include "record/csv_recorder.h"
#include "regional/regional_settings.h"
#include "serial/tsc_comm.h"

namespace quorvel {

// What the connection panel and the status bar show of the link.
struct ConnectionView {
    std::string statusPanel = "Rozłączony";  // status bar panel 0
    std::string statusLabel1 = "* * *";      // state
    std::string statusLabel2 = "* * *";      // port
    std::string statusLabel3 = "* * *";      // line settings
    std::string connectCaption = "Połącz";
    bool connectEnabled = false;  // until the port list has been loaded once
    bool deviceBoxEnabled = true;
    bool refreshEnabled = true;
};

// The statistics tick's texts: the frame rate (status bar panel 1 and freq_label) and the
// counters (rx_label, tx_label, error_label).
struct StatisticsView {
    std::string rate;
    std::string rx;
    std::string tx;
    std::string errors;
    // Empty, or what says that bytes read from the port were lost because the program held
    // them up for longer than the queue from the port keeps them.
    std::string lostInput;
};

inline constexpr const char* kLineSettings = "115200:8:n:1";

// Why a port could not be opened, as the connection panel says it: busy, not allowed, not
// there, or the system's own text.
std::string ConnectRefusalText(const PortError& error);

// Opens and closes the link to the module and turns the frame counters into the texts the
// user sees. A port lost while connected (an unplugged adapter) is shown as a disconnect,
// with the recording file closed and everything written so far kept; unless the port
// component keeps the connection: then the link waits for the port ("Oczekiwanie na port"),
// the recording stays open, and when the port comes back the connect steps run again. Its
// firmware answer then tells whether the same module came back: another one's records start
// with the header line again, as a new run of the file.
//
// Thread safety: GUI thread only, like the receiver and the commands it works with.
class ConnectionControl {
  public:
    ConnectionControl(LinkState& link, FrameReceiver& receiver, TscComm& com,
                      ParamCommands& commands, CsvRecorder& recorder, RegionalSettings regional);
    ~ConnectionControl();
    ConnectionControl(const ConnectionControl&) = delete;
    ConnectionControl& operator=(const ConnectionControl&) = delete;

    // Connects to the port chosen in the port list (whose text is `deviceBoxText`), or
    // disconnects. A port that cannot be opened leaves the link as it was; the panel's status
    // says why (ConnectRefusalText), and the component's message is kept in LastConnectError.
    void ConnectButtonClick(const std::string& deviceBoxText);
    void RefreshPortList();
    StatisticsView DataFreqTimerTimer(double intervalSeconds = 1.0);

    const ConnectionView& View() const { return view_; }
    const std::string& LastConnectError() const { return lastConnectError_; }
    // The port was lost and is waited for.
    bool WaitingForPort() const { return waiting_; }
    // The port list's text of the port connected to; the module's firmware once it has said.
    const std::string& PortText() const { return portText_; }
    const std::string& Firmware() const { return firmware_; }
    // Called when the link went down by itself (the port was lost).
    std::function<void()> OnLinkLost;
    // Called when a lost port is waited for, and when it has come back.
    std::function<void()> OnWaitingForPort;
    std::function<void()> OnConnectedAgain;

    // The module's firmware answer. After a reconnect it tells whether the module that came
    // back is the one that was lost; the recording waits for it (CsvRecorder::HoldRecords).
    void FirmwareAnswered(const std::string& firmware);
    // Another module came back at the port: its records go on under a header of their own.
    std::function<void(const std::string& was, const std::string& now)> OnOtherModule;
    // What happened to the link, as a mark of the recording (the link's own hook, beside the
    // front end's): the port lost or back, another module; `text` says it to a person.
    std::function<void(EventKind kind, const std::string& text)> OnLinkEvent;

  private:
    void Mark(EventKind kind, const std::string& text);
    void Connect(const std::string& deviceBoxText);
    void Disconnect();
    // The connect steps once the port is open: the link is up, the module is asked for its
    // firmware, the panels say so.
    void LinkUp();

    LinkState& link_;
    FrameReceiver& receiver_;
    TscComm& com_;
    ParamCommands& commands_;
    CsvRecorder& recorder_;
    RegionalSettings regional_;
    ConnectionView view_;
    std::string lastConnectError_;
    std::string portText_;  // the port list's text of the port connected to
    bool waiting_ = false;
    std::string firmware_;           // of the module connected to, once it has said
    bool awaitingIdentity_ = false;  // reconnected, the firmware answer not come yet
};

}  // namespace quorvel
