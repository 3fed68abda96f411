#pragma once

// What every command of quorvel-cli runs in: its two streams, the user's formats, the stop
// request, and the link to a module with what its connection says on the way.
#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/stdin_notes.h"
#include "control/device_link.h"
#include "control/readouts.h"
#include "regional/date_time_text.h"
#include "regional/regional_settings.h"
#include "sync/event_loop.h"

namespace quorvel {

class AlarmCommand;

// What is opened for a port and named in messages: on Linux a name from /dev with its path.
std::string DevicePath(const std::string& port);

// The four values of a measurement as the monitor prints them: the readouts' texts, tab
// separated.
std::string ReadoutLine(Readouts& readouts, const MeasurementSet& m, int decimals,
                        const RegionalSettings& regional);

// The end of a command given --seconds (none without), on the clock Serve keeps.
std::chrono::steady_clock::time_point DeadlineAfter(std::optional<double> seconds);

// Every command that opens a port connects exactly as the window does and ends with the line
// "rx=<RxFrames> tx=<TxFrames> err=<ErrorFrames>", with " pub=<published> dropped=<dropped>"
// when it published the measurements.
//
// Thread safety: the calling thread serves as the GUI thread; `stop` may be set from a
// signal handler.
class CliSession final : private ParamFieldSink {
  public:
    using SteadyClock = std::chrono::steady_clock;

    CliSession(std::ostream& outStream, std::ostream& errStream, RegionalSettings regional,
               const Clock& clock, const std::atomic<bool>& stop);
    ~CliSession() override;

    std::ostream& out;
    std::ostream& err;
    const RegionalSettings& Regional() const { return regional_; }
    const std::atomic<bool>& StopFlag() const { return stop_; }
    DeviceLink& Link() { return *link_; }
    EventLoop& Loop() { return loop_; }
    // The decimals of the module's float answers.
    void SetDecimals(int decimals) { decimals_ = decimals; }

    // Connects to P, a port list entry or a device path; false (and a message) when the
    // port cannot be opened.
    bool Connect(const std::string& port, bool keepConnection = false);
    // Serves the loop until `done`, the deadline, a stop request or the port's loss.
    void Serve(SteadyClock::time_point deadline, const std::function<bool()>& done);
    bool PortLost() const { return portLost_; }
    // Lets what was sent leave, disconnects and prints the counters.
    void Finish();
    // Finish for the commands that stream until the end: a lost port is an error of theirs.
    int FinishStream(const std::string& port);

    // --alarm: the rules watched from now on, each beginning and end said on stderr:
    // "quorvel-cli: alarm NAME on at DATE TIME (in1=12,71)"; and with notes taken from
    // standard input (TakeNotesFromStdin), each line of it a note ("quorvel-cli: note at ...").
    void WatchEvents(const CliOptions& o);
    void TakeNotesFromStdin() { notesWanted_ = true; }
    // The time now, as the recorder stamps its records.
    LocalDateTime Now() const { return clock_.Now(); }

    // --publish: the publishing started (false and a message for a URL it cannot use). What it
    // finds is told on stderr while the loop is served; its end comes with Finish.
    bool StartPublishing(const CliOptions& o);

    // The module's answers since ClearAnswers, by code (pcFirmware for the firmware), and
    // those that are no value of their field, with why.
    void ClearAnswers();
    const std::map<int, std::string>& Answers() const { return answers_; }
    const std::map<int, std::string>& InvalidAnswers() const { return invalidAnswers_; }

  private:
    // Says so when a port that came back has sent no measurement for a while.
    void SilenceAfterReconnect();
    void TellPublishing();
    void FinishPublishing();

    int ParamDecimals() const override { return decimals_; }
    void ShowParamText(ParamCode code, const std::string& text) override;
    void SelectParamItem(ParamCode code, uint32_t index) override;
    void ShowFirmware(const std::string& text) override;

    RegionalSettings regional_;
    const Clock& clock_;
    const std::atomic<bool>& stop_;
    EventLoop loop_;
    std::unique_ptr<DeviceLink> link_;
    int decimals_ = 2;
    std::map<int, std::string> answers_;
    std::map<int, std::string> invalidAnswers_;
    bool portLost_ = false;
    std::string portName_;
    bool neverConnected_ = false;  // the port has not been open yet (waited for from the start)
    std::optional<SteadyClock::time_point> reconnectedAt_;
    std::unique_ptr<AlarmCommand> command_;  // --alarm-command
    bool notesWanted_ = false;
    std::unique_ptr<StdinNotes> notes_;
    uint64_t measurementsAtReconnect_ = 0;
};

}  // namespace quorvel
