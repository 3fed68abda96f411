#include "cli/cli_runner.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ostream>

#include "cli/stats_command.h"
#include "control/readouts.h"
#include "link/param_table.h"
#include "regional/number_text.h"
#include "serial/serial_driver.h"
#include "sim/demo_port.h"
#include "timing/hi_res_timer.h"

namespace quorvel {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kForever = SteadyClock::time_point::max();

// The factory-defaults question is the window's; on the command line the command itself
// is the answer.
class AnswerYes final : public Confirmation {
  public:
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

SteadyClock::time_point DeadlineAfter(std::optional<double> seconds) {
    if (!seconds) return kForever;
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                    std::chrono::duration<double>(*seconds));
}

// A list field's value: its index, or an item's exact text.
std::optional<int> ListIndex(const ParamField& field, const std::string& value) {
    for (size_t i = 0; i < field.items.size(); ++i) {
        if (value == field.items[i]) return static_cast<int>(i);
    }
    const std::optional<int32_t> index = ParseInt32(value);
    if (index && *index >= 0 && static_cast<size_t>(*index) < field.items.size()) return *index;
    return std::nullopt;
}

// What is opened for a port and named in messages: on Linux a name from /dev with its path.
std::string DevicePath(const std::string& port) {
#ifdef _WIN32
    return port;
#else
    return port == kDemoPortName ? port : SystemPortPath(port);
#endif
}

std::string JoinedReadouts(Readouts& readouts, const MeasurementSet& m, int decimals,
                           const RegionalSettings& regional) {
    const auto texts = readouts.Texts(m, decimals, {}, regional);
    return texts[0] + '\t' + texts[1] + '\t' + texts[2] + '\t' + texts[3];
}

}  // namespace

std::atomic<bool> CliRunner::stopRequested_{false};

CliRunner::CliRunner(std::ostream& out, std::ostream& err, RegionalSettings regional,
                     const Clock& clock)
    : out_(out), err_(err), regional_(std::move(regional)) {
    ParamFieldSink& fields = *this;
    link_ = std::make_unique<DeviceLink>(loop_, fields, clock, regional_);
    link_->com.ShowErrorBox = [this](const std::string& message) { err_ << message << '\n'; };
    link_->connection.OnLinkLost = [this] { portLost_ = true; };
    link_->connection.OnWaitingForPort = [this] {
        err_ << "quorvel-cli: " << DevicePath(portName_)
             << (neverConnected_ ? ": not there yet, waiting for it\n"
                                 : ": port lost, waiting for it to return\n");
    };
    link_->connection.OnConnectedAgain = [this] {
        err_ << "quorvel-cli: " << DevicePath(portName_)
             << (neverConnected_ ? ": connected\n" : ": connected again\n");
        neverConnected_ = false;
        reconnectedAt_ = SteadyClock::now();
        measurementsAtReconnect_ = link_->MeasurementCount();
    };
    link_->connection.OnOtherModule = [this](const std::string& was, const std::string& now) {
        err_ << "quorvel-cli: " << DevicePath(portName_) << ": another module came back (firmware "
             << now << ", was " << was << "); its records follow a header of their own\n";
    };
}

int CliRunner::Run(const std::vector<std::string>& args) {
    stopRequested_.store(false);
    const CliParse parse = ParseCommandLine(args);
    if (!parse.options) {
        err_ << "quorvel-cli: " << parse.error << '\n' << kCliUsage;
        return kExitUsage;
    }
    const CliOptions& o = *parse.options;
    decimals_ = o.decimals;
    switch (o.command) {
        case CliCommand::Ports:
            return Ports();
        case CliCommand::Monitor:
            return Monitor(o);
        case CliCommand::Record:
            return Record(o);
        case CliCommand::Get:
            return Get(o);
        case CliCommand::Set:
            return Set(o);
        case CliCommand::Action:
            return Action(o);
        case CliCommand::Stats:
            return RunStats(o.files, o.from, o.to, out_, err_, regional_, &stopRequested_);
        case CliCommand::Help:
            out_ << (o.helpFor.empty() ? kCliUsage : CommandUsage(o.helpFor));
            return kExitOk;
        case CliCommand::Version:
            out_ << "quorvel-cli " << QUORVEL_VERSION_TEXT << '\n';
            return kExitOk;
    }
    return kExitUsage;
}

