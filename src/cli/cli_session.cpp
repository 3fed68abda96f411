/*
 * Gives the CLI commands their device link without a window. A CliSession owns an event loop and a
 * DeviceLink, and serves as the link's parameter sink, collecting answers in text maps. Commands
 * call Connect, optionally StartPublishing and WatchEvents, then Serve. Serve drives the loop
 * until a deadline, a stop request, a lost port or the command's own done test. FinishStream or
 * Finish then drains, disconnects and reports. Link callbacks set the flags and timestamps that
 * Serve's passes read; messages go to err and the final counters to out.
 */
#include "cli/cli_session.h"

#include <charconv>
#include <cstdlib>
#include <ostream>

#include "cli/exit_codes.h"
#include "control/alarm_command.h"
#include "link/measurement_set.h"
#include "link/param_table.h"
#include "regional/number_text.h"
#include "serial/serial_driver.h"
#include "sim/demo_port.h"

namespace quorvel {

std::chrono::steady_clock::time_point DeadlineAfter(std::optional<double> seconds) {
    using SteadyClock = std::chrono::steady_clock;
    // Without --seconds the deadline is the latest time point, which the loop never reaches.
    if (!seconds) return SteadyClock::time_point::max();
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                    std::chrono::duration<double>(*seconds));
}

std::string DevicePath(const std::string& port) {
#ifdef _WIN32
    return port;
#else
    // On Windows the port name is used as is; elsewhere every name except the demo port's becomes
    // its system path.
    return port == kDemoPortName ? port : SystemPortPath(port);
#endif
}

std::string ReadoutLine(Readouts& readouts, const MeasurementSet& m, int decimals,
                        const RegionalSettings& regional) {
    // The four channel texts, separated by tabs on one line.
    const auto texts = readouts.Texts(m, decimals, {}, regional);
    return texts[0] + '\t' + texts[1] + '\t' + texts[2] + '\t' + texts[3];
}

CliSession::CliSession(std::ostream& outStream, std::ostream& errStream, RegionalSettings regional,
                       const Clock& clock, const std::atomic<bool>& stop)
    : out(outStream), err(errStream), regional_(std::move(regional)), clock_(clock), stop_(stop) {
    // The session is itself the link's parameter sink, so the module's answers arrive in
    // ShowParamText, SelectParamItem and ShowFirmware.
    ParamFieldSink& fields = *this;
    link_ = std::make_unique<DeviceLink>(loop_, fields, clock, regional_);
    link_->com.ShowErrorBox = [this](const std::string& message) { err << message << '\n'; };
    // Serve checks this flag and stops at its next pass.
    link_->connection.OnLinkLost = [this] { portLost_ = true; };
    link_->connection.OnWaitingForPort = [this] {
        err << "quorvel-cli: " << DevicePath(portName_)
            << (neverConnected_ ? ": not there yet, waiting for it\n"
                                : ": port lost, waiting for it to return\n");
    };
    link_->connection.OnConnectedAgain = [this] {
        err << "quorvel-cli: " << DevicePath(portName_)
            << (neverConnected_ ? ": connected\n" : ": connected again\n");
        // From here on, the messages say "again".
        neverConnected_ = false;
        // The time and measurement count at the reconnect, which SilenceAfterReconnect compares
        // against.
        reconnectedAt_ = SteadyClock::now();
        measurementsAtReconnect_ = link_->MeasurementCount();
    };
    link_->connection.OnOtherModule = [this](const std::string& was, const std::string& now) {
        err << "quorvel-cli: " << DevicePath(portName_) << ": another module came back (firmware "
            << now << ", was " << was << "); its records follow a header of their own\n";
    };
}

CliSession::~CliSession() = default;

