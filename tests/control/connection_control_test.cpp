/*
 * Tests of the connection control, each built on a Station that owns an event loop, a parameter
 * sink, a system clock and a DeviceLink using Polish regional settings. A test drives the connect
 * button and then checks the view texts, the connected state and the frame counters. Replies from
 * the port arrive asynchronously, so the tests wait for them with Serve, which runs the loop in
 * slices until a condition holds. Every test that connects calls RefreshPortList before choosing a
 * port. On POSIX, a pseudo-terminal module server stands in for a port that hangs up or is already
 * held.
 */
#include "control/connection_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "control/device_link.h"
#include "link/frame_builder.h"
#include "sim/demo_port.h"
#include "sync/event_loop.h"
#ifndef _WIN32
#include "sim/pty_module_server.h"
#endif

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A sink that discards parameter texts and item selections and reports two decimals; it keeps only
// the latest firmware text, so a test can wait until the firmware reply has arrived.
class NoFields final : public ParamFieldSink {
  public:
    int ParamDecimals() const override { return 2; }
    void ShowParamText(ParamCode, const std::string&) override {}
    void SelectParamItem(ParamCode, uint32_t) override {}
    void ShowFirmware(const std::string& text) override { firmware = text; }
    std::string firmware;
};

// The link is declared last because it is built from loop, fields and clock; this order means they
// are constructed before it and destroyed after it.
struct Station {
    EventLoop loop;
    NoFields fields;
    SystemClock clock;
    DeviceLink link{loop, fields, clock, RegionalSettings::Polish()};

    template <typename Condition>
    bool Serve(Condition condition) {
        // The ten-second deadline makes Serve return false instead of hanging, so the caller's
        // ASSERT reports the timeout.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            // Short 5 ms slices let the condition be checked again soon after each batch of
            // events.
            loop.RunFor(5ms);
        }
        return true;
    }
    // The port list has to be loaded first; until then connectEnabled stays false, as the first
    // test shows.
    void ChooseDemo() {
        link.connection.RefreshPortList();
        link.com.SetComPortNo(kDemoPortNumber);
    }
};

TEST(ConnectionControl, StartsDisconnectedUntilThePortListIsLoaded) {
    Station s;
    // View returns a reference, so the later reads see the state after RefreshPortList without
    // fetching the view again.
    const ConnectionView& view = s.link.connection.View();
    EXPECT_EQ(view.statusPanel, "Rozłączony");
    EXPECT_EQ(view.connectCaption, "Połącz");
    EXPECT_FALSE(view.connectEnabled);
    s.link.connection.RefreshPortList();
    EXPECT_TRUE(view.connectEnabled);
    EXPECT_TRUE(view.deviceBoxEnabled);
}

// A port that cannot be opened: no dialog, the link as it was, and the panel's status says
// why.
TEST(ConnectionControl, MissingPortIsSaidOnThePanel) {
    Station s;
    s.link.connection.RefreshPortList();
    s.link.com.SetPortPath("/dev/quorvel-missing");
    // The caption passed here, not the opened path, is what statusLabel2 shows.
    s.link.connection.ConnectButtonClick("COM7");
    EXPECT_FALSE(s.link.state.Connected);
    const ConnectionView& view = s.link.connection.View();
    EXPECT_EQ(view.connectCaption, "Połącz");
    EXPECT_EQ(view.statusPanel, "Rozłączony");
    EXPECT_EQ(view.statusLabel1, "Błąd połączenia");
    EXPECT_EQ(view.statusLabel2, "COM7");
    EXPECT_EQ(view.statusLabel3, "Nie ma takiego portu");
    // A failed open sends no frame.
    EXPECT_EQ(s.link.state.Stats.TxFrames, 0u);
    EXPECT_NE(s.link.connection.LastConnectError().find("Open Error !!!"), std::string::npos);
}

