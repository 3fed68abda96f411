/*
 * Turns quorvel-cli's argument list into checked CliOptions and builds the usage text from the
 * command table. Parsing takes the first word as the command (or help, --help, -h, --version),
 * then walks the remaining words once. Options are checked against what the command's row accepts;
 * flags set fields, value options read and check the next word, and other words fill the command's
 * positional fields. A final series of cross-checks then rejects options given without the ones
 * they need. Each failure returns a CliParse holding an error and no options.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

#include "cli/command_table.h"
#include "cli/stats_command.h"
#include "publish/influx_writer.h"
#include "publish/publish_target.h"

namespace quorvel {

namespace {

// A command's usage lines, each after `first` or, from the second on, after as many blanks.
std::string UsageLines(const CliCommandRow& c, const std::string& first) {
    std::string text;
    // Later lines line up under the first line's command name: after "usage: " (7 wide) that is 19
    // blanks.
    const std::string indent(first.size() + 12, ' ');  // "quorvel-cli " is 12 wide
    std::string_view lines = c.usage;
    bool firstLine = true;
    while (!lines.empty()) {
        // end is one past the newline, so each line keeps its own line break.
        const size_t end = lines.find('\n') + 1;
        text += firstLine ? first + "quorvel-cli " : indent;
        text += lines.substr(0, end);
        lines.remove_prefix(end);
        firstLine = false;
    }
    return text;
}

std::string MakeUsage() {
    std::string text;
    for (const CliCommandRow& c : CliCommands())
        text += UsageLines(c, text.empty() ? "usage: " : "       ");
    return text;
}

}  // namespace

const std::string kCliUsage = MakeUsage();

std::string CommandUsage(const std::string& name) {
    const CliCommandRow* c = FindCliCommand(name);
    // A name that is no command gets the whole usage rather than an error.
    if (c == nullptr) return kCliUsage;
    return UsageLines(*c, "usage: ") + "\n" + c->what + "\n";
}

namespace {

template <typename Number>
bool ReadNumber(const std::string& text, Number& value) {
    // The whole text must be consumed: "12" gives 12, while "12x", " 12" and the empty text fail.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ReadColumns(const std::string& list, RecorderOptions& options) {
    // Every column is cleared first, so the list names exactly the columns wanted rather than
    // adding to the defaults.
    for (const auto& [name, member] : kRecorderColumns) options.*member = false;
    size_t start = 0;
    // The <= lets the part after the last comma be read. For "a,b": "a" ends at 1 and start
    // becomes 2; "b" ends at the size, 3; start 4 then ends the loop. A trailing comma yields an
    // empty name to look up.
    while (start <= list.size()) {
        // A missing comma counts as one at the end of the list.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        const auto column = std::find_if(kRecorderColumns.begin(), kRecorderColumns.end(),
                                         [&](const auto& c) { return name == c.first; });
        if (column == kRecorderColumns.end()) return false;
        options.*(column->second) = true;
        start = comma + 1;
    }
    return true;
}

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& args) {
    CliParse parse;
    if (args.empty()) {
        parse.error = "no command";
        return parse;
    }
    CliOptions o;
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        o.command = CliCommand::Help;
        // Only "help" reads a command name after it. "--help" and "-h" as the first word always
        // show the whole usage.
        if (first == "help" && args.size() > 1) o.helpFor = args[1];
        if (!o.helpFor.empty() && !FindCliCommand(o.helpFor)) {
            parse.error = "unknown command " + o.helpFor;
            return parse;
        }
        parse.options = o;
        return parse;
    }
    if (first == "--version") {
        o.command = CliCommand::Version;
        parse.options = o;
        return parse;
    }
    const CliCommandRow* command = FindCliCommand(first);
    if (command == nullptr) {
        parse.error = "unknown command " + first;
        return parse;
    }
    // COMMAND --help (or -h) anywhere after it: that command's usage, nothing run.
    for (size_t i = 1; i < args.size(); ++i) {
        // This scan runs before any option is checked, so a command line with bad options still
        // shows the command's usage.
        if (args[i] == "--help" || args[i] == "-h") {
            o.command = CliCommand::Help;
            o.helpFor = first;
            parse.options = o;
            return parse;
        }
    }
    o.command = command->command;
    // fail stores the message and returns parse, whose options are still empty.
    const auto fail = [&](const std::string& message) {
        parse.error = message;
        return parse;
    };
    std::vector<std::string> alarmTexts;
    for (size_t i = 1; i < args.size(); ++i) {
        // -o is the one short option. It is taken as --output before the check below, so a command
        // accepts it wherever it accepts --output.
        const std::string& arg = args[i] == "-o" ? std::string("--output") : args[i];
        const bool isOption = arg.rfind("--", 0) == 0;
        // Only words starting with "--" are options. Any other word, even one with a single dash,
        // is positional.
        if (isOption && !TakesOption(*command, arg)) return fail("unknown option " + arg);
        if (arg == "--audit") {
            o.audit = true;
            continue;
        }
        if (arg == "--clear-counter") {
            o.recorder.clearCnt = true;
            continue;
        }
        if (arg == "--milliseconds") {
            o.recorder.saveMsec = true;
            continue;
        }
        if (arg == "--keep-connection") {
            o.keepConnection = true;
            continue;
        }
        if (arg == "--publish-influx") {
            o.publishInflux = true;
            continue;
        }
        if (arg == "--ha-discovery") {
            // Its prefix is optional: the next word when it is no option.
            const bool given = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
            // Without a value the prefix is "homeassistant". When --ha-discovery is last or
            // followed by another option, i is not advanced.
            o.haDiscovery = given ? args[++i] : "homeassistant";
            // The prefix is refused when it is empty or contains the MQTT wildcards # or +.
            if (o.haDiscovery->empty() || o.haDiscovery->find_first_of("#+") != std::string::npos)
                return fail("bad --ha-discovery " + *o.haDiscovery);
            continue;
        }
        if (isOption) {
            // Every value option takes the next word whatever it is, even one starting with "--".
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            // A repeated option keeps its last value; only --alarm gathers all of them.
            const std::string& value = args[++i];
            if (arg == "--port") {
                o.port = value;
            } else if (arg == "--seconds") {
                // A run of more than ten years, or of no end at all, is a mistyped value.
                constexpr double kTenYears = 10 * 366 * 86400.0;
                double seconds = 0;
                // The negated comparisons also refuse NaN and infinity: "nan" fails the first test
                // and "inf" the second. The limit is 316,224,000 s.
                if (!ReadNumber(value, seconds) || !(seconds > 0) || !(seconds <= kTenYears))
                    return fail("bad --seconds " + value);
                o.seconds = seconds;
            } else if (arg == "--frames") {
                uint64_t frames = 0;
                // The value is unsigned, so "-1" is not read at all, and 0 frames is refused.
                if (!ReadNumber(value, frames) || frames == 0) return fail("bad --frames " + value);
                o.frames = frames;
            } else if (arg == "--file") {
                o.file = value;
            } else if (arg == "--columns") {
                if (!ReadColumns(value, o.recorder)) return fail("bad --columns " + value);
            } else if (arg == "--split") {
                // The map turns the listed powers of ten into the split index: "1000" is index 2,
                // which means 10 ** 3 records per file.
                const std::map<std::string, int> splits = {{"10", 0},     {"100", 1},
                                                           {"1000", 2},   {"10000", 3},
                                                           {"100000", 4}, {"1000000", 5}};
                const auto split = splits.find(value);
                if (split == splits.end()) return fail("bad --split " + value);
                o.recorder.cutFile = true;
                o.splitIndex = split->second;
            } else if (arg == "--decimals") {
                // Decimals must be 0 to 5. The recorder gets the same value after the loop.
                if (!ReadNumber(value, o.decimals) || o.decimals < 0 || o.decimals > 5) {
                    return fail("bad --decimals " + value);
                }
            } else if (arg == "--publish") {
                std::string error;
                // The URL is checked here without the password. StartPublishing parses it again
                // with the password from the environment.
                if (!ParsePublishUrl(value, error))
                    return fail("bad --publish " + UrlWithoutPassword(value) + ": " + error);
                o.publish = value;
            } else if (arg == "--influx") {
                std::string error;
                if (!ParseInfluxUrl(value, error))
                    return fail("bad --influx " + UrlWithoutPassword(value) + ": " + error);
                o.influx = value;
            } else if (arg == "--influx-ca") {
                o.influxCa = value;
            } else if (arg == "--bench") {
                if (value.empty()) return fail("bad --bench (empty)");
                o.bench = value;
            } else if (arg == "--publish-ca") {
                o.publishCa = value;
            } else if (arg == "--publish-queue") {
                if (!ReadNumber(value, o.publishQueue) || o.publishQueue == 0) {
                    return fail("bad --publish-queue " + value);
                }
            } else if (arg == "--from" || arg == "--to") {
                // The time is checked for form only and kept as typed.
                if (!SpanTime::Parse(value)) return fail("bad " + arg + " " + value);
                (arg == "--from" ? o.from : o.to) = value;
            } else if (arg == "--alarm") {
                // The rules are gathered here and parsed together after the loop.
                alarmTexts.push_back(value);
            } else if (arg == "--output") {
                o.output = value;
            } else if (arg == "--key") {
                o.key = value;
            } else if (arg == "--alarm-command") {
                o.alarmCommand = value;
            } else if (arg == "--timeout-ms") {
                if (!ReadNumber(value, o.timeoutMs) || o.timeoutMs < 0) {
                    return fail("bad --timeout-ms " + value);
                }
            }
            continue;
        }
        // Each command takes words that are not options in its own way. A word it has no place for
        // is unexpected.
        if (o.command == CliCommand::Get) {
            o.names.push_back(arg);
        } else if (o.command == CliCommand::Set) {
            const size_t equals = arg.find('=');
            // The word is split at the first '=', so the value may itself hold '='. A name is
            // required, but the value may be empty.
            if (equals == std::string::npos || equals == 0)
                return fail("expected NAME=VALUE: " + arg);
            o.assignments.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
        } else if (o.command == CliCommand::Stats || o.command == CliCommand::Verify ||
                   o.command == CliCommand::Report) {
            o.files.push_back(arg);
        } else if (o.command == CliCommand::Board && o.board.empty()) {
            // Only the first such word is the URL; a second one falls through to "unexpected".
            std::string error;
            if (!ParsePublishUrl(arg, error))
                return fail("bad URL " + UrlWithoutPassword(arg) + ": " + error);
            o.board = arg;
        } else if (o.command == CliCommand::Action && o.action.empty()) {
            o.action = arg;
        } else {
            return fail("unexpected " + arg);
        }
    }
    // The copy is made after the loop, so --decimals applies to the recorder wherever it stood on
    // the line.
    o.recorder.decimals = o.decimals;
    AlarmRulesParse alarms = ParseAlarmRules(alarmTexts);
    if (!alarms.error.empty()) return fail(alarms.error);
    for (const AlarmRule& rule : alarms.rules) {
        // A latching rule waits for an acknowledgement that the command line cannot give, so it is
        // refused.
        if (rule.latch) {
            return fail("alarm rule \"" + rule.name + ":" + rule.text +
                        "\": latch waits for an acknowledgement, which only the window gives");
        }
    }
    o.alarms = std::move(alarms.rules);
    if (!o.alarmCommand.empty() && o.alarms.empty())
        return fail("--alarm-command goes with --alarm");
    if ((o.command == CliCommand::Stats || o.command == CliCommand::Report ||
         (o.command == CliCommand::Verify && !o.audit)) &&
        o.files.empty())
        return fail("no FILE to read");
    if (o.audit && !o.files.empty()) return fail("--audit checks the audit log, not a FILE");
    if (o.from.empty() != o.to.empty()) return fail("--from and --to go together");
    if ((!o.publishCa.empty() || o.haDiscovery || o.publishInflux) && o.publish.empty()) {
        return fail("--publish-ca, --publish-influx and --ha-discovery go with --publish");
    }
    // A queue size counts as given when it differs from the default, so a value equal to the
    // default passes this check.
    if (o.publishQueue != CliOptions{}.publishQueue && o.publish.empty() && o.influx.empty())
        return fail("--publish-queue goes with --publish or --influx");
    if (!o.influxCa.empty() && o.influx.empty()) return fail("--influx-ca goes with --influx");
    // Any command whose row accepts --port requires it.
    if (TakesOption(*command, "--port") && o.port.empty()) return fail("--port is missing");
    if (o.command == CliCommand::Record && o.file.empty()) return fail("--file is missing");
    if (o.command == CliCommand::Get && o.names.empty()) return fail("no NAME to get");
    if (o.command == CliCommand::Set && o.assignments.empty()) return fail("no NAME=VALUE to set");
    if (o.command == CliCommand::Action && o.action.empty()) return fail("no action");
    if (o.command == CliCommand::Board && o.board.empty()) return fail("no broker URL");
    parse.options = o;
    return parse;
}

std::string BenchName(const CliOptions& o) {
    if (!o.bench.empty()) return o.bench;
    std::string error;
    // When --publish is empty or does not parse, an empty prefix is passed.
    const auto target = ParsePublishUrl(o.publish, error);
    return DefaultBenchName(target ? target->prefix : std::string());
}

}  // namespace quorvel
