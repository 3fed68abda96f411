// quorvel-cli end to end: the virtual module on a pseudo-terminal and the built-in demo
// module, real files in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "alarm/event_line.h"
#include "cli/cli_options.h"
#include "cli/cli_runner.h"
#include "cli/exit_codes.h"
#include "cli/stats_command.h"
#include "link/frame_builder.h"
#include "link/frame_codec.h"
#include "link/param_code.h"
#include "publish/measurement_message.h"
#include "record/record_writer.h"
#include "seal/seal_key.h"
#include "sim/pty_module_server.h"
#include "test_broker.h"
#include "test_influx.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FixedClock final : public Clock {
  public:
    LocalDateTime Now() const override { return {2014, 5, 30, 8, 5, 59, 0}; }
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

const MeasurementSet kConstant{1.25f, 12.0f, 13.25f, -10.75f, 0, 2, {}};

struct Cli {
    int Run(std::vector<std::string> args) {
        std::ostringstream o;
        std::ostringstream e;
        CliRunner runner(o, e, RegionalSettings::Polish(), clock);
        const int exit = runner.Run(args);
        out = o.str();
        err = e.str();
        return exit;
    }
    FixedClock clock;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("quorvel-cli-" + std::to_string(seed()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::unique_ptr<PtyModuleServer> Module(PtyModuleServer::Options options = {}) {
        if (!options.constant) options.constant = kConstant;
        auto server = std::make_unique<PtyModuleServer>(options);
        std::string error;
        EXPECT_TRUE(server->Start(error)) << error;
        return server;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // `quorvel-cli record --port Symulator ARGS...` in a process of its own, its standard input
    // the pipe `input` writes to, its output thrown away.
    static pid_t RecordWithInput(const std::vector<std::string>& args, int& input) {
        int ends[2];
        if (pipe(ends) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(ends[1]);
            if (dup2(ends[0], STDIN_FILENO) < 0 || freopen("/dev/null", "w", stdout) == nullptr ||
                freopen("/dev/null", "w", stderr) == nullptr) {
                _exit(126);
            }
            std::vector<char*> argv{const_cast<char*>("quorvel-cli"), const_cast<char*>("record"),
                                    const_cast<char*>("--port"), const_cast<char*>("Symulator")};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(QUORVEL_CLI_PATH, argv.data());
            _exit(127);
        }
        close(ends[0]);
        input = ends[1];
        return child;
    }

    fs::path dir;
    Cli cli;

    // A module at a link's path that hangs up after 0.7 s; 0.5 s later `then` is served at
    // the same path, as an adapter that comes back under the same by-id name.
    class Outage {
      public:
        Outage(CliTest& test, const std::string& link, PtyModuleServer::Options first,
               PtyModuleServer::Options then)
            : link_(link), first_(test.Module(first)) {
            Point(first_->SlavePath());
            thread_ = std::thread([this, &test, then] {
                std::this_thread::sleep_for(700ms);
                first_->HangUp();
                std::this_thread::sleep_for(500ms);
                second_ = test.Module(then);
                Point(second_->SlavePath());
            });
        }
        void Join() { thread_.join(); }

      private:
        void Point(const std::string& target) {
            fs::remove(link_ + ".new");
            fs::create_symlink(target, link_ + ".new");
            fs::rename(link_ + ".new", link_);
        }
        std::string link_;
        std::unique_ptr<PtyModuleServer> first_;
        std::unique_ptr<PtyModuleServer> second_;
        std::thread thread_;
    };
};

TEST_F(CliTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fly"},
        {"monitor"},
        {"record", "--port", "Symulator"},
        {"record", "--port", "Symulator", "--file", "x.csv", "--split", "20"},
        {"record", "--port", "Symulator", "--file", "x.csv", "--columns", "date,volts"},
        {"record", "--port", "Symulator", "--file", "x.csv", "--decimals", "6"},
        {"get", "--port", "Symulator"},
        {"set", "--port", "Symulator", "freq"},
        {"monitor", "--port", "Symulator", "--frames", "3"},
        {"monitor", "--port", "Symulator", "--seconds", "inf"},
        {"monitor", "--port", "Symulator", "--seconds", "1e10"},
        {"record", "--port", "Symulator", "--file", "x.csv", "--seconds", "1e300"},
        {"record", "--port", "Symulator", "--file", "x.csv", "--seconds", "nan"},
        {"stats"},
        {"stats", "--port", "Symulator", "x.csv"},
        {"monitor", "--port", "Symulator", "--milliseconds"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(cli.Run(args), kExitUsage);
        EXPECT_NE(cli.err.find("usage:"), std::string::npos);
        EXPECT_TRUE(cli.out.empty());
    }
}

// Help and the version go to standard output with exit 0; nothing is run, and a command's
// help names its own options only.
TEST_F(CliTest, HelpAndVersion) {
    const struct {
        std::vector<std::string> args;
        const char* has;
        const char* hasNot;
    } cases[] = {
        {{"--help"}, "quorvel-cli stats", nullptr},
        {{"-h"}, "quorvel-cli record", nullptr},
        {{"help"}, "quorvel-cli monitor", nullptr},
        {{"help", "get"}, "--timeout-ms", "--file"},
        {{"record", "--help"}, "--clear-counter", "--timeout-ms"},
        {{"record", "--port", "/dev/nothing-here", "-h"}, "--milliseconds", "quorvel-cli get"},
        {{"stats", "--help"}, "--from TIME", "--port"},
        {{"--version"}, "quorvel-cli 1.", "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(cli.Run(c.args), kExitOk);
        EXPECT_NE(cli.out.find(c.has), std::string::npos) << cli.out;
        if (c.hasNot) {
            EXPECT_EQ(cli.out.find(c.hasNot), std::string::npos) << cli.out;
        }
        EXPECT_TRUE(cli.err.empty()) << cli.err;
    }
    EXPECT_EQ(cli.Run({"help", "fly"}), kExitUsage);
}

TEST_F(CliTest, PortsEndWithTheDemoModule) {
    EXPECT_EQ(cli.Run({"ports"}), kExitOk);
    EXPECT_EQ(LastLine(cli.out), "Symulator\tbuilt-in demo module");
}

TEST_F(CliTest, PortThatCannotBeOpened) {
    EXPECT_EQ(cli.Run({"monitor", "--port", "/dev/quorvel-missing"}), kExitNoPort);
    EXPECT_EQ(cli.err,
              "Device \"/dev/quorvel-missing\" Open Error !!!\r\nNo such file or directory\n");
    EXPECT_TRUE(cli.out.empty());
}

TEST_F(CliTest, RecordsEveryColumnWithCorruptedFramesCounted) {
    PtyModuleServer::Options options;
    options.rate = 100;
    options.faults.corruptFraction = 0.2;
    options.faults.seed = 3;
    auto module = Module(options);
    const std::string file = Path("pomiary.csv");
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", file, "--frames", "25"}),
              kExitOk)
        << cli.err;
    std::string expected(kCsvHeader);
    for (int i = 0; i < 25; ++i) {
        expected += "2014-05-30;08:05:59;" + std::to_string(i) + ";1,25;12,00;13,25;-10,75;\r\n";
    }
    EXPECT_EQ(ReadFile(file), expected);
    std::smatch counters;
    const std::string last = LastLine(cli.out);
    ASSERT_TRUE(std::regex_match(last, counters, std::regex(R"(rx=(\d+) tx=1 err=(\d+))"))) << last;
    EXPECT_GE(std::stoi(counters[1]), 26);  // 25 measurements and the firmware answer
    EXPECT_GT(std::stoi(counters[2]), 0);
}

// Frames that waited in the port before it was opened are not measurements of now: a
// module streaming at 100 Hz for 1.5 s before the connect gives a one-second recording of
// about 100 records, not the 150 stale ones first, stamped with the connect's millisecond.
TEST_F(CliTest, FramesThatWaitedInThePortAreNotRecorded) {
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    std::this_thread::sleep_for(1500ms);
    ASSERT_GT(module->FramesSent(), 100u);
    const std::string file = Path("stale.csv");
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", file, "--seconds", "1",
                       "--columns", "counter"}),
              kExitOk)
        << cli.err;
    const std::string content = ReadFile(file);
    const auto records = std::count(content.begin(), content.end(), '\n') - 1;
    EXPECT_GT(records, 0);
    EXPECT_LT(records, 125);
}