TEST(ConnectionControl, RefusalTexts) {
    const struct {
        PortErrorKind kind;
        const char* text;
    } cases[] = {
        {PortErrorKind::Busy, "Port zajęty przez inny program"},
#ifdef _WIN32
        {PortErrorKind::AccessDenied, "Port zajęty przez inny program"},
#else
        {PortErrorKind::AccessDenied, "Brak dostępu do portu (grupa dialout)"},
#endif
        {PortErrorKind::NotFound, "Nie ma takiego portu"},
        {PortErrorKind::Other, "Input/output error"},
    };
    for (const auto& c : cases) {
        // Every kind gets code 5 and a message, but only Other passes the message through;
        // AccessDenied reads differently on Windows and POSIX.
        EXPECT_EQ(ConnectRefusalText({c.kind, 5, "Input/output error"}), c.text);
    }
    // With code 0 and no message, Other falls back to a generic text.
    EXPECT_EQ(ConnectRefusalText({PortErrorKind::Other, 0, ""}), "Nie można otworzyć portu");
}

TEST(ConnectionControl, ConnectShowsThePortAndAsksForTheFirmware) {
    Station s;
    s.ChooseDemo();
    s.link.connection.ConnectButtonClick("Symulator");
    ASSERT_TRUE(s.link.state.Connected);
    const ConnectionView& view = s.link.connection.View();
    // The panel puts the state, three spaces, the port caption and the line settings 115200:8:n:1
    // on one line.
    EXPECT_EQ(view.statusPanel, "Połączony   Symulator:115200:8:n:1");
    EXPECT_EQ(view.statusLabel1, "Połączony");
    EXPECT_EQ(view.statusLabel2, "Symulator");
    EXPECT_EQ(view.statusLabel3, "115200:8:n:1");
    EXPECT_EQ(view.connectCaption, "Rozłącz");
    EXPECT_FALSE(view.deviceBoxEnabled);
    EXPECT_FALSE(view.refreshEnabled);
    // Connecting sends exactly one frame, and the reply to it fills in the firmware text.
    EXPECT_EQ(s.link.state.Stats.TxFrames, 1u);
    ASSERT_TRUE(s.Serve([&] { return !s.fields.firmware.empty(); }));
    EXPECT_EQ(s.fields.firmware, "SIM1");

    // Waiting for more than five received frames makes the disconnect happen while data is still
    // streaming.
    ASSERT_TRUE(s.Serve([&] { return s.link.state.Stats.RxFrames > 5; }));
    s.link.connection.ConnectButtonClick("Symulator");
    EXPECT_FALSE(s.link.state.Connected);
    EXPECT_EQ(view.statusPanel, "Rozłączony");
    EXPECT_EQ(view.statusLabel1, "Rozłączony");  // the state, as the status bar says it
    EXPECT_EQ(view.statusLabel2, "Symulator");   // the port keeps its text
    EXPECT_TRUE(view.refreshEnabled);
    const uint32_t rx = s.link.state.Stats.RxFrames;
    // Reconnecting does not reset the counters: TxFrames goes from 1 to 2, and RxFrames starts
    // from the earlier total.
    s.link.connection.ConnectButtonClick("Symulator");  // totals go on
    EXPECT_EQ(s.link.state.Stats.TxFrames, 2u);
    EXPECT_GE(s.link.state.Stats.RxFrames, rx);
    // The last click disconnects, so the Station is destroyed with no port open.
    s.link.connection.ConnectButtonClick("Symulator");
}

TEST(ConnectionControl, StatisticsTick) {
    Station s;
    // The rate is RateFrames divided by the seconds given, shown with two decimals and a decimal
    // comma. RxFrames is set to the 32-bit maximum to check that it prints unsigned.
    s.link.state.Stats.RateFrames = 50;
    s.link.state.Stats.RxFrames = 4294967295u;
    s.link.state.Stats.TxFrames = 3;
    s.link.state.Stats.ErrorFrames = 2;
    StatisticsView texts = s.link.connection.DataFreqTimerTimer(1.0);
    EXPECT_EQ(texts.rate, "50,00 Hz");
    EXPECT_EQ(texts.rx, "4294967295");
    EXPECT_EQ(texts.tx, "3");
    EXPECT_EQ(texts.errors, "2");
    // Each tick resets RateFrames to zero, so the next one-second tick shows 0,00 Hz; 25 frames
    // over 0.5 s then give 50,00 Hz.
    EXPECT_EQ(s.link.state.Stats.RateFrames, 0u);
    EXPECT_EQ(s.link.connection.DataFreqTimerTimer(1.0).rate, "0,00 Hz");
    s.link.state.Stats.RateFrames = 25;
    EXPECT_EQ(s.link.connection.DataFreqTimerTimer(0.5).rate, "50,00 Hz");
}