int CliRunner::Ports() {
    link_->com.Update();
    for (int i = 0; i < link_->com.DeviceCount(); ++i) {
        const TscDevice* device = link_->com.GetDevice(i);
        const bool demo = device->PortName == kDemoPortName;
        out_ << device->NameFriendly << '\t'
             << (demo ? "built-in demo module" : SystemPortPath(device->PortName)) << '\n';
    }
    return kExitOk;
}

bool CliRunner::Connect(const std::string& port, bool keepConnection) {
    portName_ = port;
    link_->com.SetKeepConnection(keepConnection);
    link_->connection.RefreshPortList();
    if (port == kDemoPortName) {
        link_->com.SetComPortNo(kDemoPortNumber);
    } else {
        // A system port is opened by its path, so that every message names the device.
        link_->com.SetPortPath(DevicePath(port));
    }
    neverConnected_ = true;
    link_->connection.ConnectButtonClick(port);
    if (link_->state.Connected) neverConnected_ = false;
    // A port not there yet is waited for with --keep-connection.
    if (link_->state.Connected || link_->connection.WaitingForPort()) return true;
    // The component's message, its carriage return made a line break for the terminal.
    std::string message = link_->connection.LastConnectError();
    for (size_t at = message.find('\r'); at != std::string::npos; at = message.find('\r', at + 2)) {
        message.insert(at + 1, "\n");
    }
    err_ << message << '\n';
#ifndef _WIN32
    if (link_->com.OpenError().kind == PortErrorKind::AccessDenied) {
        err_ << "quorvel-cli: " << DevicePath(port)
             << ": no access; serial ports belong to the group dialout: "
                "sudo usermod -aG dialout $USER, then log in again\n";
    }
#endif
    return false;
}

void CliRunner::Serve(SteadyClock::time_point deadline, const std::function<bool()>& done) {
    while (!done() && !stopRequested_.load() && !portLost_ && SteadyClock::now() < deadline) {
        loop_.RunUntil(std::min(deadline, SteadyClock::now() + std::chrono::milliseconds(20)));
        SilenceAfterReconnect();
        TellPublishing();
    }
}

bool CliRunner::StartPublishing(const CliOptions& o) {
    if (o.publish.empty()) return true;
    portName_ = o.port;
    std::string error;
    const char* password = std::getenv("QUORVEL_MQTT_PASSWORD");
    const auto target = ParsePublishUrl(o.publish, error, password ? password : "");
    if (!target) {
        err_ << "quorvel-cli: --publish " << o.publish << ": " << error << '\n';
        return false;
    }
    MqttPublisher::Options options;
    options.target = *target;
    options.target.caFile = o.publishCa;
    options.queueMessages = o.publishQueue;
    publishing_ = std::make_unique<LinkPublishing>(options);
    TellPublishing();
    return true;
}

void CliRunner::TellPublishing() {
    if (!publishing_) return;
    const MeasurementSet& m = link_->measurements;
    PublishInfo info{QUORVEL_VERSION_TEXT,
                     portName_,
                     answers_[pcFirmware],
                     {"Wejście 1", "Wejście 2", "Funkcja 1", "Funkcja 2"},
                     {InputUnit(m.Ch1Mode), InputUnit(m.Ch2Mode), "", ""}};
    publishing_->Publisher().SetInfo(InfoJson(info));
    for (const PublishNotice& notice : publishing_->Publisher().TakeNotices()) {
        err_ << "quorvel-cli: mqtt: " << notice.text << '\n';
    }
}

void CliRunner::FinishPublishing() {
    if (!publishing_) return;
    MqttPublisher& publisher = publishing_->Publisher();
    if (publisher.Queued() > 0) {
        err_ << "quorvel-cli: mqtt: waiting for the broker to take the last " << publisher.Queued()
             << " messages\n";
    }
    publisher.Finish(std::chrono::seconds(5));
    TellPublishing();
}

void CliRunner::SilenceAfterReconnect() {
    // A device that came back at the path but sends nothing is said to, once.
    constexpr auto kSilence = std::chrono::seconds(5);
    if (!reconnectedAt_) return;
    if (link_->MeasurementCount() != measurementsAtReconnect_) {
        reconnectedAt_.reset();
        return;
    }
    if (SteadyClock::now() - *reconnectedAt_ < kSilence) return;
    err_ << "quorvel-cli: " << DevicePath(portName_)
         << ": connected again, but no measurements for "
         << std::chrono::duration_cast<std::chrono::seconds>(kSilence).count() << " s\n";
    reconnectedAt_.reset();
}