TEST_F(CliTest, RecordsColumnSubsetsIntoPartFiles) {
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", Path("p.csv"), "--frames",
                       "25", "--columns", "counter,in2", "--decimals", "3", "--split", "10",
                       "--clear-counter"}),
              kExitOk)
        << cli.err;
    const auto part = [](int first, int count) {
        std::string text(kCsvHeader);
        for (int i = first; i < first + count; ++i) {
            text += ";;" + std::to_string(i) + ";;12,000;;;\r\n";
        }
        return text;
    };
    EXPECT_EQ(ReadFile(Path("p_0.csv")), part(0, 10));
    EXPECT_EQ(ReadFile(Path("p_1.csv")), part(0, 10));
    EXPECT_EQ(ReadFile(Path("p_2.csv")), part(0, 5));
    EXPECT_FALSE(fs::exists(Path("p_3.csv")));
}

// A recording in part files with milliseconds, read back whole from its parts in any order.
// What is no recording is said at once for what it is: a device, a FIFO (never waited on for
// a writer), a large file without a line end in its first megabyte (not read to its end).
// A stop asked for (Ctrl+C) ends the reading with 130.
// A module whose values cross the limits: each alarm's beginning and end is said on stderr
// and written to the events file, with the record's counter and time; a silence begins at the
// last record and its seconds. The same recording read afterwards gives the same episodes.
TEST_F(CliTest, AlarmsLiveAndAfterwardsAgree) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/a/#");
    ASSERT_TRUE(subscriber.Subscribed());
    PtyModuleServer::Options options;
    options.streaming = false;
    auto module = Module(options);
    const std::string file = Path("alarmy.csv");
    const std::vector<std::string> rules = {"--alarm", "hot:in1>10,hysteresis=1", "--alarm",
                                            "quiet:silence>1"};
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/lab/a";
    std::vector<std::string> args = {"record",    "--port", module->SlavePath(), "--file",    file,
                                     "--seconds", "4",      "--milliseconds",    "--publish", url};
    args.insert(args.end(), rules.begin(), rules.end());
    // The command writes what it was given, one line a call.
    const std::string command = Path("alarm-command");
    std::ofstream(command) << "#!/bin/sh\nprintf '%s|' \"$@\" >> " + Path("called") + "\necho >> " +
                                  Path("called") + "\n";
    fs::permissions(command, fs::perms::owner_all);
    args.insert(args.end(), {"--alarm-command", command});
    std::ostringstream out;
    std::ostringstream err;
    int exit = -1;
    std::thread run([&] {
        CliRunner runner(out, err, RegionalSettings::Polish(), SystemClock::Shared());
        exit = runner.Run(args);
    });
    std::this_thread::sleep_for(500ms);
    for (float value : {5.0f, 10.0f, 10.5f, 12.0f, 9.5f, 8.9f}) {
        const auto frame = MakeMeasurementFrame(value, 0, 0, 0, 0, 0);
        module->SendRaw(std::vector<uint8_t>(frame.begin(), frame.end()));
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(1500ms);
    const auto frame = MakeMeasurementFrame(1, 0, 0, 0, 0, 0);
    module->SendRaw(std::vector<uint8_t>(frame.begin(), frame.end()));
    run.join();
    ASSERT_EQ(exit, kExitOk) << err.str();

    // Each line said: rule, on or off, the record's time, the value.
    const std::regex said(R"(quorvel-cli: alarm (\w+) (on|off) at (\S+ \S+)( \(in1=([\d,]+)\))?)");
    struct Said {
        std::string rule, state, time, value;
    };
    std::vector<Said> live;
    const std::string text = err.str();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), said);
         it != std::sregex_iterator(); ++it) {
        live.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[5]});
    }
    // The long pause is a silence; a loaded machine may see more of them (before the first
    // frame, after the last), never fewer.
    std::vector<std::string> hot;
    std::vector<const Said*> quiet;
    for (const Said& l : live) {
        if (l.rule == "hot") hot.push_back(l.state + " " + l.value);
        if (l.rule == "quiet") quiet.push_back(&l);
    }
    EXPECT_EQ(hot, (std::vector<std::string>{"on 10,50", "off 8,90"})) << text;
    ASSERT_GE(quiet.size(), 2u) << text;

    // The events file: the recording's start and stop around one line for each line said,
    // each caused by a record with its counter (a silence's beginning has none).
    const std::string events = ReadFile(Path("alarmy.events.csv"));
    ASSERT_EQ(events.rfind(std::string(kEventsHeader), 0), 0u) << events;
    const std::regex line(
        R"(\d{4}-\d\d-\d\d;(\d\d:\d\d:\d\d,\d{3});(\d*);([a-z-]+);(\w*);([\d,]*);[^;\r\n]*;\r\n)");
    std::vector<std::string> written;
    for (auto it = std::sregex_iterator(events.begin(), events.end(), line);
         it != std::sregex_iterator(); ++it) {
        written.push_back((*it)[3].str() + " " + (*it)[4].str() + " " + (*it)[5].str());
    }
    ASSERT_EQ(written.size(), live.size() + 2) << events;
    EXPECT_EQ(written.front(), "record-start  ");
    EXPECT_EQ(written.back(), "record-stop  ");
    for (size_t k = 0; k < live.size(); ++k) {
        EXPECT_EQ(written[k + 1],
                  "alarm-" + live[k].state + " " + live[k].rule + " " + live[k].value);
    }
    EXPECT_NE(events.find(";2;alarm-on;hot;10,50;"), std::string::npos) << events;
    EXPECT_NE(events.find(";5;alarm-off;hot;8,90;"), std::string::npos) << events;

    // Afterwards: the same beginnings and ends, at the times the live lines said; a silence
    // after the last record is not in the recording.
    std::vector<std::string> statsArgs = {"stats", file};
    statsArgs.insert(statsArgs.begin() + 1, rules.begin(), rules.end());
    ASSERT_EQ(cli.Run(statsArgs), kExitOk) << cli.err;
    const auto episode = [](const std::string& rule, const Said& on, const Said& off) {
        return "alarm " + rule + " from=" + on.time + " to=" + off.time + " seconds=";
    };
    size_t hotOn = 0;
    while (live[hotOn].rule != "hot") ++hotOn;
    size_t hotOff = hotOn + 1;
    while (live[hotOff].rule != "hot") ++hotOff;
    EXPECT_NE(cli.out.find(episode("hot", live[hotOn], live[hotOff])), std::string::npos)
        << cli.out;
    EXPECT_NE(cli.out.find(" extreme=12,00\n"), std::string::npos) << cli.out;
    for (size_t k = 0; k + 1 < quiet.size(); k += 2) {
        EXPECT_NE(cli.out.find(episode("quiet", *quiet[k], *quiet[k + 1])), std::string::npos)
            << cli.out;
    }
    EXPECT_NE(cli.out.find("alarm hot episodes=1 seconds="), std::string::npos) << cli.out;

    // The command, once for each line said, with the value and the time as the file has them
    // (each call a process of its own, not waited for: in any order).
    std::vector<std::string> calls;
    for (int i = 0; i < 100 && calls.size() < live.size(); ++i) {
        std::this_thread::sleep_for(20ms);
        std::istringstream called(ReadFile(Path("called")));
        calls.clear();
        for (std::string call; std::getline(called, call);) calls.push_back(call);
    }
    EXPECT_EQ(calls.size(), live.size());
    const std::string hotCall = "alarm-on|hot|10,50|" + live[hotOn].time + "|";
    EXPECT_NE(std::find(calls.begin(), calls.end(), hotCall), calls.end()) << hotCall;

    // At the broker: the state of each rule, retained, normal from the start, changed by the
    // measurement whose number it carries; and each event.
    ASSERT_TRUE(subscriber.WaitFor("lab/a/alarm/hot", 3, 10));
    const std::vector<std::string> states = subscriber.Payloads("lab/a/alarm/hot");
    EXPECT_NE(states[0].find(R"("state":"normal",)"), std::string::npos) << states[0];
    EXPECT_NE(states[0].find(R"("seq":null,"value":null,"rule":"in1>10,hysteresis=1"})"),
              std::string::npos)
        << states[0];
    std::smatch seq;
    ASSERT_TRUE(std::regex_search(
        states[1], seq,
        std::regex(R"re("state":"alarm",.*"timestamp":\d+\.\d{3},"seq":(\d+),"value":10.5,)re")))
        << states[1];
    const std::vector<std::string> measurements = subscriber.Payloads("lab/a/measurement");
    ASSERT_GT(measurements.size(), std::stoul(seq[1]));
    EXPECT_NE(measurements[std::stoul(seq[1])].find(R"("in1":10.5,)"), std::string::npos);
    EXPECT_NE(states[2].find(R"("state":"normal",)"), std::string::npos) << states[2];
    ASSERT_TRUE(subscriber.WaitFor("lab/a/event", written.size(), 10));
    const std::vector<std::string> sent = subscriber.Payloads("lab/a/event");
    EXPECT_EQ(sent.size(), written.size());
    EXPECT_EQ(sent[1].rfind(R"({"event":"alarm-on","name":"hot","time":")", 0), 0u) << sent[1];
    TestSubscriber later(broker.Port(), "lab/a/alarm/hot", "later");
    ASSERT_TRUE(later.WaitFor("lab/a/alarm/hot", 1, 10));
    EXPECT_TRUE(later.Messages().front().retained);
    EXPECT_NE(later.Messages().front().payload.find(R"("state":"normal")"), std::string::npos);

    // A rule it cannot take ends at once, quoting the rule.
    EXPECT_EQ(cli.Run({"stats", "--alarm", "hot:in1>12,5", file}), kExitUsage);
    EXPECT_NE(cli.err.find("\"hot:in1>12,5\""), std::string::npos) << cli.err;
    EXPECT_EQ(cli.Run({"monitor", "--port", "x", "--alarm", "a:in1>1,latch"}), kExitUsage);
}