bool CliSession::Connect(const std::string& port, bool keepConnection) {
    portName_ = port;
    link_->com.SetKeepConnection(keepConnection);
    link_->connection.RefreshPortList();
    if (port == kDemoPortName) {
        // The demo port is selected by number, not by path.
        link_->com.SetComPortNo(kDemoPortNumber);
    } else {
        // A system port is opened by its path, so that every message names the device.
        link_->com.SetPortPath(DevicePath(port));
    }
    // The flag is set before the click, which may connect at once. While it stays set, the waiting
    // messages say the port was never there.
    neverConnected_ = true;
    link_->connection.ConnectButtonClick(port);
    if (link_->state.Connected) neverConnected_ = false;
    // A port not there yet is waited for with --keep-connection.
    if (link_->state.Connected || link_->connection.WaitingForPort()) return true;
    // The component's message, its carriage return made a line break for the terminal.
    std::string message = link_->connection.LastConnectError();
    // Each '\r' gets a '\n' after it, and the search resumes past both: "a\rb" becomes "a\r\nb".
    for (size_t at = message.find('\r'); at != std::string::npos; at = message.find('\r', at + 2)) {
        message.insert(at + 1, "\n");
    }
    err << message << '\n';
#ifndef _WIN32
    // An access-denied error gets a hint about the group membership that serial ports need.
    if (link_->com.OpenError().kind == PortErrorKind::AccessDenied) {
        err << "quorvel-cli: " << DevicePath(port)
            << ": no access; serial ports belong to the group dialout: "
               "sudo usermod -aG dialout $USER, then log in again\n";
    }
#endif
    return false;
}

void CliSession::Serve(SteadyClock::time_point deadline, const std::function<bool()>& done) {
    while (!done() && !stop_.load() && !portLost_ && SteadyClock::now() < deadline) {
        // The loop runs in steps of at most 20 ms, so the checks below run several times a second
        // even when the loop is idle. No step goes past the deadline.
        loop_.RunUntil(std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(20)));
        SilenceAfterReconnect();
        TellPublishing();
        // The second argument is true while connected or while waiting for the port to return.
        link_->alarms.Tick(SteadySeconds(),
                           link_->state.Connected || link_->connection.WaitingForPort());
        if (command_) command_->Reap();
        if (notes_) {
            // Each line taken from standard input becomes a note event stamped with the wall
            // clock.
            for (std::string& note : notes_->Take()) {
                link_->alarms.Mark(EventKind::Note, clock_.Now(), std::move(note));
            }
        }
    }
}

bool CliSession::StartPublishing(const CliOptions& o) {
    portName_ = o.port;
    // InfluxDB is set up first and apart from MQTT; either may be given alone.
    if (!o.influx.empty()) {
        std::string error;
        // The password comes from the environment, not from the URL typed on the command line.
        const char* password = std::getenv("QUORVEL_INFLUX_PASSWORD");
        auto target = ParseInfluxUrl(o.influx, error, password ? password : "");
        if (!target) {
            err << "quorvel-cli: --influx " << UrlWithoutPassword(o.influx) << ": " << error
                << '\n';
            return false;
        }
        target->caFile = o.influxCa;
        InfluxWriter::Options options;
        options.target = *target;
        options.queuePoints = o.publishQueue;
        // Points are tagged with the bench name and the port.
        link_->influx = std::make_unique<LinkInflux>(options, InfluxTags{BenchName(o), o.port});
    }
    // Without --publish, the session uses the InfluxDB writer alone, if any, and reports success.
    if (o.publish.empty()) return true;
    std::string error;
    const char* password = std::getenv("QUORVEL_MQTT_PASSWORD");
    const auto target = ParsePublishUrl(o.publish, error, password ? password : "");
    if (!target) {
        err << "quorvel-cli: --publish " << o.publish << ": " << error << '\n';
        return false;
    }
    LinkPublishing::Options options;
    options.mqtt.target = *target;
    options.mqtt.target.caFile = o.publishCa;
    options.mqtt.queueMessages = o.publishQueue;
    options.discoveryPrefix = o.haDiscovery;
    options.lineProtocol = o.publishInflux;
    options.bench = BenchName(o);
    link_->StartPublishing(options, clock_.Now());
    // Sends the info at once and prints any notices raised by starting.
    TellPublishing();
    return true;
}

void CliSession::TellPublishing() {
    if (link_->influx) {
        // InfluxDB notices are printed on each call, whether or not MQTT publishing runs.
        for (const PublishNotice& notice : link_->influx->Writer().TakeNotices()) {
            err << "quorvel-cli: influx: " << notice.text << '\n';
        }
    }
    if (!link_->publishing) return;
    const MeasurementSet& m = link_->measurements;
    // The info is rebuilt on each call from the current channel modes, the firmware answer and the
    // decimals, so it follows changes to them. Reading the firmware entry creates an empty one if
    // none has been answered yet.
    PublishInfo info{QUORVEL_VERSION_TEXT,
                     portName_,
                     answers_[pcFirmware],
                     {"Wejście 1", "Wejście 2", "Funkcja 1", "Funkcja 2"},
                     {InputUnit(m.Ch1Mode), InputUnit(m.Ch2Mode), "", ""},
                     {decimals_, decimals_, decimals_, decimals_}};
    link_->publishing->SetInfo(info);
    for (const PublishNotice& notice : link_->publishing->Publisher().TakeNotices()) {
        err << "quorvel-cli: mqtt: " << notice.text << '\n';
    }
}