void CliRunner::Finish() {
    // The port takes the bytes over at once; let them leave before closing drops them.
    const auto limit = SteadyClock::now() + std::chrono::seconds(2);
    while (link_->state.Connected && link_->com.NotYetSend() > 0 && SteadyClock::now() < limit) {
        loop_.RunFor(std::chrono::milliseconds(5));
    }
    if (link_->state.Connected || link_->connection.WaitingForPort()) {
        link_->connection.ConnectButtonClick(portName_);
    }
    FinishPublishing();
    if (const uint64_t lost = link_->com.LostInput(); lost > 0) {
        err_ << "quorvel-cli: " << lost
             << " bytes read from the port were lost: the program did not take them in time\n";
    }
    const LinkStats& stats = link_->state.Stats;
    out_ << "rx=" << stats.RxFrames << " tx=" << stats.TxFrames << " err=" << stats.ErrorFrames;
    if (publishing_) {
        out_ << " pub=" << publishing_->Publisher().Published()
             << " dropped=" << publishing_->Publisher().Dropped();
    }
    out_ << '\n';
}

int CliRunner::FinishStream(const std::string& port) {
    // Ended (a signal, the time up) while waiting for a lost port: the end of the recording
    // is missing, and that is said.
    const bool away = link_->connection.WaitingForPort();
    Finish();
    if (away) {
        err_ << "quorvel-cli: " << DevicePath(port) << ": ended while the port was still away\n";
        return kExitNoPort;
    }
    if (!portLost_ && link_->state.Stats.RxFrames == 0) {
        err_ << "quorvel-cli: " << DevicePath(port) << ": the module did not answer\n";
        return kExitNoAnswer;
    }
    if (!portLost_) return kExitOk;
    const TscComm& com = link_->com;
    err_ << "quorvel-cli: " << DevicePath(port) << ": port lost (";
    const PortError& lost = com.LostError();
    if (lost.code != 0) err_ << "system error " << lost.code << ": ";
    err_ << lost.text << ")\n";
    return kExitNoPort;
}

int CliRunner::Monitor(const CliOptions& o) {
    if (!StartPublishing(o)) return kExitUsage;
    if (!Connect(o.port, o.keepConnection)) return kExitNoPort;
    Readouts readouts;
    // Readouts only once the module has measured something: zeros are no reading.
    bool measured = false;
    link_->OnMeasurement = [&](const MeasurementSet& m) {
        measured = true;
        if (publishing_) publishing_->Measured(m);
    };
    THiResTimer show(loop_, 0.04);
    show.SetNeedSynchronization(true);
    show.SetOnTimer([&](THiResTimer&) {
        if (link_->state.Connected && measured) {
            out_ << JoinedReadouts(readouts, link_->measurements, o.decimals, regional_) << '\n';
        }
    });
    Serve(DeadlineAfter(o.seconds), [] { return false; });
    show.Stop();
    link_->OnMeasurement = nullptr;
    return FinishStream(o.port);
}