TEST(ConnectionControl, DisconnectClosesTheRecordingButKeepsItOn) {
    Station s;
    std::random_device seed;
    // A random suffix keeps test runs from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("quorvel-conn-" + std::to_string(seed()));
    s.link.recorder.file_name_editChange(file.string());
    // Recording is switched on before connecting; the file only opens once data flows, which is
    // why Serve waits for OpenFileName.
    s.link.recorder.save_buttonClick();
    s.ChooseDemo();
    s.link.connection.ConnectButtonClick("Symulator");
    ASSERT_TRUE(s.Serve([&] { return !s.link.recorder.OpenFileName().empty(); }));
    s.link.connection.ConnectButtonClick("Symulator");
    // Disconnecting closes the file but leaves recording on, so the next connect reopens the same
    // file.
    EXPECT_TRUE(s.link.recorder.OpenFileName().empty());
    EXPECT_TRUE(s.link.recorder.RecordingActive());
    s.link.connection.ConnectButtonClick("Symulator");
    ASSERT_TRUE(s.Serve([&] { return !s.link.recorder.OpenFileName().empty(); }));
    s.link.connection.ConnectButtonClick("Symulator");
    // Waiting for the writer makes sure everything is flushed before the file is read.
    ASSERT_TRUE(s.link.recorder.WaitForWriter(std::chrono::seconds(10)));
    std::string content;
    {
        std::ifstream in(file, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(content.find(kCsvHeader), 0u);
    // The reopened file is appended to, so it holds a second header after the first one at offset
    // 0.
    EXPECT_NE(content.find(kCsvHeader, 1), std::string::npos);  // a second header
    fs::remove(file);
}

// The milliseconds of the day of each record's GODZINA (hh:mm:ss,mmm), in file order.
std::vector<int> RecordTimes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int> times;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        int h = 0, m = 0, sec = 0, ms = 0;
        // Lines that do not match the pattern are skipped. For example, 01:02:03,004 becomes
        // ((1*60+2)*60+3)*1000+4 = 3723004.
        if (std::sscanf(line.c_str(), ";%d:%d:%d,%d;", &h, &m, &sec, &ms) == 4) {
            times.push_back(((h * 60 + m) * 60 + sec) * 1000 + ms);
        }
    }
    return times;
}