void CliSession::FinishPublishing() {
    if (link_->influx) {
        InfluxWriter& writer = link_->influx->Writer();
        // The wait is announced only when points are still queued. Finish waits at most 5 s.
        if (writer.Queued() > 0) {
            err << "quorvel-cli: influx: waiting for the database to take the last "
                << writer.Queued() << " points\n";
        }
        writer.Finish(std::chrono::seconds(5));
    }
    if (!link_->publishing) {
        // Without MQTT, notices from the InfluxDB writer's finish are still printed.
        TellPublishing();
        return;
    }
    MqttPublisher& publisher = link_->publishing->Publisher();
    if (publisher.Queued() > 0) {
        err << "quorvel-cli: mqtt: waiting for the broker to take the last " << publisher.Queued()
            << " messages\n";
    }
    // The link's publishing finishes first, then the publisher gets up to 5 s to hand over what is
    // queued. The notices raised meanwhile are printed last.
    link_->publishing->Finish();
    publisher.Finish(std::chrono::seconds(5));
    TellPublishing();
}

void CliSession::SilenceAfterReconnect() {
    // A device that came back at the path but sends nothing is said to, once.
    constexpr auto kSilence = std::chrono::seconds(5);
    if (!reconnectedAt_) return;
    // Any new measurement since the reconnect ends the watch.
    if (link_->MeasurementCount() != measurementsAtReconnect_) {
        reconnectedAt_.reset();
        return;
    }
    // Example: reconnected with 120 measurements counted and still 120 after 5 s gives the message
    // once, then the watch ends.
    if (SteadyClock::now() - *reconnectedAt_ < kSilence) return;
    err << "quorvel-cli: " << DevicePath(portName_) << ": connected again, but no measurements for "
        << std::chrono::duration_cast<std::chrono::seconds>(kSilence).count() << " s\n";
    reconnectedAt_.reset();
}

void CliSession::Finish() {
    // The port takes the bytes over at once; let them leave before closing drops them.
    const auto limit = SteadyClock::now() + std::chrono::seconds(2);
    // Polled every 5 ms for at most 2 s, and only while connected.
    while (link_->state.Connected && link_->com.NotYetSend() > 0 && SteadyClock::now() < limit) {
        loop_.RunFor(std::chrono::milliseconds(5));
    }
    // The connect button is clicked again only while connected or waiting for the port, before
    // publishing finishes.
    if (link_->state.Connected || link_->connection.WaitingForPort()) {
        link_->connection.ConnectButtonClick(portName_);
    }
    FinishPublishing();
    // Reported only when some bytes were lost.
    if (const uint64_t lost = link_->com.LostInput(); lost > 0) {
        err << "quorvel-cli: " << lost
            << " bytes read from the port were lost: the program did not take them in time\n";
    }
    const LinkStats& stats = link_->state.Stats;
    // One summary line on out: the frame counts, then MQTT and InfluxDB counters only for the ones
    // in use.
    out << "rx=" << stats.RxFrames << " tx=" << stats.TxFrames << " err=" << stats.ErrorFrames;
    if (link_->publishing) {
        out << " pub=" << link_->publishing->Publisher().Published()
            << " dropped=" << link_->publishing->Publisher().Dropped();
    }
    if (link_->influx) {
        out << " influx=" << link_->influx->Writer().Written()
            << " influx-dropped=" << link_->influx->Writer().Dropped();
    }
    out << '\n';
}

