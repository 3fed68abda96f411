/*
 * Holds every command of quorvel-cli as one row of a constant table and answers two lookups over
 * it. FindCliCommand picks a row by its exact name, and the caller runs that row's function with
 * the session and the options; TakesOption tells whether a row's blank-separated option list names
 * a given option. CliCommands hands out the whole table in row order, so whatever walks it sees
 * the rows as they are written here.
 */
#include "cli/command_table.h"

#include <string>

#include "cli/commands.h"

namespace quorvel {
namespace {

// Each options string ends with a blank after its last option, because TakesOption matches an
// option only with a blank on both sides. An empty string, as for ports, lets no option through.
const CliCommandRow kCommands[] = {
    {"ports", CliCommand::Ports, PortsCommand, "", "ports\n",
     "Lists the serial ports, the built-in demo module last."},
    {"monitor", CliCommand::Monitor, MonitorCommand,
     "--port --seconds --decimals --keep-connection --publish --publish-ca --publish-queue "
     "--publish-influx --ha-discovery --bench --influx --influx-ca --alarm --alarm-command ",
     "monitor  --port P [--seconds S] [--decimals D] [--keep-connection]\n"
     "         [--publish URL [--publish-ca FILE] [--publish-queue N]\n"
     "          [--publish-influx] [--ha-discovery [PREFIX]]] [--bench NAME]\n"
     "         [--influx http://HOST:8086/DB [--influx-ca FILE]]\n"
     "         [--alarm RULE]... [--alarm-command PROGRAM]\n",
     "Prints the four values as they come, until Ctrl+C or S seconds."},
    {"record", CliCommand::Record, RecordCommand,
     "--port --file --seconds --frames --keep-connection --milliseconds --columns --decimals "
     "--split --clear-counter --publish --publish-ca --publish-queue --publish-influx "
     "--ha-discovery --bench --influx --influx-ca --alarm --alarm-command ",
     "record   --port P --file F [--seconds S] [--frames N]\n"
     "         [--keep-connection] [--milliseconds]\n"
     "         [--publish URL [--publish-ca FILE] [--publish-queue N]\n"
     "          [--publish-influx] [--ha-discovery [PREFIX]]] [--bench NAME]\n"
     "         [--influx http://HOST:8086/DB [--influx-ca FILE]]\n"
     "         [--columns date,time,counter,in1,in2,fx1,fx2] [--decimals D]\n"
     "         [--split 10|100|1000|10000|100000|1000000] [--clear-counter]\n"
     "         [--alarm RULE]... [--alarm-command PROGRAM]\n"
     "         RULE: NAME:CHANNEL>LIMIT or NAME:CHANNEL<LIMIT (CHANNEL in1, in2, fx1, fx2),\n"
     "         then ,hysteresis=H ,delay=S ,clear-delay=S; or NAME:silence>S\n",
     "Records every measurement to F, until Ctrl+C, S seconds or N records. Each alarm's\n"
     "beginning and end is said on stderr and written to F's events file (F.events.csv)."},
    {"get", CliCommand::Get, GetCommand, "--port --decimals --timeout-ms ",
     "get      --port P [--decimals D] [--timeout-ms T] NAME...\n",
     "Reads the module's parameters."},
    {"set", CliCommand::Set, SetCommand, "--port ", "set      --port P NAME=VALUE...\n",
     "Writes the module's parameters."},
    {"action", CliCommand::Action, ActionCommand, "--port ",
     "action   --port P factory-defaults|input1-defaults|input2-defaults|measure\n",
     "Has the module carry out an action."},
    {"stats", CliCommand::Stats, StatsCommand, "--from --to --alarm ",
     "stats    [--from TIME --to TIME] [--alarm RULE]... FILE...\n"
     "         TIME: [DATE ]hh:mm:ss[,mmm], or a record number\n",
     "Prints each channel's figures of a recording (any of its part files); with --alarm,\n"
     "the alarms' episodes instead, as they came or would have come live."},
    {"verify", CliCommand::Verify, VerifyCommand, "--key --audit ",
     "verify   [--key PUBLIC.pem] FILE... | --audit\n",
     "Checks a recording (any of its files) against its seal, NAME.seal: exit 0 when every\n"
     "byte is the one recorded and the run was ended, 7 when only what came after the last\n"
     "checkpoint is not sealed (a crash, a pulled plug), 8 for anything else, said where.\n"
     "--key: the run must be signed by that key; otherwise its fingerprint is printed.\n"
     "--audit: checks the user's audit log (audit.log in the settings folder) instead and\n"
     "prints its entries, one a line: exit 0 when its chain is whole, 8 otherwise."},
    {"board", CliCommand::Board, BoardCommand, "--seconds ",
     "board    [--seconds S] mqtt://BROKER/PREFIX\n",
     "Shows every bench publishing under PREFIX: its values (none after 2 s without one),\n"
     "online or offline since when, the age of its last measurement and its alarms; a table\n"
     "refreshed once a second on a terminal, otherwise a line a bench each second and a line\n"
     "for the broker (broker=online, or broker=MQTT: brak (why))."},
    {"report", CliCommand::Report, ReportCommand, "--from --to --output ",
     "report   [--from TIME --to TIME] [-o REPORT.pdf] FILE...\n",
     "Makes a PDF report of a recording or its span: the bench, the chart, each value's\n"
     "figures (as stats), the alarms and events, the files with their SHA-256 and the\n"
     "seal's verdict. By default NAME.pdf beside the recording; run by quorvel-analog with\n"
     "no window (it must lie beside quorvel-cli)."},
};

}  // namespace

// The span covers the static array itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const CliCommandRow> CliCommands() {
    return kCommands;
}

// A linear search that compares the whole name, so a prefix such as "rec" finds nothing. When
// nothing matches, including an empty name, the result is nullptr, and if two rows had one name
// the first would win.
const CliCommandRow* FindCliCommand(std::string_view name) {
    for (const CliCommandRow& row : kCommands) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Wrapping both sides in blanks makes the match whole-word. For the options "--port --decimals
// --timeout-ms ", the list becomes " --port --decimals --timeout-ms ", and "--port" is searched as
// " --port " and found, while "--time" is searched as " --time " and not found. With an empty
// options string the list is a single blank, so nothing matches.
bool TakesOption(const CliCommandRow& row, std::string_view option) {
    const std::string options = ' ' + std::string(row.options);
    return options.find(' ' + std::string(option) + ' ') != std::string::npos;
}

}  // namespace quorvel