TEST_F(CliTest, StatsRefusesWhatIsNoRecordingAtOnce) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string binary = Path("binary.bin");
    {
        std::ofstream out(binary, std::ios::binary);
        out << std::string(3 << 20, 'x');
    }
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {"/dev/null", ": cannot read: not a regular file"},
        {"/dev/zero", ": cannot read: not a regular file"},
        {fifo, ": cannot read: not a regular file"},
        {binary, ": not a recording"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli.Run({"stats", c.file}), kExitUnreadable) << c.file;
        EXPECT_NE(cli.err.find(c.file + c.says), std::string::npos) << cli.err;
    }
    const std::string file = Path("r.csv");
    {
        std::ofstream out(file, std::ios::binary);
        out << kCsvHeader << "2014-05-30;08:05:59;0;1,25;12,00;13,25;-10,75;\r\n";
    }
    std::ostringstream out, err;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(RunStats({file}, "", "", out, err, RegionalSettings::Polish(), &stop), kExitStopped);
    EXPECT_EQ(err.str(), "quorvel-cli: stats stopped before the end of the recording\n");
}

TEST_F(CliTest, StatsOfARecording) {
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", Path("p.csv"), "--frames",
                       "25", "--decimals", "3", "--split", "10", "--milliseconds"}),
              kExitOk)
        << cli.err;
    EXPECT_EQ(ReadFile(Path("p_2.csv")).substr(kCsvHeader.size(), 31),
              "2014-05-30;08:05:59,000;20;1,25");
    ASSERT_EQ(cli.Run({"stats", Path("p_2.csv"), Path("p_0.csv"), Path("p_1.csv")}), kExitOk)
        << cli.err;
    EXPECT_EQ(cli.out,
              "records=25 skipped=0\n"
              "from=2014-05-30 08:05:59,000 to=2014-05-30 08:05:59,000\n"
              "in1 count=25 min=1,250 max=1,250 mean=1,250000 std=0,000000\n"
              "in2 count=25 min=12,000 max=12,000 mean=12,000000 std=0,000000\n"
              "fx1 count=25 min=13,250 max=13,250 mean=13,250000 std=0,000000\n"
              "fx2 count=25 min=-10,750 max=-10,750 mean=-10,750000 std=0,000000\n");

    std::ofstream(Path("w.csv"), std::ios::binary)
        << kCsvHeader << ";;0;NAN;;;;\r\n;;1;2,5;;;;\r\n;;2;3,5;;;;\r\nzepsuty\r\n";
    ASSERT_EQ(cli.Run({"stats", Path("w.csv")}), kExitOk) << cli.err;
    EXPECT_EQ(cli.out,
              "records=3 skipped=1\n"
              "from=0 to=2\n"
              "in1 count=2 min=2,5 max=3,5 mean=3,000000 std=0,707107 nonfinite=1\n"
              "in2 count=0\nfx1 count=0\nfx2 count=0\n");

    std::ofstream(Path("other.csv"), std::ios::binary) << "a,b\n";
    EXPECT_EQ(cli.Run({"stats", Path("other.csv")}), kExitUnreadable);
    EXPECT_NE(cli.err.find("not a recording"), std::string::npos);
    EXPECT_EQ(cli.Run({"stats", Path("missing.csv")}), kExitUnreadable);
    EXPECT_NE(cli.err.find("cannot read"), std::string::npos);
    EXPECT_TRUE(cli.out.empty());
}

// The figures of a span of a recording, as the viewer shows them for a view: the span given
// with its date or as a time of day, every end included.
TEST_F(CliTest, StatsOfASpan) {
    std::ofstream(Path("s.csv"), std::ios::binary)
        << kCsvHeader << "2026-12-13;08:00:00,000;0;1,00;;;;\r\n"
        << "2026-12-13;08:00:00,500;1;3,00;;;;\r\n2026-12-13;08:00:01,000;2;-2,00;;;;\r\n"
        << "2026-12-13;08:00:01,500;3;NAN;;;;\r\n2026-12-13;08:00:02,000;4;5,00;;;;\r\n";
    const std::string figures =
        "records=3 skipped=0\n"
        "from=2026-12-13 08:00:00,500 to=2026-12-13 08:00:01,500\n"
        "in1 count=2 min=-2,00 min_at=2026-12-13 08:00:01,000 max=3,00 "
        "max_at=2026-12-13 08:00:00,500 mean=0,500000 std=3,535534 nonfinite=1\n"
        "in2 count=0\nfx1 count=0\nfx2 count=0\n";
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"08:00:00,500", "2026-12-13 08:00:01,500"},
             {"2026-12-13 08:00:00,100", "08:00:01,900"}}) {
        ASSERT_EQ(cli.Run({"stats", "--from", from, "--to", to, Path("s.csv")}), kExitOk)
            << cli.err;
        EXPECT_EQ(cli.out, figures);
    }
    ASSERT_EQ(cli.Run({"stats", "--from", "09:00:00", "--to", "09:00:01", Path("s.csv")}), kExitOk);
    EXPECT_EQ(cli.out.substr(0, 20), "records=0 skipped=0\n");
    // A recording without times takes record numbers, and one with times refuses them.
    std::ofstream(Path("n.csv"), std::ios::binary)
        << kCsvHeader << ";;0;1;;;;\r\n;;1;7;;;;\r\n;;2;4;;;;\r\n";
    ASSERT_EQ(cli.Run({"stats", "--from", "1", "--to", "2", Path("n.csv")}), kExitOk) << cli.err;
    EXPECT_EQ(cli.out.substr(0, 101),
              "records=2 skipped=0\nfrom=1 to=2\nin1 count=2 min=4 min_at=2 "
              "max=7 max_at=1 mean=5,500000 std=2,121320\n");
    EXPECT_EQ(cli.Run({"stats", "--from", "1", "--to", "2", Path("s.csv")}), kExitUsage);
    EXPECT_NE(cli.err.find("give times"), std::string::npos);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"stats", "--from", "jutro", "--to", "1", Path("s.csv")},
          {"stats", "--from", "08:00:00", Path("s.csv")}}) {
        EXPECT_EQ(cli.Run(args), kExitUsage);
    }
}

