#include "cli/cli_options.h"

#include <charconv>
#include <map>
#include <string_view>

#include "cli/stats_command.h"
#include "publish/publish_target.h"

namespace quorvel {

namespace {

// Each command with its options, as the usage shows them, and what it does.
struct CommandHelp {
    const char* name;
    CliCommand command;
    const char* usage;  // the lines after "quorvel-cli "
    const char* what;
};

const CommandHelp kCommands[] = {
    {"ports", CliCommand::Ports, "ports\n",
     "Lists the serial ports, the built-in demo module last."},
    {"monitor", CliCommand::Monitor,
     "monitor  --port P [--seconds S] [--decimals D] [--keep-connection]\n"
     "         [--publish URL [--publish-ca FILE] [--publish-queue N]]\n",
     "Prints the four values as they come, until Ctrl+C or S seconds."},
    {"record", CliCommand::Record,
     "record   --port P --file F [--seconds S] [--frames N]\n"
     "         [--keep-connection] [--milliseconds]\n"
     "         [--publish URL [--publish-ca FILE] [--publish-queue N]]\n"
     "         [--columns date,time,counter,in1,in2,fx1,fx2] [--decimals D]\n"
     "         [--split 10|100|1000|10000|100000|1000000] [--clear-counter]\n",
     "Records every measurement to F, until Ctrl+C, S seconds or N records."},
    {"get", CliCommand::Get, "get      --port P [--decimals D] [--timeout-ms T] NAME...\n",
     "Reads the module's parameters."},
    {"set", CliCommand::Set, "set      --port P NAME=VALUE...\n",
     "Writes the module's parameters."},
    {"action", CliCommand::Action,
     "action   --port P factory-defaults|input1-defaults|input2-defaults|measure\n",
     "Has the module carry out an action."},
    {"stats", CliCommand::Stats,
     "stats    [--from TIME --to TIME] FILE...\n"
     "         TIME: [DATE ]hh:mm:ss[,mmm], or a record number\n",
     "Prints each channel's figures of a recording (any of its part files)."},
};

// A command's usage lines, each after `first` or, from the second on, after as many blanks.
std::string UsageLines(const CommandHelp& c, const std::string& first) {
    std::string text;
    const std::string indent(first.size() + 12, ' ');  // "quorvel-cli " is 12 wide
    std::string_view lines = c.usage;
    bool firstLine = true;
    while (!lines.empty()) {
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
    for (const CommandHelp& c : kCommands)
        text += UsageLines(c, text.empty() ? "usage: " : "       ");
    return text;
}

const CommandHelp* FindCommand(const std::string& name) {
    for (const CommandHelp& c : kCommands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

}  // namespace

const std::string kCliUsage = MakeUsage();

std::string CommandUsage(const std::string& name) {
    const CommandHelp* c = FindCommand(name);
    if (c == nullptr) return kCliUsage;
    return UsageLines(*c, "usage: ") + "\n" + c->what + "\n";
}

namespace {

template <typename Number>
bool ReadNumber(const std::string& text, Number& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ReadColumns(const std::string& list, RecorderOptions& options) {
    const std::map<std::string, bool RecorderOptions::*> columns = {
        {"date", &RecorderOptions::saveDate},   {"time", &RecorderOptions::saveTime},
        {"counter", &RecorderOptions::saveCnt}, {"in1", &RecorderOptions::saveAdc1},
        {"in2", &RecorderOptions::saveAdc2},    {"fx1", &RecorderOptions::saveMath1},
        {"fx2", &RecorderOptions::saveMath2}};
    for (const auto& [name, member] : columns) options.*member = false;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const auto column = columns.find(list.substr(start, comma - start));
        if (column == columns.end()) return false;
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
        if (first == "help" && args.size() > 1) o.helpFor = args[1];
        if (!o.helpFor.empty() && !FindCommand(o.helpFor)) {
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
    const CommandHelp* command = FindCommand(first);
    if (command == nullptr) {
        parse.error = "unknown command " + first;
        return parse;
    }
    // COMMAND --help (or -h) anywhere after it: that command's usage, nothing run.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            o.command = CliCommand::Help;
            o.helpFor = first;
            parse.options = o;
            return parse;
        }
    }
    o.command = command->command;
    const auto fail = [&](const std::string& message) {
        parse.error = message;
        return parse;
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isOption = arg.rfind("--", 0) == 0;
        if (isOption && arg == "--clear-counter" && o.command == CliCommand::Record) {
            o.recorder.clearCnt = true;
            continue;
        }
        if (isOption && arg == "--milliseconds" && o.command == CliCommand::Record) {
            o.recorder.saveMsec = true;
            continue;
        }
        if (isOption && arg == "--keep-connection" &&
            (o.command == CliCommand::Record || o.command == CliCommand::Monitor)) {
            o.keepConnection = true;
            continue;
        }
        if (isOption) {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            const std::string& value = args[++i];
            const bool record = o.command == CliCommand::Record;
            if (arg == "--port" && o.command != CliCommand::Ports &&
                o.command != CliCommand::Stats) {
                o.port = value;
            } else if (arg == "--seconds" && (record || o.command == CliCommand::Monitor)) {
                // A run of more than ten years, or of no end at all, is a mistyped value.
                constexpr double kTenYears = 10 * 366 * 86400.0;
                double seconds = 0;
                if (!ReadNumber(value, seconds) || !(seconds > 0) || !(seconds <= kTenYears))
                    return fail("bad --seconds " + value);
                o.seconds = seconds;
            } else if (arg == "--frames" && record) {
                uint64_t frames = 0;
                if (!ReadNumber(value, frames) || frames == 0) return fail("bad --frames " + value);
                o.frames = frames;
            } else if (arg == "--file" && record) {
                o.file = value;
            } else if (arg == "--columns" && record) {
                if (!ReadColumns(value, o.recorder)) return fail("bad --columns " + value);
            } else if (arg == "--split" && record) {
                const std::map<std::string, int> splits = {{"10", 0},     {"100", 1},
                                                           {"1000", 2},   {"10000", 3},
                                                           {"100000", 4}, {"1000000", 5}};
                const auto split = splits.find(value);
                if (split == splits.end()) return fail("bad --split " + value);
                o.recorder.cutFile = true;
                o.splitIndex = split->second;
            } else if (arg == "--decimals" && (record || o.command == CliCommand::Monitor ||
                                               o.command == CliCommand::Get)) {
                if (!ReadNumber(value, o.decimals) || o.decimals < 0 || o.decimals > 5) {
                    return fail("bad --decimals " + value);
                }
            } else if (arg == "--publish" && (record || o.command == CliCommand::Monitor)) {
                std::string error;
                if (!ParsePublishUrl(value, error))
                    return fail("bad --publish " + UrlWithoutPassword(value) + ": " + error);
                o.publish = value;
            } else if (arg == "--publish-ca" && (record || o.command == CliCommand::Monitor)) {
                o.publishCa = value;
            } else if (arg == "--publish-queue" && (record || o.command == CliCommand::Monitor)) {
                if (!ReadNumber(value, o.publishQueue) || o.publishQueue == 0) {
                    return fail("bad --publish-queue " + value);
                }
            } else if ((arg == "--from" || arg == "--to") && o.command == CliCommand::Stats) {
                if (!SpanTime::Parse(value)) return fail("bad " + arg + " " + value);
                (arg == "--from" ? o.from : o.to) = value;
            } else if (arg == "--timeout-ms" && o.command == CliCommand::Get) {
                if (!ReadNumber(value, o.timeoutMs) || o.timeoutMs < 0) {
                    return fail("bad --timeout-ms " + value);
                }
            } else {
                return fail("unknown option " + arg);
            }
            continue;
        }
        if (o.command == CliCommand::Get) {
            o.names.push_back(arg);
        } else if (o.command == CliCommand::Set) {
            const size_t equals = arg.find('=');
            if (equals == std::string::npos || equals == 0)
                return fail("expected NAME=VALUE: " + arg);
            o.assignments.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
        } else if (o.command == CliCommand::Stats) {
            o.files.push_back(arg);
        } else if (o.command == CliCommand::Action && o.action.empty()) {
            o.action = arg;
        } else {
            return fail("unexpected " + arg);
        }
    }
    o.recorder.decimals = o.decimals;
    if (o.command == CliCommand::Stats && o.files.empty()) return fail("no FILE to read");
    if (o.from.empty() != o.to.empty()) return fail("--from and --to go together");
    if ((!o.publishCa.empty() || o.publishQueue != CliOptions{}.publishQueue) && o.publish.empty())
        return fail("--publish-ca and --publish-queue go with --publish");
    if (o.command != CliCommand::Ports && o.command != CliCommand::Stats && o.port.empty())
        return fail("--port is missing");
    if (o.command == CliCommand::Record && o.file.empty()) return fail("--file is missing");
    if (o.command == CliCommand::Get && o.names.empty()) return fail("no NAME to get");
    if (o.command == CliCommand::Set && o.assignments.empty()) return fail("no NAME=VALUE to set");
    if (o.command == CliCommand::Action && o.action.empty()) return fail("no action");
    parse.options = o;
    return parse;
}

}  // namespace quorvel