int CliRunner::Record(const CliOptions& o) {
    CsvRecorder& recorder = link_->recorder;
    recorder.Options() = o.recorder;
    recorder.file_name_editChange(o.file);
    recorder.file_cntChange(o.splitIndex);
    if (!StartPublishing(o)) return kExitUsage;
    if (!Connect(o.port, o.keepConnection)) return kExitNoPort;
    // Lost records are told when the losing starts and when writing works again.
    recorder.OnWriteFailing = [&] {
        err_ << "quorvel-cli: " << o.file << ": cannot write: " << recorder.WriteFailure()
             << "; records are being lost\n";
    };
    recorder.OnWritingAgain = [&] {
        err_ << "quorvel-cli: " << o.file << ": writing again, " << recorder.LostInFailure()
             << " records lost\n";
    };
    recorder.OnFileMadeAnew = [&](uint64_t rewritten) {
        err_ << "quorvel-cli: " << recorder.OpenFileName()
             << ": deleted while recording; made anew with its header and the " << rewritten
             << " records since the last look\n";
    };
    recorder.OnManyLines = [&] {
        err_ << "quorvel-cli: " << recorder.OpenFileName() << ": more than " << kSpreadsheetRows
             << " lines, more than a spreadsheet opens; split the recording (--split) or read it"
                " with 'quorvel-cli stats' or the window's viewer\n";
    };
    recorder.save_buttonClick();
    // The records are on the disk before the command ends: a disk that fails after the
    // write is told. A stuck one is waited for a few seconds, and said so.
    const auto stopRecording = [&] {
        if (!recorder.RecordingActive()) return;
        recorder.PushNow(std::chrono::seconds(5), [&] {
            err_ << "quorvel-cli: " << o.file
                 << ": waiting for the disk to take the last records\n";
        });
        recorder.save_buttonClick();
    };
    uint64_t frames = 0;
    link_->OnMeasurement = [&](const MeasurementSet& m) {
        // The frame that completes the count is the last one recorded (and published), even
        // when more came in the same delivery.
        if (o.frames && frames >= *o.frames) return;
        if (publishing_) publishing_->Measured(m);
        if (o.frames && ++frames == *o.frames) stopRecording();
    };
    THiResTimer flush(loop_, 1.0);
    flush.SetNeedSynchronization(true);
    flush.SetOnTimer([&](THiResTimer&) { recorder.FlushTick(); });
    Serve(DeadlineAfter(o.seconds), [&] { return o.frames && frames >= *o.frames; });
    flush.Stop();
    link_->OnMeasurement = nullptr;
    stopRecording();
    recorder.OnWriteFailing = nullptr;
    recorder.OnWritingAgain = nullptr;
    recorder.OnFileMadeAnew = nullptr;
    recorder.OnManyLines = nullptr;
    const int status = FinishStream(o.port);
    if (status != kExitOk || recorder.LostRecords() == 0) return status;
    err_ << "quorvel-cli: " << o.file << ": " << recorder.LostRecords()
         << " records could not be written\n";
    return kExitNotWritten;
}

int CliRunner::Get(const CliOptions& o) {
    std::vector<ParamCode> codes;
    for (const std::string& name : o.names) {
        const ParamField* field = FindParamField(name);
        if (name == "firmware") {
            codes.push_back(pcFirmware);
        } else if (field != nullptr && field->readButton != nullptr) {
            codes.push_back(field->code);
        } else {
            err_ << name << ": cannot be read\n";
            return kExitUsage;
        }
    }
    if (!Connect(o.port)) return kExitNoPort;
    answers_.clear();
    invalidAnswers_.clear();
    for (ParamCode code : codes) link_->commands.ReadParam(code);
    const auto answered = [&] {
        return std::all_of(codes.begin(), codes.end(),
                           [&](ParamCode code) { return answers_.count(code) > 0; });
    };
    Serve(SteadyClock::now() + std::chrono::milliseconds(o.timeoutMs), answered);
    int exit = kExitOk;
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto answer = answers_.find(codes[i]);
        const auto invalid = invalidAnswers_.find(codes[i]);
        if (answer == answers_.end()) {
            err_ << o.names[i] << ": no answer\n";
            exit = kExitNoAnswer;
        } else if (invalid != invalidAnswers_.end()) {
            err_ << o.names[i] << ": invalid answer: " << invalid->second << '\n';
            exit = kExitNoAnswer;
        } else {
            out_ << o.names[i] << '=' << answer->second << '\n';
        }
    }
    Finish();
    return exit;
}