TEST_F(CliTest, SetThenGetRoundTrip) {
    PtyModuleServer::Options options;
    options.streaming = false;
    auto module = Module(options);
    const std::string port = module->SlavePath();
    // A negative entry ends at the upper bound where the range starts above 0 (fcon), at 0
    // where it starts at 0 (uart).
    ASSERT_EQ(cli.Run({"set", "--port", port, "freq=250", "fcon=-5", "uart=-5", "mode1=4~20mA",
                       "modem2=14", "umin1=1,5", "calib1=-0,25"}),
              kExitOk)
        << cli.err;
    EXPECT_EQ(cli.out,
              "freq=250\nfcon=300 (clamped)\nuart=0 (clamped)\nmode1=2\nmodem2=14\numin1=1,5\n"
              "calib1=-0,25\nrx=1 tx=8 err=0\n");
    ASSERT_EQ(cli.Run({"get", "--port", port, "--decimals", "3", "freq", "fcon", "uart", "mode1",
                       "modem2", "umin1", "firmware"}),
              kExitOk)
        << cli.err;
    const std::string answers =
        "freq=250\nfcon=300\nuart=0\nmode1=4~20mA\nmodem2=K*(A2-A1)\numin1=1,500\n"
        "firmware=SIM1\n";
    EXPECT_EQ(cli.out.substr(0, answers.size()), answers);
    EXPECT_TRUE(std::regex_match(LastLine(cli.out), std::regex("rx=[89] tx=8 err=0")));
}

TEST_F(CliTest, InvalidValuesSendNothing) {
    PtyModuleServer::Options options;
    options.streaming = false;
    auto module = Module(options);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"freq=100", "umin1=12x"}, "umin1: not a number\n"},
        {{"mode1=9"}, "mode1: not in the list\n"},
        {{"mode1=0~10v"}, "mode1: not in the list\n"},
        {{"speed=3"}, "speed: unknown parameter\n"},
        {{"uart=1.5"}, "uart: not a number\n"},
    };
    for (const auto& [values, message] : cases) {
        std::vector<std::string> args = {"set", "--port", module->SlavePath()};
        args.insert(args.end(), values.begin(), values.end());
        EXPECT_EQ(cli.Run(args), kExitUsage);
        EXPECT_EQ(cli.err, message);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(module->ReceivedBytes().empty());
}

TEST_F(CliTest, GetWithoutAnswer) {
    PtyModuleServer::Options options;
    options.streaming = false;
    options.answerCommands = false;
    auto module = Module(options);
    EXPECT_EQ(cli.Run({"get", "--port", module->SlavePath(), "--timeout-ms", "200", "uart"}),
              kExitNoAnswer);
    EXPECT_EQ(cli.err, "uart: no answer\n");
    EXPECT_EQ(cli.out, "rx=0 tx=2 err=0\n");
    EXPECT_EQ(cli.Run({"get", "--port", module->SlavePath(), "calib1"}), kExitUsage);
    EXPECT_EQ(cli.err, "calib1: cannot be read\n");
}

// A module that answers what no field holds: a float's NaN in an integer, an item the list
// does not have, and bytes that would steer the terminal as its firmware.
TEST_F(CliTest, HostileAnswersAreInvalidAndShownEscaped) {
    PtyModuleServer::Options options;
    options.streaming = false;
    options.answerCommands = false;
    auto module = Module(options);
    std::thread answers([&] {
        std::this_thread::sleep_for(300ms);
        const auto nan = MakeIntFrame(kTypeRead, pcUart, 0x7FC00000);
        const auto item = MakeIntFrame(kTypeRead, pcMode1, 7);
        const auto firmware = MakeIntFrame(kTypeRead, pcFirmware, 0x4A325B1B);  // ESC [ 2 J
        for (const auto& frame : {nan, item, firmware}) {
            module->SendRaw(std::vector<uint8_t>(frame.begin(), frame.end()));
        }
    });
    const int exit = cli.Run({"get", "--port", module->SlavePath(), "--timeout-ms", "2000", "uart",
                              "mode1", "firmware"});
    answers.join();
    EXPECT_EQ(exit, kExitNoAnswer);
    EXPECT_EQ(cli.err,
              "uart: invalid answer: 2143289344 is outside 0..100\n"
              "mode1: invalid answer: item 7 of a list of 4\n");
    EXPECT_EQ(cli.out.substr(0, cli.out.find("rx=")), "firmware=\\x1b[2J\n");
}

// A port with nothing behind it: no readouts that were never read, nothing set, exit 4; a
// name from /dev is named with its path.
TEST_F(CliTest, PortWithNoModuleBehindIt) {
    PtyModuleServer::Options options;
    options.streaming = false;
    options.answerCommands = false;
    auto module = Module(options);
    const std::string port = module->SlavePath();
    const std::string silent = "quorvel-cli: " + port + ": the module did not answer\n";
    EXPECT_EQ(cli.Run({"monitor", "--port", port, "--seconds", "0.3"}), kExitNoAnswer);
    EXPECT_EQ(cli.out, "rx=0 tx=1 err=0\n");
    EXPECT_EQ(cli.err, silent);
    EXPECT_EQ(cli.Run({"record", "--port", port, "--file", Path("r.csv"), "--seconds", "0.3"}),
              kExitNoAnswer);
    EXPECT_EQ(cli.err, silent);
    const size_t before = module->ReceivedBytes().size();
    EXPECT_EQ(cli.Run({"set", "--port", port, "uart=10"}), kExitNoAnswer);
    EXPECT_EQ(cli.err, silent);
    EXPECT_EQ(module->ReceivedBytes().size(), before + 6);  // the firmware question only

    EXPECT_EQ(cli.Run({"monitor", "--port", "quorvel-missing"}), kExitNoPort);
    EXPECT_EQ(cli.err.rfind("Device \"/dev/quorvel-missing\" Open Error !!!", 0), 0u) << cli.err;
}

TEST_F(CliTest, ActionsReachTheModule) {
    PtyModuleServer::Options options;
    options.streaming = false;
    auto module = Module(options);
    ASSERT_EQ(cli.Run({"action", "--port", module->SlavePath(), "measure"}), kExitOk) << cli.err;
    EXPECT_TRUE(
        std::regex_match(cli.out.substr(0, cli.out.find('\n')),
                         std::regex(R"(\d+,\d\d \[V\]\t\d+,\d\d \[mA\]\t.+ \[\.\.\.\]\t.+)")))
        << cli.out;
    for (const char* action : {"input1-defaults", "input2-defaults", "factory-defaults"}) {
        ASSERT_EQ(cli.Run({"action", "--port", module->SlavePath(), action}), kExitOk);
    }
    // The module's side reads the line on a thread of its own: the last frame may take a
    // moment to be there.
    const auto defaults = MakeIntFrame(kTypeWrite, 25, 0);
    const auto endsWithDefaults = [&] {
        const std::vector<uint8_t> received = module->ReceivedBytes();
        return received.size() >= defaults.size() &&
               std::equal(defaults.begin(), defaults.end(), received.end() - 10);
    };
    const auto limit = std::chrono::steady_clock::now() + 2s;
    while (!endsWithDefaults() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(endsWithDefaults());
}

TEST_F(CliTest, HangUpDuringRecordKeepsEveryRecord) {
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    const std::string file = Path("lost.csv");
    std::thread unplug([&] {
        std::this_thread::sleep_for(500ms);
        module->HangUp();
    });
    const int exit = cli.Run({"record", "--port", module->SlavePath(), "--file", file});
    unplug.join();
    EXPECT_EQ(exit, kExitNoPort);
    EXPECT_NE(cli.err.find("port lost"), std::string::npos);
    std::smatch counters;
    const std::string last = LastLine(cli.out);
    ASSERT_TRUE(std::regex_match(last, counters, std::regex(R"(rx=(\d+) tx=1 err=0)"))) << last;
    const std::string content = ReadFile(file);
    const auto lines = std::count(content.begin(), content.end(), '\n');
    EXPECT_GT(lines, 10);
    EXPECT_EQ(lines - 1, std::stoi(counters[1]) - 1);  // every measurement but the firmware
}

// Records that cannot be written are told on standard error and end the command with 5.
TEST_F(CliTest, RecordsThatCannotBeWrittenAreTold) {
    auto module = Module();
    const std::string folder = Path("dane.csv");
    fs::create_directories(folder);  // a folder where the file should be
    EXPECT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", folder, "--frames", "5"}),
              kExitNotWritten);
    EXPECT_EQ(cli.err, "quorvel-cli: " + folder +
                           ": cannot write: Is a directory; records are "
                           "being lost\nquorvel-cli: " +
                           folder + ": 5 records could not be written\n");
}

