#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alarm/alarm_rule.h"
#include "record/csv_recorder.h"

namespace quorvel {

enum class CliCommand {
    Ports,
    Monitor,
    Record,
    Get,
    Set,
    Action,
    Stats,
    Verify,
    Report,
    Board,
    Help,
    Version
};

// The command line of quorvel-cli, checked for form; parameter names and values are
// checked against the parameter table when the command runs.
struct CliOptions {
    CliCommand command = CliCommand::Ports;
    std::string port;
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    std::string file;
    RecorderOptions recorder;  // columns, decimals, split, clear-counter
    int splitIndex = 0;        // item of the split list: 10 ** (index + 1) records
    int decimals = 2;
    int timeoutMs = 1000;
    std::vector<std::string> names;                                // get
    std::vector<std::pair<std::string, std::string>> assignments;  // set
    std::string action;
    bool keepConnection = false;     // monitor, record: wait for a lost port to come back
    std::vector<std::string> files;  // stats, verify: the files of one recording
    std::string key;                 // verify: the public key the run must be signed by
    bool audit = false;              // verify: the user's audit log instead of a recording
    std::string output;              // report: the PDF (-o); by default NAME.pdf
    std::string board;               // board: the broker's URL and the benches' prefix
    std::string from;                // stats: the span's start and end, as typed
    std::string to;
    std::string publish;                     // monitor, record: the MQTT broker's URL
    std::string publishCa;                   // its private authority, for mqtts://
    uint64_t publishQueue = 400000;          // messages that may wait for the broker
    std::optional<std::string> haDiscovery;  // Home Assistant's discovery prefix, when asked
    bool publishInflux = false;              // PREFIX/influx, the line protocol
    std::string bench;                       // the bench's name in points; see BenchName
    std::string influx;                      // monitor, record: the InfluxDB server's URL
    std::string influxCa;                    // its private authority, for https://
    std::string helpFor;                     // help: the command asked about, or empty for all
    std::vector<AlarmRule> alarms;           // monitor, record, stats: --alarm, checked
    std::string alarmCommand;  // monitor, record: run at each alarm's beginning and end
};

struct CliParse {
    std::optional<CliOptions> options;
    std::string error;  // when options is empty
};

CliParse ParseCommandLine(const std::vector<std::string>& args);

// The bench's name in points: --bench, else the publishing prefix's last level when
// publishing, else the host's name.
std::string BenchName(const CliOptions& o);

// Every command's usage; and one command's, with what it does (the whole usage for a name
// that is no command).
extern const std::string kCliUsage;
std::string CommandUsage(const std::string& name);

}  // namespace quorvel
