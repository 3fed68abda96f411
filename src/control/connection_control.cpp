/*
 * Turns user clicks and the port component's notices into the link's connected state, the texts of
 * ConnectionView and marks for the recording. Connect opens the port. On success LinkUp marks the
 * link connected and asks the module for its firmware. On failure Connect either waits for a port
 * that is not there yet or shows a refusal text. The listener set up in the constructor handles a
 * lost port, by waiting or by a full disconnect. It also handles the port's return: the receiver
 * is reset and records are held until FirmwareAnswered decides whether the same module came back.
 */
#include "control/connection_control.h"

#include "regional/number_text.h"

namespace quorvel {

// Busy and, on Windows, AccessDenied give the same text. Any kind not listed falls back to the
// component's own text, or to a general text when that is empty.
std::string ConnectRefusalText(const PortError& error) {
    switch (error.kind) {
        case PortErrorKind::Busy:
            return "Port zajęty przez inny program";
        case PortErrorKind::AccessDenied:
#ifdef _WIN32
            // Windows answers so when another program holds the port.
            return "Port zajęty przez inny program";
#else
            return "Brak dostępu do portu (grupa dialout)";
#endif
        case PortErrorKind::NotFound:
            return "Nie ma takiego portu";
        default:
            return error.text.empty() ? "Nie można otworzyć portu" : error.text;
    }
}

ConnectionControl::ConnectionControl(LinkState& link, FrameReceiver& receiver, TscComm& com,
                                     ParamCommands& commands, CsvRecorder& recorder,
                                     RegionalSettings regional)
    : link_(link),
      receiver_(receiver),
      com_(com),
      commands_(commands),
      recorder_(recorder),
      regional_(std::move(regional)) {
    // The listener is keyed by `this`, the same key the destructor passes to NotifyDelete.
    com_.NotifyAdd(this, [this](TscBaseIO*, int code) {
        // The component closed a port it lost; a disconnect of our own has cleared
        // Connected before closing.
        if (code == kListenerClosed && link_.Connected) {
            // While waiting, Connected is cleared but the recorder is not closed, so the recording
            // keeps its file. waiting_ makes the next opened notice count as the port's return.
            if (com_.WaitingForPort()) {
                link_.Connected = false;
                waiting_ = true;
                view_.statusPanel = "Oczekiwanie na port";
                view_.statusLabel1 = "Oczekiwanie na port";
                Mark(EventKind::PortLost, "utracono port " + portText_ + "; oczekiwanie na powrót");
                if (OnWaitingForPort) OnWaitingForPort();
            } else {
                // Without waiting, the loss is a full Disconnect, which also closes the record
                // file, before the mark is written.
                Disconnect();
                Mark(EventKind::PortLost, "utracono port " + portText_);
                if (OnLinkLost) OnLinkLost();
            }
        } else if (code == kListenerOpened && waiting_) {
            waiting_ = false;
            receiver_.Reset();  // half a frame from before the loss is no frame
            // Whatever appears at the path is not yet known to be the module that was lost.
            awaitingIdentity_ = true;
            // Held before LinkUp, because LinkUp asks for the firmware and records must wait until
            // FirmwareAnswered calls ReleaseRecords.
            recorder_.HoldRecords();
            LinkUp();
            Mark(EventKind::PortBack, "port " + portText_ + " znów dostępny");
            if (OnConnectedAgain) OnConnectedAgain();
        }
    });
}

void ConnectionControl::Mark(EventKind kind, const std::string& text) {
    if (OnLinkEvent) OnLinkEvent(kind, text);
}

ConnectionControl::~ConnectionControl() {
    com_.NotifyDelete(this);
}

void ConnectionControl::ConnectButtonClick(const std::string& deviceBoxText) {
    if (link_.Connected || waiting_) {
        Disconnect();
    } else {
        Connect(deviceBoxText);
    }
}

void ConnectionControl::FirmwareAnswered(const std::string& firmware) {
    // Outside a reconnect only the first answer is kept, so firmware_ stays the identity of the
    // module first connected to.
    if (!awaitingIdentity_) {
        if (firmware_.empty()) firmware_ = firmware;
        return;
    }
    awaitingIdentity_ = false;
    // An empty firmware_ (no answer before the loss) cannot show a different module, so it counts
    // as the same one. For example, "1.2" before and "1.3" now gives other = true.
    const bool other = !firmware_.empty() && firmware != firmware_;
    // Records are released in both cases. `other` decides whether the held records start under a
    // fresh header.
    recorder_.ReleaseRecords(other);
    if (other) {
        const std::string was = firmware_;
        firmware_ = firmware;
        view_.statusPanel = "Połączony z innym modułem   " + portText_ + ":" + kLineSettings;
        Mark(EventKind::ModuleChanged, "inny moduł: firmware " + firmware + " (był " + was + ")");
        if (OnOtherModule) OnOtherModule(was, firmware);
    }
}

void ConnectionControl::Connect(const std::string& deviceBoxText) {
    // The receiver and the identity of any earlier link are cleared first, so the first firmware
    // answer after this is taken as this module's identity.
    receiver_.Reset();
    firmware_.clear();
    awaitingIdentity_ = false;
    try {
        // SetActive throws when the port cannot open. The lines after it run only on success, so
        // lastConnectError_ is cleared only then.
        com_.SetActive(true);
        portText_ = deviceBoxText;
        LinkUp();
        lastConnectError_.clear();
    } catch (const std::exception& e) {
        lastConnectError_ = e.what();
        PortError error = com_.OpenError();
        // A failure the component did not classify still gets a kind, Other, carrying the
        // exception's text for ConnectRefusalText.
        if (error.kind == PortErrorKind::None) error = {PortErrorKind::Other, 0, e.what()};
        // NotFound with KeepConnection turns into waiting: when the port appears, the listener's
        // opened branch finishes the connect through LinkUp.
        if (error.kind == PortErrorKind::NotFound && com_.KeepConnection()) {
            // Not there yet: waited for as after a loss, and connected when it comes.
            portText_ = deviceBoxText;
            waiting_ = true;
            com_.WaitForPort();
            view_.deviceBoxEnabled = false;
            view_.refreshEnabled = false;
            view_.connectCaption = "Rozłącz";
            view_.statusPanel = "Oczekiwanie na port";
            view_.statusLabel1 = "Oczekiwanie na port";
            view_.statusLabel2 = deviceBoxText;
            view_.statusLabel3 = kLineSettings;
            if (OnWaitingForPort) OnWaitingForPort();
            return;
        }
        // Any other failure leaves Connected and the button caption as they were; only the status
        // labels change.
        view_.statusLabel1 = "Błąd połączenia";
        view_.statusLabel2 = deviceBoxText;
        view_.statusLabel3 = ConnectRefusalText(error);
    }
}

// Shared by Connect and by the listener when a lost port reopens, so both paths ask for the
// firmware.
void ConnectionControl::LinkUp() {
    link_.Connected = true;
    view_.deviceBoxEnabled = false;
    view_.statusPanel = "Połączony   " + portText_ + ":" + kLineSettings;
    view_.statusLabel1 = "Połączony";
    view_.statusLabel2 = portText_;
    view_.statusLabel3 = kLineSettings;
    view_.connectCaption = "Rozłącz";
    commands_.ReadParam(pcFirmware);
    view_.refreshEnabled = false;
}

void ConnectionControl::Disconnect() {
    waiting_ = false;
    awaitingIdentity_ = false;
    // Connected goes false before SetActive(false), so the closed notice this causes fails the
    // listener's Connected test and is not taken for a lost port.
    link_.Connected = false;
    com_.SetActive(false);
    view_.deviceBoxEnabled = true;
    view_.statusPanel = "Rozłączony";
    view_.statusLabel1 = "Rozłączony";
    view_.connectCaption = "Połącz";
    recorder_.CloseRecordFile();
    view_.refreshEnabled = true;
}

// Reloading the list enables the connect button, which starts disabled until the first load.
void ConnectionControl::RefreshPortList() {
    com_.Update();
    view_.deviceBoxEnabled = true;
    view_.connectEnabled = true;
    link_.Connected = false;
}

StatisticsView ConnectionControl::DataFreqTimerTimer(double intervalSeconds) {
    LinkStats& stats = link_.Stats;
    // Frames counted since the last tick, divided by the interval. For example, 250 frames over
    // 2.0 s gives 125 Hz, written with two decimals by the regional settings. The counter is
    // zeroed so that each tick measures only its own interval.
    stats.FrameRate = static_cast<float>(stats.RateFrames / intervalSeconds);
    stats.RateFrames = 0;
    StatisticsView texts;
    texts.rate = FormatFixed(stats.FrameRate, 2, regional_) + " Hz";
    texts.tx = std::to_string(stats.TxFrames);
    texts.rx = std::to_string(stats.RxFrames);
    texts.errors = std::to_string(stats.ErrorFrames);
    // The text appears only while the component's count of lost bytes is above zero; otherwise
    // lostInput stays empty.
    if (const uint64_t lost = com_.LostInput(); lost > 0) {
        texts.lostInput =
            "Program nie nadążył odebrać danych z portu: utracono " + std::to_string(lost) + " B";
    }
    return texts;
}

}  // namespace quorvel