// --keep-connection: a recording spans a pulled cable, in one file under one header, the
// counter going on, and the last line counts both connections together.
TEST_F(CliTest, RecordKeepsTheConnection) {
    PtyModuleServer::Options options;
    options.rate = 50;
    const std::string link = Path("port");
    Outage outage(*this, link, options, options);
    const std::string file = Path("k.csv");
    const int exit = cli.Run({"record", "--port", link, "--file", file, "--seconds", "5",
                              "--columns", "counter", "--keep-connection"});
    outage.Join();
    EXPECT_EQ(exit, kExitOk) << cli.err;
    EXPECT_EQ(cli.err, "quorvel-cli: " + link + ": port lost, waiting for it to return\n" +
                           "quorvel-cli: " + link + ": connected again\n");
    const std::string content = ReadFile(file);
    std::istringstream lines(content);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line + "\n", std::string(kCsvHeader));
    int expected = 0;
    while (std::getline(lines, line))
        EXPECT_EQ(line, ";;" + std::to_string(expected++) + ";;;;;\r");
    EXPECT_GT(expected, 60);  // both connections
    std::smatch counters;
    const std::string last = LastLine(cli.out);
    ASSERT_TRUE(std::regex_match(last, counters, std::regex(R"(rx=(\d+) tx=2 err=\d+)"))) << last;
    EXPECT_EQ(std::stoi(counters[1]), expected + 2);  // every record and both firmware answers
    // Marked beside the recording, in order.
    const std::string events = ReadFile(Path("k.events.csv"));
    std::vector<std::string> tokens;
    const std::regex token(R"(;\d*;([a-z-]+);)");
    for (auto it = std::sregex_iterator(events.begin(), events.end(), token);
         it != std::sregex_iterator(); ++it) {
        tokens.push_back((*it)[1]);
    }
    EXPECT_EQ(tokens,
              (std::vector<std::string>{"record-start", "port-lost", "port-back", "record-stop"}))
        << events;
    EXPECT_NE(events.find("utracono port " + link), std::string::npos) << events;
}

// Keep-connection does not take whatever comes back at the path as the module: another
// module's records start under a header of their own (from its very first record), and a
// device that sends nothing is said to.
TEST_F(CliTest, KeepConnectionTellsWhatCameBack) {
    const std::string link = Path("port");
    struct Row {
        const char* name;
        bool otherModule;  // else the same module comes back, silent
    };
    for (const Row row : {Row{"another module", true}, Row{"a silent device", false}}) {
        SCOPED_TRACE(row.name);
        PtyModuleServer::Options options;
        options.rate = 50;
        PtyModuleServer::Options then = options;
        if (row.otherModule) {
            then.firmware = "SIM2";
            then.constant = MeasurementSet{2.5f, 0, 0, 0, 0, 0, {}};
        } else {
            then.streaming = false;
        }
        Outage outage(*this, link, options, then);
        const std::string file = Path(row.otherModule ? "other.csv" : "silent.csv");
        const int exit =
            cli.Run({"record", "--port", link, "--file", file, "--seconds",
                     row.otherModule ? "4" : "9", "--columns", "counter,in1", "--keep-connection"});
        outage.Join();
        EXPECT_EQ(exit, kExitOk) << cli.err;
        const std::string lost = "quorvel-cli: " + link + ": port lost, waiting for it to return\n";
        const std::string again = "quorvel-cli: " + link + ": connected again\n";
        if (!row.otherModule) {
            EXPECT_EQ(cli.err, lost + again + "quorvel-cli: " + link +
                                   ": connected again, but no measurements for 5 s\n");
            continue;
        }
        EXPECT_EQ(cli.err, lost + again + "quorvel-cli: " + link +
                               ": another module came back (firmware SIM2, was SIM1); its "
                               "records follow a header of their own\n");
        std::istringstream lines(ReadFile(file));
        std::string line;
        int headers = 0, counter = 0, before = 0, after = 0;
        while (std::getline(lines, line)) {
            if (line + "\n" == std::string(kCsvHeader)) {
                ++headers;
                continue;
            }
            EXPECT_EQ(line, ";;" + std::to_string(counter++) + (headers == 1 ? ";1,25" : ";2,50") +
                                ";;;;\r");
            ++(headers == 1 ? before : after);
        }
        EXPECT_EQ(headers, 2);
        EXPECT_GT(before, 10);
        EXPECT_GT(after, 10);
    }
}

// The recording deleted while recording: made anew and said so; the counter of the new file
// goes on without a gap from its first record.
TEST_F(CliTest, ARecordingDeletedWhileRecording) {
    PtyModuleServer::Options options;
    options.rate = 50;
    auto module = Module(options);
    const std::string file = Path("d.csv");
    std::thread deleting([&] {
        std::this_thread::sleep_for(1500ms);
        fs::remove(file);
    });
    const int exit = cli.Run({"record", "--port", module->SlavePath(), "--file", file, "--seconds",
                              "3.5", "--columns", "counter"});
    deleting.join();
    EXPECT_EQ(exit, kExitOk) << cli.err;
    EXPECT_NE(cli.err.find(file + ": deleted while recording; made anew with its header"),
              std::string::npos)
        << cli.err;
    std::istringstream lines(ReadFile(file));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line + "\n", std::string(kCsvHeader));
    int last = -1, records = 0;
    while (std::getline(lines, line)) {
        const int counter = std::stoi(line.substr(2));
        if (last >= 0) {
            EXPECT_EQ(counter, last + 1);
        }
        last = counter;
        ++records;
    }
    EXPECT_GT(records, 50);  // the second after the deletion and more
}

// Ended while waiting for the port that was lost: the missing end is said, exit 3.
TEST_F(CliTest, EndedWhileThePortIsStillAway) {
    PtyModuleServer::Options options;
    options.rate = 50;
    auto module = Module(options);
    const std::string file = Path("a.csv");
    std::thread outage([&] {
        // Pulled once records come, however long a loaded machine takes to start recording.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        const auto size = [&] {
            std::error_code error;
            const uintmax_t bytes = std::filesystem::file_size(file, error);
            return error ? 0 : bytes;
        };
        while (size() < 200 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        module->HangUp();
        std::this_thread::sleep_for(1s);
        CliRunner::RequestStop();  // as SIGTERM does
    });
    const std::string port = module->SlavePath();
    const int exit = cli.Run(
        {"record", "--port", port, "--file", file, "--columns", "counter", "--keep-connection"});
    outage.join();
    EXPECT_EQ(exit, kExitNoPort);
    EXPECT_EQ(cli.err, "quorvel-cli: " + port + ": port lost, waiting for it to return\n" +
                           "quorvel-cli: " + port + ": ended while the port was still away\n");
}

TEST_F(CliTest, MonitorOnTheDemoModule) {
    ASSERT_EQ(cli.Run({"monitor", "--port", "Symulator", "--seconds", "0.5", "--decimals", "1"}),
              kExitOk);
    std::istringstream lines(cli.out);
    std::string line;
    int readouts = 0;
    const std::regex readout(
        R"(-?\d+,\d \[V\]\t-?\d+,\d \[mA\]\t-?\d+,\d \[\.\.\.\]\t-?\d+,\d \[\.\.\.\])");
    while (std::getline(lines, line)) {
        if (line.rfind("rx=", 0) == 0) break;
        EXPECT_TRUE(std::regex_match(line, readout)) << line;
        ++readouts;
    }
    EXPECT_GE(readouts, 5);
    EXPECT_TRUE(std::regex_match(LastLine(cli.out), std::regex(R"(rx=\d+ tx=1 err=0)")));
}