int CliSession::FinishStream(const std::string& port) {
    // Ended (a signal, the time up) while waiting for a lost port: the end of the recording
    // is missing, and that is said.
    const bool away = link_->connection.WaitingForPort();
    // away is read before Finish, which ends the wait for the port.
    Finish();
    if (away) {
        err << "quorvel-cli: " << DevicePath(port) << ": ended while the port was still away\n";
        return kExitNoPort;
    }
    // The checks run in this order: still away, then nothing ever received with no port lost, then
    // a lost port with its error.
    if (!portLost_ && link_->state.Stats.RxFrames == 0) {
        err << "quorvel-cli: " << DevicePath(port) << ": the module did not answer\n";
        return kExitNoAnswer;
    }
    if (!portLost_) return kExitOk;
    const TscComm& com = link_->com;
    err << "quorvel-cli: " << DevicePath(port) << ": port lost (";
    const PortError& lost = com.LostError();
    // A zero code has no system error to show, only the text.
    if (lost.code != 0) err << "system error " << lost.code << ": ";
    err << lost.text << ")\n";
    return kExitNoPort;
}

void CliSession::WatchEvents(const CliOptions& o) {
    AlarmWatch& alarms = link_->alarms;
    // Rules are set with both the wall time and the steady seconds.
    alarms.SetRules(o.alarms, clock_.Now(), SteadySeconds());
    if (!o.alarmCommand.empty()) command_ = std::make_unique<AlarmCommand>(o.alarmCommand);
    alarms.OnEvent = [this](const RecordingEvent& event, const AlarmChange* change) {
        // Only alarm changes and notes are reported; other events pass silently.
        if (change == nullptr && event.kind != EventKind::Note) return;
        const RecorderOptions& options = link_->recorder.Options();
        const EventLineFormat format{options.saveMsec, options.decimals};
        const std::string when = EventTimeText(event.when, format, regional_);
        if (change == nullptr) {
            err << "quorvel-cli: note at " << when << ": " << event.text << '\n';
            return;
        }
        const AlarmRule& rule = link_->alarms.Evaluator().Rules()[change->rule];
        err << "quorvel-cli: alarm " << rule.name << (change->on ? " on" : " off") << " at "
            << when;
        // The channel's value is shown when the event carries one.
        if (event.value) {
            err << " (" << kChannelKeys[static_cast<size_t>(rule.channel)] << '='
                << EventValueText(event, format, regional_) << ')';
        }
        err << '\n';
        std::string error;
        // The command runs for every change, on and off. A start failure is reported and serving
        // goes on.
        if (command_ && !command_->Run(AlarmCommandArguments(event, format, regional_), error)) {
            err << "quorvel-cli: --alarm-command " << command_->Program()
                << ": cannot be started: " << error << '\n';
        }
    };
    // Notes are read from standard input only when they were asked for and standard input delivers
    // lines.
    if (notesWanted_ && StdinTakesLines()) notes_ = std::make_unique<StdinNotes>();
}

void CliSession::ClearAnswers() {
    // Both maps are cleared, so a stale range complaint does not outlive its answer.
    answers_.clear();
    invalidAnswers_.clear();
}

void CliSession::ShowParamText(ParamCode code, const std::string& text) {
    answers_[code] = text;
    // An integer outside what the module takes (a float's bits, a NaN) is no value of it.
    const ParamField* field = FindParamField(code);
    // Only integer fields are range-checked; others are kept as text.
    if (field == nullptr || field->kind != FieldKind::Integer) return;
    uint64_t value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text not read as unsigned (such as "-1") or outside the field's bounds is noted. With bounds
    // 0..100, "250" is noted as "250 is outside 0..100".
    if (read.ec != std::errc() || value < field->lower || value > field->upper) {
        invalidAnswers_[code] = text + " is outside " + std::to_string(field->lower) + ".." +
                                std::to_string(field->upper);
    }
}

void CliSession::SelectParamItem(ParamCode code, uint32_t index) {
    // An index the list does not have leaves the window's list with no selection.
    const ParamField* field = FindParamField(code);
    // An unknown field has no items, so any index is out of range.
    const size_t items = field != nullptr ? field->items.size() : 0;
    answers_[code] = index < items ? field->items[index] : "";
    if (index >= items) {
        // Example: index 7 of a three-item list records an empty answer and "item 7 of a list of
        // 3".
        invalidAnswers_[code] =
            "item " + std::to_string(index) + " of a list of " + std::to_string(items);
    }
}

void CliSession::ShowFirmware(const std::string& text) {
    answers_[pcFirmware] = text;
}

}  // namespace quorvel