int CliRunner::Set(const CliOptions& o) {
    struct Write {
        const ParamField* field;
        std::string value;
        std::string sent;
        bool clamped;
    };
    std::vector<Write> writes;
    // Every value is checked before anything is sent.
    for (const auto& [name, value] : o.assignments) {
        const ParamField* field = FindParamField(name);
        if (field == nullptr) {
            err_ << name << ": unknown parameter\n";
            return kExitUsage;
        }
        if (field->kind == FieldKind::List) {
            const std::optional<int> index = ListIndex(*field, value);
            if (!index) {
                err_ << name << ": not in the list\n";
                return kExitUsage;
            }
            writes.push_back({field, std::to_string(*index), std::to_string(*index), false});
            continue;
        }
        const ParamKind kind = field->kind == FieldKind::Integer ? pkInteger : pkFloat;
        // Below a range that starts at 0 is below its minimum, not (as the unsigned
        // comparison of the window's write would have it) above its maximum.
        std::string text = value;
        const std::optional<int32_t> typed = ParseInt32(value);
        const bool belowZero = kind == pkInteger && field->lower == 0 && typed && *typed < 0;
        if (belowZero) text = "0";
        const FieldEntry entry = CheckFieldText(text, kind, field->lower, field->upper, regional_);
        if (entry.status == FieldEntry::NotANumber) {
            err_ << name << ": not a number\n";
            return kExitUsage;
        }
        const std::string sent = kind == pkInteger
                                     ? std::to_string(static_cast<uint32_t>(entry.integer))
                                     : FormatShortest(entry.real, regional_);
        writes.push_back({field, text, sent, belowZero || entry.status == FieldEntry::Clamped});
    }
    if (!Connect(o.port)) return kExitNoPort;
    // Nothing goes to a port where no module answers its firmware question.
    Serve(SteadyClock::now() + std::chrono::seconds(1),
          [&] { return answers_.count(pcFirmware) > 0; });
    if (answers_.count(pcFirmware) == 0) {
        if (portLost_) return FinishStream(o.port);
        Finish();
        err_ << "quorvel-cli: " << DevicePath(o.port) << ": the module did not answer\n";
        return kExitNoAnswer;
    }
    for (const Write& w : writes) {
        if (w.field->kind == FieldKind::List) {
            link_->commands.WriteListButtonClick(*w.field, std::stoi(w.value));
        } else {
            link_->commands.WriteButtonClick(*w.field, w.value);
        }
        out_ << w.field->name << '=' << w.sent << (w.clamped ? " (clamped)" : "") << '\n';
    }
    Finish();
    return kExitOk;
}

int CliRunner::Action(const CliOptions& o) {
    const std::string& a = o.action;
    if (a != "factory-defaults" && a != "input1-defaults" && a != "input2-defaults" &&
        a != "measure") {
        err_ << "quorvel-cli: unknown action " << a << '\n' << kCliUsage;
        return kExitUsage;
    }
    if (!Connect(o.port)) return kExitNoPort;
    int exit = kExitOk;
    if (a == "factory-defaults") {
        AnswerYes yes;
        link_->commands.SpeedButton1Click(yes);
    } else if (a == "input1-defaults") {
        link_->commands.SpeedButton4Click();
    } else if (a == "input2-defaults") {
        link_->commands.SpeedButton5Click();
    } else {
        // The answer is one measurement frame, printed as the monitor prints one.
        bool measured = false;
        Readouts readouts;
        link_->OnMeasurement = [&](const MeasurementSet& m) {
            if (!measured) out_ << JoinedReadouts(readouts, m, o.decimals, regional_) << '\n';
            measured = true;
        };
        link_->commands.SpeedButton2Click();
        Serve(SteadyClock::now() + std::chrono::milliseconds(o.timeoutMs),
              [&] { return measured; });
        link_->OnMeasurement = nullptr;
        if (!measured) {
            err_ << "measure: no answer\n";
            exit = kExitNoAnswer;
        }
    }
    Finish();
    return exit;
}

void CliRunner::ShowParamText(ParamCode code, const std::string& text) {
    answers_[code] = text;
    // An integer outside what the module takes (a float's bits, a NaN) is no value of it.
    const ParamField* field = FindParamField(code);
    if (field == nullptr || field->kind != FieldKind::Integer) return;
    uint64_t value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || value < field->lower || value > field->upper) {
        invalidAnswers_[code] = text + " is outside " + std::to_string(field->lower) + ".." +
                                std::to_string(field->upper);
    }
}

void CliRunner::SelectParamItem(ParamCode code, uint32_t index) {
    // An index the list does not have leaves the window's list with no selection.
    const ParamField* field = FindParamField(code);
    const size_t items = field != nullptr ? field->items.size() : 0;
    answers_[code] = index < items ? field->items[index] : "";
    if (index >= items) {
        invalidAnswers_[code] =
            "item " + std::to_string(index) + " of a list of " + std::to_string(items);
    }
}

void CliRunner::ShowFirmware(const std::string& text) {
    answers_[pcFirmware] = text;
}

}  // namespace quorvel