// The real program, stopped by SIGTERM in the middle of a recording.
TEST_F(CliTest, SigtermClosesTheRecording) {
    const std::string file = Path("term.csv");
    const std::string output = Path("out.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (freopen(output.c_str(), "w", stdout) == nullptr) _exit(126);
        setenv("LC_ALL", "C", 1);  // dates 05/30/14, decimal point
        execl(QUORVEL_CLI_PATH, "quorvel-cli", "record", "--port", "Symulator", "--file",
              file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(800ms);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitOk);
    EXPECT_TRUE(std::regex_match(LastLine(ReadFile(output)), std::regex(R"(rx=\d+ tx=1 err=0)")));
    const std::string content = ReadFile(file);
    EXPECT_EQ(content.rfind(std::string(kCsvHeader), 0), 0u);
    EXPECT_TRUE(std::regex_search(
        content, std::regex(R"(\r\n\d{2}/\d{2}/\d{2};\d{2}:\d{2}:\d{2};0;[-0-9.]+;)")))
        << content.substr(0, 200);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

// Each line written to the recording command's standard input is a note in the events file,
// in the recording's code page, its semicolons made commas; blank lines are none.
TEST_F(CliTest, LinesOnStandardInputAreNotes) {
    const std::string file = Path("notatki.csv");
    int input = -1;
    const pid_t child = RecordWithInput({"--file", file, "--seconds", "2"}, input);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(500ms);
    const std::string lines = "przerwa na kawę\n  \ndrzwi otwarte; okno\r\n";
    ASSERT_EQ(write(input, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    close(input);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitOk);
    const std::string events = ReadFile(Path("notatki.events.csv"));
    EXPECT_NE(events.find(";;note;;;przerwa na kaw\xEA;\r\n"), std::string::npos) << events;
    EXPECT_NE(events.find(";;note;;;drzwi otwarte, okno;\r\n"), std::string::npos) << events;
    EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 5);  // header, start, 2, stop
}

// A recording is sealed as it goes: verify tells one that ended from one that did not, and
// what was changed from what was written, by the user's key or another.
TEST_F(CliTest, VerifySaysWhetherARecordingIsTheOneWritten) {
    const std::string file = Path("zapieczętowany.csv");
    ASSERT_EQ(cli.Run({"record", "--port", "Symulator", "--file", file, "--seconds", "1.5"}),
              kExitOk)
        << cli.err;
    ASSERT_EQ(cli.Run({"verify", file}), kExitOk) << cli.out;
    EXPECT_EQ(cli.out.rfind("intact: ", 0), 0u) << cli.out;
    const std::string fingerprint = cli.out.substr(cli.out.rfind(' ') + 1);
    // The recording's start and stop in the user's audit log, its chain whole.
    ASSERT_EQ(cli.Run({"verify", "--audit"}), kExitOk) << cli.out;
    EXPECT_NE(cli.out.find(" recording file=" + file + " state=stopped\n"), std::string::npos)
        << cli.out;
    EXPECT_NE(cli.out.find("\naudit.log: intact: "), std::string::npos) << cli.out;
    EXPECT_EQ(cli.Run({"verify", "--audit", file}), kExitUsage);

    // The key's public half beside the private one, and another key.
    const std::string keys = std::string(std::getenv("XDG_CONFIG_HOME")) + "/quorvel-analog/";
    EXPECT_EQ(cli.Run({"verify", "--key", keys + "seal-key.pub.pem", file}), kExitOk) << cli.out;
    EXPECT_EQ(cli.out.substr(cli.out.rfind(' ') + 1), fingerprint);
    std::string error;
    ASSERT_TRUE(SealKey::LoadOrMake(Path("inny"), error)) << error;
    EXPECT_EQ(cli.Run({"verify", "--key", Path("inny/seal-key.pub.pem"), file}), kExitNotIntact);
    EXPECT_NE(cli.out.find("not by the key given"), std::string::npos) << cli.out;
    EXPECT_EQ(cli.Run({"verify", "--key", Path("brak.pem"), file}), kExitUsage);

    std::string bytes = ReadFile(file);
    bytes[bytes.size() / 2] ^= 1;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(cli.Run({"verify", file}), kExitNotIntact);
    EXPECT_NE(cli.out.find("zapieczętowany.csv: altered within lines "), std::string::npos)
        << cli.out;
}

// Killed with SIGKILL: what was written up to the last checkpoint is proven, the rest said to
// be unsealed, never called altered.
TEST_F(CliTest, KilledWhileRecordingIsIntactThroughItsLastCheckpoint) {
    const std::string file = Path("ubity.csv");
    int input = -1;
    const pid_t child = RecordWithInput({"--file", file}, input);
    ASSERT_GT(child, 0);
    const std::string seal = Path("ubity.seal");
    for (int i = 0; i < 1000 && ReadFile(seal).find("\"file\":\"ubity.csv\"") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(300ms);  // records after the checkpoint
    kill(child, SIGKILL);
    close(input);
    waitpid(child, nullptr, 0);

    EXPECT_EQ(cli.Run({"verify", file}), kExitUnsealedTail) << cli.out;
    std::smatch sealed;
    ASSERT_TRUE(std::regex_match(
        cli.out, sealed,
        std::regex(R"(intact through line (\d+) of ubity.csv; the rest is not sealed\n)")))
        << cli.out;
    const std::string records = ReadFile(file);
    EXPECT_GT(std::count(records.begin(), records.end(), '\n'), std::stoi(sealed[1]));
}

// Killed while an alarm is on and notes pour in: the events file holds whole lines only, every
// note up to the last one written, none lost between.
TEST_F(CliTest, KilledDuringAnAlarmTheEventsFileIsWhole) {
    const std::string file = Path("ubity.csv");
    int input = -1;
    const pid_t child = RecordWithInput({"--file", file, "--alarm", "zawsze:in1>-1000"}, input);
    ASSERT_GT(child, 0);
    const std::string events = Path("ubity.events.csv");
    for (int i = 0; i < 500 && ReadFile(events).find(";alarm-on;") == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // Writing on after the kill fails instead of ending the test.
    const auto pipeAction = signal(SIGPIPE, SIG_IGN);
    // Notes a millisecond apart; the kill comes once the program is writing them.
    bool killed = false;
    for (int note = 0; note < 5000 && !killed; ++note) {
        const std::string line = "notatka " + std::to_string(note) + "\n";
        if (write(input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        std::this_thread::sleep_for(1ms);
        if (note % 50 == 0 && ReadFile(events).find(";notatka 100;") != std::string::npos) {
            killed = kill(child, SIGKILL) == 0;
        }
    }
    EXPECT_TRUE(killed);
    close(input);
    signal(SIGPIPE, pipeAction);
    waitpid(child, nullptr, 0);

    const std::string written = ReadFile(events);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n') << "a torn last line";
    std::istringstream lines(written);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line + "\n", std::string(kEventsHeader));
    const std::regex whole(
        R"(^[^;]+;[^;]+;[^;]*;(record-start|alarm-on|note);[^;]*;[^;]*;[^;]*;\r$)");
    int notes = 0;
    bool alarm = false;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
        alarm = alarm || line.find(";alarm-on;zawsze;") != std::string::npos;
        if (line.find(";note;") == std::string::npos) continue;
        EXPECT_NE(line.find(";notatka " + std::to_string(notes) + ";"), std::string::npos) << line;
        ++notes;
    }
    EXPECT_TRUE(alarm);
    EXPECT_GT(notes, 0);
}

// Every measurement of a recording at the broker, in the file's order with the file's time
// and values; the last line counts what was published.
TEST_F(CliTest, PublishesEveryRecordedMeasurement) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/b1/#");
    ASSERT_TRUE(subscriber.Subscribed());
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/lab/b1";
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", Path("r.csv"),
                       "--seconds", "10", "--milliseconds", "--publish", url}),
              kExitOk)
        << cli.err;
    std::smatch counts;
    const std::string last = LastLine(cli.out);
    ASSERT_TRUE(
        std::regex_match(last, counts, std::regex(R"(rx=\d+ tx=1 err=0 pub=(\d+) dropped=0)")))
        << last;
    std::istringstream csv(ReadFile(Path("r.csv")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    const size_t records = lines.size() - 1;
    EXPECT_GE(records, 900u);
    EXPECT_EQ(std::stoul(counts[1]), records + 2);  // and the recording's start and stop events
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/measurement", records, 10));
    const std::vector<std::string> messages = subscriber.Payloads("lab/b1/measurement");
    ASSERT_EQ(messages.size(), records);
    for (size_t i = 0; i < records; ++i) {
        // "2014-05-30;08:05:59,000;7;1,25;12,00;13,25;-10,75;" as the module sent it
        const std::string expected =
            "{\"time\":\"2014-05-30T08:05:59.000" + std::string(messages[i].substr(32, 6)) +
            "\",\"timestamp\":" + UnixTimestamp({2014, 5, 30, 8, 5, 59, 0}) +
            ",\"seq\":" + std::to_string(i) +
            ",\"in1\":1.25,\"in2\":12,\"fx1\":13.25,\"fx2\":-10.75,\"mode1\":\"0~10V\","
            "\"mode2\":\"4~20mA\"}";
        ASSERT_EQ(messages[i], expected) << i;
        const std::string record = "2014-05-30;08:05:59,000;" + std::to_string(i) + ";1,25;12,00;";
        ASSERT_EQ(lines[i + 1].rfind(record, 0), 0u) << lines[i + 1];
    }
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/status", 2, 10));
    EXPECT_EQ(subscriber.Payloads("lab/b1/status").back(), "offline");
    EXPECT_NE(subscriber.Payloads("lab/b1/info").back().find("\"firmware\":\"SIM1\""),
              std::string::npos);
}

// Seconds since 1970 UTC of a published "time" ("2014-05-30T08:05:59.000+02:00").
double IsoSeconds(const std::string& iso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, oh = 0, om = 0;
    char sign = '+';
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d.%d%c%d:%d", &y, &mo, &d, &h, &mi, &sec,
                          &ms, &sign, &oh, &om),
              10)
        << iso;
    const auto days = std::chrono::sys_days{std::chrono::year{y} / mo / d}.time_since_epoch();
    const int offset = (sign == '-' ? -1 : 1) * (oh * 60 + om) * 60;
    return static_cast<double>(days.count()) * 86400 + h * 3600 + mi * 60 + sec + ms / 1000.0 -
           offset;
}

