// quorvel-cli get, set and action: the module's parameters read and written, and its
// actions carried out, as the window's module panel does them.
#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "link/param_table.h"
#include "regional/number_text.h"

namespace quorvel {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The factory-defaults question is the window's; on the command line the command itself
// is the answer.
class AnswerYes final : public Confirmation {
  public:
    // Every question is answered yes, so factory-defaults goes ahead without asking.
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
};

// A list field's value: its index, or an item's exact text.
std::optional<int> ListIndex(const ParamField& field, const std::string& value) {
    // Item texts are tried before numbers, so an item whose text is itself a number wins over an
    // index. With the items off and on, "on" and "1" both give 1, while "2" and "-1" give nothing.
    for (size_t i = 0; i < field.items.size(); ++i) {
        if (value == field.items[i]) return static_cast<int>(i);
    }
    const std::optional<int32_t> index = ParseInt32(value);
    if (index && *index >= 0 && static_cast<size_t>(*index) < field.items.size()) return *index;
    return std::nullopt;
}

}  // namespace

// Every name is checked before the port is opened, so an unknown or unreadable name ends the
// command with a usage error and nothing is sent. Firmware is the one name taken without a field.
int GetCommand(CliSession& s, const CliOptions& o) {
    std::vector<ParamCode> codes;
    for (const std::string& name : o.names) {
        const ParamField* field = FindParamField(name);
        if (name == "firmware") {
            codes.push_back(pcFirmware);
        } else if (field != nullptr && field->readButton != nullptr) {
            codes.push_back(field->code);
        } else {
            s.err << name << ": cannot be read\n";
            return kExitUsage;
        }
    }
    if (!s.Connect(o.port)) return kExitNoPort;
    // Only answers that arrive after this point count as answers to these reads.
    s.ClearAnswers();
    const auto& answers = s.Answers();
    for (ParamCode code : codes) s.Link().commands.ReadParam(code);
    const auto answered = [&] {
        return std::all_of(codes.begin(), codes.end(),
                           [&](ParamCode code) { return answers.count(code) > 0; });
    };
    // The loop ends as soon as every code has an answer, or after timeoutMs. The answers reference
    // sees whatever the session's sink stores while the loop runs.
    s.Serve(SteadyClock::now() + std::chrono::milliseconds(o.timeoutMs), answered);
    int exit = kExitOk;
    // codes[i] belongs to o.names[i], because each name pushed exactly one code or ended the
    // command. A single missing or invalid answer makes the exit code kExitNoAnswer, but the other
    // answers are still printed.
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto answer = answers.find(codes[i]);
        const auto invalid = s.InvalidAnswers().find(codes[i]);
        if (answer == answers.end()) {
            s.err << o.names[i] << ": no answer\n";
            exit = kExitNoAnswer;
        } else if (invalid != s.InvalidAnswers().end()) {
            s.err << o.names[i] << ": invalid answer: " << invalid->second << '\n';
            exit = kExitNoAnswer;
        } else {
            s.out << o.names[i] << '=' << answer->second << '\n';
        }
    }
    s.Finish();
    return exit;
}

// All values are checked and converted before the port is opened, so one bad assignment leaves the
// module untouched. A Write keeps the text handed to the write, the value reported, and whether
// that value was clamped.
int SetCommand(CliSession& s, const CliOptions& o) {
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
            s.err << name << ": unknown parameter\n";
            return kExitUsage;
        }
        if (field->kind == FieldKind::List) {
            const std::optional<int> index = ListIndex(*field, value);
            if (!index) {
                s.err << name << ": not in the list\n";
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
        // For a field from 0 to 100, "-5" parses as -5, so the text becomes "0", the entry checks
        // as 0, and the line printed is NAME=0 (clamped).
        const bool belowZero = kind == pkInteger && field->lower == 0 && typed && *typed < 0;
        if (belowZero) text = "0";
        const FieldEntry entry =
            CheckFieldText(text, kind, field->lower, field->upper, s.Regional());
        if (entry.status == FieldEntry::NotANumber) {
            s.err << name << ": not a number\n";
            return kExitUsage;
        }
        const std::string sent = kind == pkInteger
                                     ? std::to_string(static_cast<uint32_t>(entry.integer))
                                     : FormatShortest(entry.real, s.Regional());
        writes.push_back({field, text, sent, belowZero || entry.status == FieldEntry::Clamped});
    }
    if (!s.Connect(o.port)) return kExitNoPort;
    // Nothing goes to a port where no module answers its firmware question.
    s.Serve(SteadyClock::now() + std::chrono::seconds(1),
            [&] { return s.Answers().count(pcFirmware) > 0; });
    // Serve returns as soon as the firmware answer comes, and otherwise after one second. A lost
    // port ends with FinishStream's own exit code; otherwise the counters are printed before the
    // no-answer message.
    if (s.Answers().count(pcFirmware) == 0) {
        if (s.PortLost()) return s.FinishStream(o.port);
        s.Finish();
        s.err << "quorvel-cli: " << DevicePath(o.port) << ": the module did not answer\n";
        return kExitNoAnswer;
    }
    for (const Write& w : writes) {
        if (w.field->kind == FieldKind::List) {
            // For a list, w.value is an index written by std::to_string above, so std::stoi always
            // parses it.
            s.Link().commands.WriteListButtonClick(*w.field, std::stoi(w.value));
        } else {
            // The write gets the checked text, which may be "0", and not the formatted sent value.
            s.Link().commands.WriteButtonClick(*w.field, w.value);
        }
        s.out << w.field->name << '=' << w.sent << (w.clamped ? " (clamped)" : "") << '\n';
    }
    s.Finish();
    return kExitOk;
}

int ActionCommand(CliSession& s, const CliOptions& o) {
    const std::string& a = o.action;
    if (a != "factory-defaults" && a != "input1-defaults" && a != "input2-defaults" &&
        a != "measure") {
        s.err << "quorvel-cli: unknown action " << a << '\n' << kCliUsage;
        return kExitUsage;
    }
    if (!s.Connect(o.port)) return kExitNoPort;
    int exit = kExitOk;
    // The two defaults actions go straight on to Finish after their command, without waiting for
    // any answer.
    if (a == "factory-defaults") {
        AnswerYes yes;
        s.Link().commands.SpeedButton1Click(yes);
    } else if (a == "input1-defaults") {
        s.Link().commands.SpeedButton4Click();
    } else if (a == "input2-defaults") {
        s.Link().commands.SpeedButton5Click();
    } else {
        // The answer is one measurement frame, printed as the monitor prints one.
        bool measured = false;
        Readouts readouts;
        // Only the first measurement is printed; the measured flag passes over any later frames
        // that arrive before Serve returns.
        const FanOutConsumer print(s.Link().consumers, [&](const MeasurementSet& m) {
            if (!measured) s.out << ReadoutLine(readouts, m, o.decimals, s.Regional()) << '\n';
            measured = true;
        });
        s.Link().commands.SpeedButton2Click();
        s.Serve(SteadyClock::now() + std::chrono::milliseconds(o.timeoutMs),
                [&] { return measured; });
        if (!measured) {
            s.err << "measure: no answer\n";
            exit = kExitNoAnswer;
        }
    }
    s.Finish();
    return exit;
}

}  // namespace quorvel