// Every frame is stamped where it is read: a GUI thread held up for two seconds (a long
// export, a dialog) moves no record's time. The records of those seconds keep the module's
// spacing of 10 ms instead of a gap followed by a burst stamped with one millisecond.
TEST(ConnectionControl, AHeldUpGuiThreadMovesNoRecordedTime) {
    Station s;
    std::random_device seed;
    const fs::path file = fs::temp_directory_path() / ("quorvel-times-" + std::to_string(seed()));
    // With the date off and milliseconds on, each record begins with the ;hh:mm:ss,mmm; field that
    // RecordTimes parses.
    s.link.recorder.Options().saveDate = false;
    s.link.recorder.Options().saveMsec = true;
    s.ChooseDemo();
    s.link.connection.ConnectButtonClick("Symulator");
    ASSERT_TRUE(s.link.state.Connected);
    s.link.commands.WriteParamInt(pcUart, 100);
    // Running the loop for 300 ms lets the parameter write and the first frames settle before
    // recording starts.
    s.loop.RunFor(300ms);
    s.link.recorder.file_name_editChange(file.string());
    s.link.recorder.save_buttonClick();
    s.loop.RunFor(500ms);
    // The sleep blocks the thread that runs the loop; frames read meanwhile must still carry the
    // time at which they were read.
    std::this_thread::sleep_for(2s);  // the GUI thread busy elsewhere
    s.loop.RunFor(500ms);
    // The second click stops recording, and the writer is drained before the link disconnects.
    s.link.recorder.save_buttonClick();
    ASSERT_TRUE(s.link.recorder.WaitForWriter(std::chrono::seconds(10)));
    s.link.connection.ConnectButtonClick("Symulator");
    const std::vector<int> times = RecordTimes(file);
    fs::remove(file);
    // Around three seconds of recording at the expected 10 ms spacing gives well over 200 records.
    ASSERT_GT(times.size(), 200u);  // the two seconds' records are there
    int longestGap = 0;
    int repeats = 0;
    int longestRun = 1;
    int run = 1;
    // For each pair of neighbours the loop tracks the largest gap, the longest run of identical
    // stamps and how many stamps repeat the one before.
    for (size_t i = 1; i < times.size(); ++i) {
        const int gap = times[i] - times[i - 1];
        longestGap = std::max(longestGap, gap);
        run = gap == 0 ? run + 1 : 1;
        repeats += gap == 0;
        longestRun = std::max(longestRun, run);
    }
    // A loaded machine may read a few frames at once now and then (a test beside this one
    // held the reader 80 ms once: 8 frames); never two seconds' worth (200).
    EXPECT_LT(longestGap, 500);
    EXPECT_LE(longestRun, 25);
    EXPECT_LT(repeats, static_cast<int>(times.size()) / 10);
}

#ifndef _WIN32
TEST(ConnectionControl, LostPortShowsAsADisconnect) {
    PtyModuleServer::Options options;
    // The module sends at a rate of 100 so that frames arrive before the hang-up.
    options.rate = 100;
    PtyModuleServer module(options);
    std::string error;
    ASSERT_TRUE(module.Start(error)) << error;
    Station s;
    bool told = false;
    // The callback is how the test learns that the link loss was noticed.
    s.link.connection.OnLinkLost = [&] { told = true; };
    s.link.connection.RefreshPortList();
    s.link.com.SetPortPath(module.SlavePath());
    s.link.connection.ConnectButtonClick("ttyX");
    ASSERT_TRUE(s.link.state.Connected);
    ASSERT_TRUE(s.Serve([&] { return s.link.state.Stats.RxFrames > 3; }));
    // HangUp drops the module's side of the pseudo-terminal, and the reader has to report this as
    // a lost link.
    module.HangUp();
    ASSERT_TRUE(s.Serve([&] { return told; }));
    EXPECT_FALSE(s.link.state.Connected);
    EXPECT_EQ(s.link.connection.View().statusPanel, "Rozłączony");
    EXPECT_EQ(s.link.connection.View().statusLabel1, "Rozłączony");  // both say the same
    EXPECT_EQ(s.link.connection.View().connectCaption, "Połącz");
    EXPECT_TRUE(s.link.connection.View().refreshEnabled);
}

// A port another program holds is refused as busy.
TEST(ConnectionControl, BusyPortIsSaidOnThePanel) {
    // Default options are enough here; only the open matters, not the data.
    PtyModuleServer module(PtyModuleServer::Options{});
    std::string error;
    ASSERT_TRUE(module.Start(error)) << error;
    Station holder;
    holder.link.connection.RefreshPortList();
    holder.link.com.SetPortPath(module.SlavePath());
    holder.link.connection.ConnectButtonClick("ttyX");
    ASSERT_TRUE(holder.link.state.Connected);
    // A second Station opens the same slave path while the holder still keeps it open.
    Station s;
    s.link.connection.RefreshPortList();
    s.link.com.SetPortPath(module.SlavePath());
    s.link.connection.ConnectButtonClick("ttyX");
    EXPECT_FALSE(s.link.state.Connected);
    EXPECT_EQ(s.link.connection.View().statusLabel3, "Port zajęty przez inny program");
}
#endif

}  // namespace
}  // namespace quorvel