// Home Assistant finds the bench's four values through its discovery, pointing at a state the
// broker keeps, its "timestamp" the instant of its "time"; Telegraf's MQTT input takes
// PREFIX/influx as it is: a point of the line protocol for every measurement, each with a time
// of its own, the bench's name escaped.
TEST_F(CliTest, HomeAssistantAndTelegrafTopics) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/b1/influx");
    ASSERT_TRUE(subscriber.Subscribed());
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/lab/b1";
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", Path("r.csv"), "--frames",
                       "250", "--publish", url, "--publish-influx", "--ha-discovery", "--bench",
                       "hala 3,a=b"}),
              kExitOk)
        << cli.err;
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/influx", 252, 10));  // and the record's start, stop
    std::set<std::string> times;
    size_t points = 0;
    for (const std::string& line : subscriber.Payloads("lab/b1/influx")) {
        if (line.rfind("quorvel_event,", 0) == 0) {
            EXPECT_NE(line.find(",event=record-"), std::string::npos) << line;
            continue;
        }
        ASSERT_EQ(line.rfind("quorvel,bench=hala\\ 3\\,a\\=b,port=", 0), 0u) << line;
        EXPECT_NE(line.find(",seq=" + std::to_string(points) + "i "), std::string::npos) << line;
        times.insert(line.substr(line.rfind(' ') + 1));
        ++points;
    }
    EXPECT_EQ(points, 250u);
    EXPECT_EQ(times.size(), points);

    TestSubscriber ha(broker.Port(), "homeassistant/#", "ha");
    for (const char* value : {"in1", "in2", "fx1", "fx2"}) {
        const std::string topic = std::string("homeassistant/sensor/lab_b1/") + value + "/config";
        ASSERT_TRUE(ha.WaitFor(topic, 1, 10)) << topic;
        const std::string config = ha.Payloads(topic).front();
        for (const std::string& key :
             {"\"unique_id\":\"quorvel_lab_b1_" + std::string(value) + "\"",
              std::string("\"state_topic\":\"lab/b1/state\""),
              "\"value_template\":\"{{ value_json." + std::string(value) + " }}\"",
              std::string("\"availability_topic\":\"lab/b1/status\""),
              std::string("\"device\":{\"identifiers\":[\"quorvel_lab_b1\"]"),
              std::string("\"hw_version\":\"SIM1\"")}) {
            EXPECT_NE(config.find(key), std::string::npos) << key << " in " << config;
        }
    }
    EXPECT_TRUE(ha.Messages().front().retained);
    TestSubscriber state(broker.Port(), "lab/b1/state", "state");
    ASSERT_TRUE(state.WaitFor("lab/b1/state", 1, 10));
    const std::string last = state.Payloads("lab/b1/state").front();
    EXPECT_TRUE(state.Messages().front().retained);
    EXPECT_NE(last.find("\"seq\":249,"), std::string::npos) << last;
    std::smatch time;
    ASSERT_TRUE(std::regex_search(
        last, time, std::regex(R"re(^\{"time":"([^"]+)","timestamp":(\d+\.\d{3}),)re")))
        << last;
    EXPECT_NEAR(IsoSeconds(time[1]), std::stod(time[2]), 1e-4) << last;
}

// Every measurement of a recording is a point in InfluxDB with the record's values and time,
// under the bench's name; a server that is not there costs the points, counted and said, and
// never the recording.
TEST_F(CliTest, RecordWritesEveryMeasurementToInfluxDB) {
    TestInflux server;
    ASSERT_TRUE(server.Running()) << server.Log();
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    ASSERT_EQ(
        cli.Run({"record", "--port", module->SlavePath(), "--file", Path("r.csv"), "--frames",
                 "200", "--milliseconds", "--influx", server.Url("lab"), "--bench", "hala 3,a=b"}),
        kExitOk)
        << cli.err;
    EXPECT_TRUE(std::regex_match(LastLine(cli.out),
                                 std::regex(R"(rx=\d+ tx=1 err=0 influx=202 influx-dropped=0)")))
        << cli.out;
    const std::string counted =
        server.Query("lab", "SELECT count(in1), first(in2), last(fx2) FROM quorvel");
    EXPECT_NE(counted.find(",200,12,-10.75]]"), std::string::npos) << counted;
    // "2014-05-30;08:05:59,000;..." in the file: the same millisecond in the database.
    const std::string first = server.Query("lab", "SELECT first(in1) FROM quorvel");
    const std::string recorded =
        std::to_string(UnixMilliseconds({2014, 5, 30, 8, 5, 59, 0}) * 1000000);
    EXPECT_NE(first.find("[[" + recorded + ","), std::string::npos) << first << recorded;
    const std::string benches =
        server.Query("lab", "SHOW TAG VALUES FROM quorvel WITH KEY = \"bench\"");
    EXPECT_NE(benches.find("\"hala 3,a=b\""), std::string::npos) << benches;

    server.Stop();
    ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", Path("s.csv"), "--frames",
                       "20", "--influx", server.Url("lab")}),
              kExitOk)
        << cli.err;
    EXPECT_NE(cli.err.find("quorvel-cli: influx: cannot reach http://127.0.0.1:"),
              std::string::npos)
        << cli.err;
    EXPECT_NE(cli.err.find("22 points could not be written"), std::string::npos) << cli.err;
    EXPECT_TRUE(std::regex_match(LastLine(cli.out),
                                 std::regex(R"(rx=\d+ tx=1 err=0 influx=0 influx-dropped=22)")))
        << cli.out;
    const std::string kept = ReadFile(Path("s.csv"));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 21);
}

// A pulled cable while writing to the database: the points of both connections, numbered on,
// and the port's loss and return among the events.
TEST_F(CliTest, TheDatabaseGoesOnAcrossAPulledCable) {
    TestInflux server;
    ASSERT_TRUE(server.Running()) << server.Log();
    PtyModuleServer::Options options;
    options.rate = 50;
    const std::string link = Path("port");
    Outage outage(*this, link, options, options);
    const int exit =
        cli.Run({"record", "--port", link, "--file", Path("k.csv"), "--seconds", "5", "--columns",
                 "counter", "--keep-connection", "--influx", server.Url("lab")});
    outage.Join();
    ASSERT_EQ(exit, kExitOk) << cli.err;
    const std::string recorded = ReadFile(Path("k.csv"));
    const long records = std::count(recorded.begin(), recorded.end(), '\n') - 1;
    ASSERT_GT(records, 60);
    const std::string points = server.Query("lab", "SELECT count(in1), last(seq) FROM quorvel");
    EXPECT_NE(points.find("," + std::to_string(records) + "," + std::to_string(records - 1) + "]]"),
              std::string::npos)
        << points << " for " << records << " records";
    const std::string events = server.Query("lab",
                                            "SELECT count(text) FROM quorvel_event WHERE "
                                            "event = 'port-lost' OR event = 'port-back'");
    EXPECT_NE(events.find(",2]]"), std::string::npos) << events;
}

// A broker that refuses the login or is not there: said on stderr, tried again, and the
// recording goes on whole; what could not be published is counted.
TEST_F(CliTest, ABrokerThatCannotBeReachedKeepsTheRecordingGoing) {
    const std::string passwords = Path("passwd");
    ASSERT_EQ(std::system(("mosquitto_passwd -b -c " + passwords + " jan tajne").c_str()), 0);
    TestBroker broker({"password_file " + passwords});
    ASSERT_TRUE(broker.Running()) << broker.Log();
    PtyModuleServer::Options options;
    options.rate = 100;
    auto module = Module(options);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mqtt://jan:zle@127.0.0.1:" + std::to_string(broker.Port()) + "/lab/b1",
         "refused the connection"},
        {"mqtt://127.0.0.1:" + std::to_string(TestBroker::FreePort()) + "/lab/b1",
         "cannot reach mqtt://127.0.0.1:"},
    };
    for (const auto& [url, message] : cases) {
        fs::remove(Path("r.csv"));
        ASSERT_EQ(cli.Run({"record", "--port", module->SlavePath(), "--file", Path("r.csv"),
                           "--frames", "50", "--columns", "counter", "--publish", url}),
                  kExitOk)
            << cli.err;
        EXPECT_NE(cli.err.find(message), std::string::npos) << cli.err;
        // The 50 measurements and the recording's start and stop events.
        EXPECT_NE(cli.err.find("52 messages could not be published"), std::string::npos) << cli.err;
        EXPECT_TRUE(std::regex_match(LastLine(cli.out),
                                     std::regex(R"(rx=\d+ tx=1 err=0 pub=0 dropped=52)")))
            << cli.out;
        const std::string recorded = ReadFile(Path("r.csv"));
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 51);
    }
    EXPECT_EQ(cli.Run({"record", "--port", "x", "--file", "f", "--publish", "http://h/p"}),
              kExitUsage);
}

// The lab board over three benches publishing to a real broker: each with its values, an
// alarm in its line, a bench killed offline through its last will, a bench stopped without a
// word shown with no numbers, and the broker stopped and started again said and got over.
TEST_F(CliTest, TheBoardOfThreeBenches) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/lab";
    std::vector<pid_t> benches;
    std::vector<int> inputs(3, -1);
    for (int b = 0; b < 3; ++b) {
        std::vector<std::string> args{"--file", Path("b" + std::to_string(b + 1) + ".csv"),
                                      "--publish", url + "/b" + std::to_string(b + 1)};
        if (b == 0) args.insert(args.end(), {"--alarm", "zawsze:in1>-1000"});
        benches.push_back(RecordWithInput(args, inputs[static_cast<size_t>(b)]));
        ASSERT_GT(benches.back(), 0);
    }
    std::thread board([&] { cli.Run({"board", url, "--seconds", "16"}); });
    std::this_thread::sleep_for(4s);
    kill(benches[1], SIGKILL);  // b2: its last will comes at once
    waitpid(benches[1], nullptr, 0);
    kill(benches[2], SIGSTOP);  // b3: silent, still connected
    std::this_thread::sleep_for(4s);
    broker.Stop();
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(broker.Start()) << broker.Log();
    board.join();
    kill(benches[2], SIGKILL);
    for (const pid_t bench : {benches[0], benches[2]}) {
        kill(bench, SIGKILL);
        waitpid(bench, nullptr, 0);
    }
    for (const int input : inputs) close(input);

    // The board's seconds, each its lines of benches and then its broker's line.
    std::vector<std::vector<std::string>> ticks(1);
    std::istringstream lines(cli.out);
    for (std::string line; std::getline(lines, line);) {
        ticks.back().push_back(line);
        if (line.rfind("broker=", 0) == 0) ticks.emplace_back();
    }
    ticks.pop_back();
    ASSERT_GE(ticks.size(), 12u) << cli.out;
    const auto seen = [&](size_t from, const std::regex& pattern) {
        for (size_t t = from; t < ticks.size(); ++t) {
            for (const std::string& line : ticks[t]) {
                if (std::regex_search(line, pattern)) return t;
            }
        }
        return ticks.size();
    };
    const std::string values = "in1=-?[0-9]+,[0-9]{2} in2=-?[0-9]+,[0-9]{2} fx1=";
    const size_t all = seen(0, std::regex("^b3 " + values));
    EXPECT_LT(all, ticks.size()) << cli.out;
    EXPECT_LT(seen(0, std::regex("^b1 " + values + ".* state=online .*alarm=zawsze: in1>-1000")),
              ticks.size())
        << cli.out;
    EXPECT_LT(seen(all, std::regex("^b2 in1= in2= fx1= fx2= state=offline since [0-9:]{8} ")),
              ticks.size())
        << cli.out;
    EXPECT_LT(seen(all, std::regex("^b3 in1= in2= fx1= fx2= state=online age=[2-9],")),
              ticks.size())
        << cli.out;
    const size_t away = seen(all, std::regex("^broker=MQTT: brak \\(.+\\)$"));
    EXPECT_LT(away, ticks.size()) << cli.out;
    const size_t back = seen(away, std::regex("^broker=online$"));
    EXPECT_LT(back, ticks.size()) << cli.out;
    EXPECT_LT(seen(back, std::regex("^b1 " + values)), ticks.size()) << cli.out;
}

// The program killed: the broker tells the subscribers "offline", the last will.
TEST_F(CliTest, TheLastWillWhenThePublisherIsKilled) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/b1/status");
    ASSERT_TRUE(subscriber.Subscribed());
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(broker.Port()) + "/lab/b1";
    const pid_t child = fork();
    if (child == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        execl(QUORVEL_CLI_PATH, "quorvel-cli", "monitor", "--port", "Symulator", "--publish",
              url.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_TRUE(subscriber.WaitFor("lab/b1/status", 1, 10));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/status", 2, 10));
    EXPECT_EQ(subscriber.Payloads("lab/b1/status"),
              (std::vector<std::string>{"online", "offline"}));
}

// A password given in --publish appears in no message and not in the program's command line
// as other users of the machine see it.
TEST_F(CliTest, APasswordIsNeverShown) {
    EXPECT_EQ(cli.Run({"monitor", "--port", "Symulator", "--publish", "mqtt://jan:sekret@host"}),
              kExitUsage);
    EXPECT_EQ(cli.err.find("sekret"), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find("mqtt://jan:***@host"), std::string::npos) << cli.err;

    const pid_t child = fork();
    if (child == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr ||
            freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(126);
        }
        execl(QUORVEL_CLI_PATH, "quorvel-cli", "monitor", "--port", "Symulator", "--seconds", "5",
              "--publish", "mqtt://jan:sekret@127.0.0.1:1/lab", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string commandLine;
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (commandLine.find("***") == std::string::npos &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(50ms);
        commandLine = ReadFile("/proc/" + std::to_string(child) + "/cmdline");
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    EXPECT_EQ(commandLine.find("sekret"), std::string::npos) << commandLine;
    EXPECT_NE(commandLine.find("mqtt://jan:***@127.0.0.1:1/lab"), std::string::npos) << commandLine;
}

// The manual page stays true to the program: it names every command and option of the usage
// text and explains every exit code.
TEST(CliManualPage, NamesEveryCommandOptionAndExitCode) {
    std::ifstream file(QUORVEL_CLI_MAN_PAGE);
    std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    // Roff writes a minus as "\-".
    for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
    const std::string usage = kCliUsage;
    const std::regex word(R"(quorvel-cli (\w+)|(--[a-z-]+))");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::string name =
            (*it)[1].matched ? ".B quorvel-cli " + (*it)[1].str() : (*it)[2].str();
        EXPECT_NE(page.find(name), std::string::npos) << name;
    }
    const std::string status = page.substr(page.find(".SH EXIT STATUS"));
    for (int code : {kExitOk, kExitUsage, kExitNoPort, kExitNoAnswer, kExitNotWritten,
                     kExitUnreadable, kExitUnsealedTail, kExitNotIntact}) {
        EXPECT_NE(status.find(".B " + std::to_string(code) + "\n"), std::string::npos) << code;
    }
}

}  // namespace
}  // namespace quorvel
