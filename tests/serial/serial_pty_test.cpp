// The serial component against a virtual module on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/frame_builder.h"
#include "link/frame_receiver.h"
#include "serial/tsc_comm.h"
#include "sim/pty_module_server.h"
#include "sync/event_loop.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Counts every frame the receiver accepts, so tests can see frames get through without looking
// inside them.
struct CountingHandler final : FrameHandler {
    void ProcessFrame(const uint8_t*, size_t, const LocalDateTime&) override { ++frames; }
    uint32_t frames = 0;
};

// A component on the slave side of a served pseudo-terminal, with a receiver behind it.
struct PtyBench {
    // The server is started before the component is configured, because SlavePath is only known
    // after Start. The receive handler records each block's size and bytes and then passes the
    // block on to the receiver, stamped with the component's ReceivedAt time.
    explicit PtyBench(PtyModuleServer::Options options) : server(options) {
        std::string error;
        EXPECT_TRUE(server.Start(error)) << error;
        link.Connected = true;
        com.OnAfterReceive = [this](TscBaseIO* c, const uint8_t* b, uint32_t n) {
            ++deliveries;
            largest = std::max(largest, n);
            bytes.insert(bytes.end(), b, b + n);
            receiver.scComAfterReceive(c, b, n, com.ReceivedAt());
        };
        com.SetBaudRate(115200);
        com.SetStreamProtocol(TStreamProtocol::spNone);
        com.SetPortPath(server.SlavePath());
    }

    template <typename Condition>
    bool Serve(Condition condition, std::chrono::seconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop.RunFor(5ms);
        }
        return true;
    }

    // Members are built in declaration order, so link and handler exist before receiver takes
    // them, and loop exists before com. Because com is destroyed first, its handler can never
    // reach a receiver that is already gone.
    PtyModuleServer server;
    EventLoop loop;
    LinkState link;
    CountingHandler handler;
    FrameReceiver receiver{link, handler};
    TscComm com{loop};
    Bytes bytes;
    uint32_t deliveries = 0;
    uint32_t largest = 0;
};

// With no receive handler the bytes stay queued, and what was being sent still goes out;
// a handler assigned later gets them with the next arrival.
TEST(SerialPty, BytesWaitForAReceiverAndOutputIsKept) {
    PtyModuleServer::Options options;
    options.streaming = false;
    options.answerCommands = false;
    PtyBench bench(options);
    // A moved-from std::function has no guaranteed state, so the handler is cleared explicitly.
    auto handler = std::move(bench.com.OnAfterReceive);
    bench.com.OnAfterReceive = nullptr;
    bench.com.SetActive(true);
    ASSERT_TRUE(bench.com.Active());
    bench.server.SendRaw(Bytes(10, 0x55));
    // ReadyForRead counts bytes that are queued and waiting for a handler.
    ASSERT_TRUE(bench.Serve([&] { return bench.com.ReadyForRead() == 10; }));
    const ReadRequestFrame request = MakeReadRequest(24);
    bench.com.SendData(request.data(), static_cast<uint32_t>(request.size()));
    // Even with 100 ms of loop time, the queued bytes are not dropped, and the outgoing request
    // still goes out unchanged.
    bench.loop.RunFor(100ms);
    EXPECT_EQ(bench.com.ReadyForRead(), 10u);
    EXPECT_EQ(bench.server.ReceivedBytes(), Bytes(request.begin(), request.end()));
    bench.com.OnAfterReceive = std::move(handler);
    bench.server.SendRaw(Bytes(5, 0x66));
    // The 10 waiting bytes come first, and the 5 new ones follow them in the same stream.
    ASSERT_TRUE(bench.Serve([&] { return bench.bytes.size() == 15; }));
    EXPECT_EQ(Bytes(bench.bytes.begin(), bench.bytes.begin() + 10), Bytes(10, 0x55));
}

TEST(SerialPty, EveryByteArrivesInOrderWithFaults) {
    PtyModuleServer::Options options;
    // frameLimit 300 stops the server after 300 frames, which is the total the wait below counts
    // up to. The fixed seed makes the fault pattern repeat from run to run.
    options.rate = 100;
    options.frameLimit = 300;
    options.faults.corruptFraction = 0.1;
    options.faults.noiseFraction = 0.2;
    options.faults.splitWrites = true;
    options.faults.seed = 7;
    // Streaming once the port is open: what came before the open is flushed by it.
    options.streaming = false;
    PtyBench bench(options);
    bench.com.SetActive(true);
    ASSERT_TRUE(bench.com.Active());
    bench.server.SetStreaming(true);
    // Every frame ends either accepted or counted as an error, so the sum reaches the limit.
    ASSERT_TRUE(bench.Serve(
        [&] { return bench.link.Stats.RxFrames + bench.link.Stats.ErrorFrames >= 300; }));
    // Extra loop time so that any late or duplicate count would show up in the checks below.
    bench.loop.RunFor(50ms);
    // Each corrupted frame counts as exactly one error, and the noise bytes produce no error
    // frames of their own.
    EXPECT_EQ(bench.link.Stats.ErrorFrames, bench.server.FramesCorrupted());
    EXPECT_EQ(bench.link.Stats.RxFrames, 300 - bench.server.FramesCorrupted());
    EXPECT_GT(bench.server.FramesCorrupted(), 0u);
    // Every byte sent is delivered and counted, noise included, so nothing is lost in split
    // writes.
    EXPECT_EQ(bench.bytes.size(), bench.server.BytesSent());
    EXPECT_EQ(bench.com.TotalReceived(), bench.server.BytesSent());
    bench.com.SetActive(false);
}

TEST(SerialPty, BytesPileUpWhileTheGuiThreadIsBusyAndComeInLargeBlocks) {
    PtyModuleServer::Options options;
    options.streaming = false;
    PtyBench bench(options);
    bench.com.SetActive(true);
    Bytes burst;
    // i * 7 truncated to a byte gives a repeating pattern, so any reordering or loss shows in the
    // comparison.
    for (int i = 0; i < 3000; ++i) burst.push_back(static_cast<uint8_t>(i * 7));
    bench.server.SendRaw(burst);  // the loop is not served meanwhile
    // The loop is not run during the sleep, so the bytes pile up in the component, to be delivered
    // in at most 5 blocks, none larger than its receive buffer.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(bench.Serve([&] { return bench.bytes.size() >= burst.size(); }));
    EXPECT_EQ(bench.bytes, burst);
    EXPECT_LE(bench.deliveries, 5u);
    EXPECT_LE(bench.largest, bench.com.ReceiveBufferSize());
}

TEST(SerialPty, WritesArriveByteForByte) {
    PtyModuleServer::Options options;
    options.streaming = false;
    PtyBench bench(options);
    bench.com.SetActive(true);
    Bytes expected;
    for (uint8_t code = 4; code < 22; ++code) {
        // Codes 4 to 21, each with the value code * 1000, give 18 different frames.
        const auto frame = MakeIntFrame(kTypeWrite, code, code * 1000);
        Bytes copy(frame.begin(), frame.end());
        bench.com.SendData(copy.data(), static_cast<uint32_t>(copy.size()));
        // The buffer is zeroed right after SendData, yet the line still carries the original
        // bytes. So the data is taken before the call returns.
        copy.assign(copy.size(), 0);  // taken over: the caller may reuse its buffer at once
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    // TotalSent already counts everything before the loop is run.
    EXPECT_EQ(bench.com.TotalSent(), expected.size());
    ASSERT_TRUE(
        bench.Serve([&] { return bench.server.ReceivedBytes().size() >= expected.size(); }));
    EXPECT_EQ(bench.server.ReceivedBytes(), expected);
}

TEST(SerialPty, HangUpClosesThePortAndTellsListeners) {
    PtyModuleServer::Options options;
    options.rate = 100;
    PtyBench bench(options);
    std::vector<int> codes;
    std::thread::id notifiedOn;
    bench.com.NotifyAdd(&codes, [&](TscBaseIO*, int code) {
        codes.push_back(code);
        notifiedOn = std::this_thread::get_id();
    });
    bench.com.SetActive(true);
    // Five frames show that data is flowing before the line is hung up.
    ASSERT_TRUE(bench.Serve([&] { return bench.link.Stats.RxFrames >= 5; }));
    bench.server.HangUp();
    // The loss is noticed on the loop, and listeners are told about it on the thread that runs the
    // loop, which here is the test's own thread.
    ASSERT_TRUE(bench.Serve([&] { return !bench.com.Active(); }));
    EXPECT_EQ(codes, (std::vector<int>{kListenerOpened, kListenerClosed}));
    EXPECT_EQ(notifiedOn, std::this_thread::get_id());
    const uint32_t frames = bench.link.Stats.RxFrames;
    // After the loss, running the loop for 50 ms brings no further frames.
    bench.loop.RunFor(50ms);
    EXPECT_EQ(bench.link.Stats.RxFrames, frames);
    bench.com.SetActive(false);  // after a loss: nothing to close, threads disposed of
    EXPECT_FALSE(bench.com.Active());
}

TEST(SerialPty, ClosingDuringAStreamNeverHangs) {
    PtyModuleServer::Options options;
    options.rate = 100;
    PtyBench bench(options);
    // The loop time (0 to 3 ms) and the sleep (0, 500 or 1000 µs) vary with each round, so closing
    // lands at different points of a reception. No delivery may arrive after SetActive(false).
    for (int i = 0; i < 200; ++i) {
        bench.com.SetActive(true);
        bench.loop.RunFor(std::chrono::milliseconds(i % 4));
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 3)));
        bench.com.SetActive(false);
        const uint32_t bytes = bench.com.TotalReceived();
        bench.loop.RunFor(1ms);
        ASSERT_EQ(bench.com.TotalReceived(), bytes) << "a delivery after closing, round " << i;
    }
    // Shows that at least some rounds actually received data, so the check above did not pass
    // merely because nothing ever arrived.
    EXPECT_GT(bench.link.Stats.RxFrames, 0u);
}

TEST(SerialPty, AHeldPortCannotBeOpenedTwice) {
    PtyModuleServer::Options options;
    options.streaming = false;
    PtyBench bench(options);
    bench.com.SetActive(true);
    TscComm second(bench.loop);
    second.SetPortPath(bench.server.SlavePath());
    try {
        second.SetActive(true);
        FAIL() << "the port was opened twice";
    } catch (const EComponentError& e) {
        // The message joins the port path to the system's error text after a carriage return.
        EXPECT_EQ(std::string(e.what()), "Device \"" + bench.server.SlavePath() +
                                             "\" Open Error !!!\rDevice or resource busy");
    }
    bench.com.SetActive(false);
    // Closing the first component releases the port, so a second component can now open it.
    second.SetActive(true);  // free again
    EXPECT_TRUE(second.Active());
}

// A port reached through a symbolic link (as /dev/serial/by-id names are) is lost and comes
// back as another pseudo-terminal behind the same name: with KeepConnection the component
// opens it again within a retry period, with the usual notifications.
TEST(SerialPty, KeepConnectionReopensThePortBehindTheSameName) {
    PtyModuleServer::Options options;
    options.rate = 50;
    PtyBench bench(options);
    const std::string link = "/tmp/quorvel-keep-" + std::to_string(::getpid());
    // Points the link at a target by creating a fresh link and renaming it over the old one. The
    // name therefore always resolves to some terminal, never to nothing.
    const auto point = [&](const std::string& target) {
        const std::string fresh = link + ".new";
        ::unlink(fresh.c_str());
        ASSERT_EQ(::symlink(target.c_str(), fresh.c_str()), 0);
        ASSERT_EQ(::rename(fresh.c_str(), link.c_str()), 0);
    };
    point(bench.server.SlavePath());
    std::vector<int> codes;
    bench.com.NotifyAdd(&codes, [&](TscBaseIO*, int code) { codes.push_back(code); });
    bench.com.SetPortPath(link);
    bench.com.SetKeepConnection(true);
    bench.com.SetActive(true);
    // More than 100 bytes shows the first terminal is streaming through the link.
    ASSERT_TRUE(bench.Serve([&] { return bench.bytes.size() > 100; }));

    bench.server.HangUp();
    ASSERT_TRUE(bench.Serve([&] { return !bench.com.Active(); }));
    // KeepConnection turns the loss into waiting for the port instead of a plain close.
    EXPECT_TRUE(bench.com.WaitingForPort());
    PtyModuleServer second(options);
    std::string error;
    ASSERT_TRUE(second.Start(error)) << error;
    point(second.SlavePath());
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(bench.Serve([&] { return bench.com.Active(); }, 10s));
    // Reopening must happen within one retry period plus the time to open, well under 4 s.
    EXPECT_LT(std::chrono::steady_clock::now() - back, 4s);  // a retry period, and the open
    EXPECT_FALSE(bench.com.WaitingForPort());
    // A reopen sends the same opened notification as the first open, after the closed one for the
    // loss.
    EXPECT_EQ(codes, (std::vector<int>{kListenerOpened, kListenerClosed, kListenerOpened}));
    const size_t before = bench.bytes.size();
    // Bytes have to flow again from the second terminal, not just the port being open.
    ASSERT_TRUE(bench.Serve([&] { return bench.bytes.size() > before + 100; }));

    // Closing while the port is waited for stops the retries.
    second.HangUp();
    ASSERT_TRUE(bench.Serve([&] { return bench.com.WaitingForPort(); }));
    bench.com.SetActive(false);
    EXPECT_FALSE(bench.com.WaitingForPort());
    // 2500 ms is longer than the retry period, so a retry still pending after SetActive(false)
    // would reopen the port here.
    bench.loop.RunFor(2500ms);
    EXPECT_FALSE(bench.com.Active());
    // The listener captures codes by reference and codes is destroyed before bench, so the
    // listener is removed first.
    bench.com.NotifyDelete(&codes);
    ::unlink(link.c_str());
}

// A component destroyed while it waits for its port goes at once.
TEST(SerialPty, DestructionWhileWaitingIsPrompt) {
    PtyModuleServer::Options options;
    options.rate = 50;
    PtyModuleServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    EventLoop loop;
    auto com = std::make_unique<TscComm>(loop);
    com->SetPortPath(server.SlavePath());
    com->SetKeepConnection(true);
    com->SetActive(true);
    // After the hang-up the component waits and retries, because KeepConnection is on.
    server.HangUp();
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!com->WaitingForPort() && std::chrono::steady_clock::now() < limit) loop.RunFor(5ms);
    ASSERT_TRUE(com->WaitingForPort());
    const auto start = std::chrono::steady_clock::now();
    // Destroying the component must not wait out a retry period; the limit is 500 ms.
    com.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

// A line flooded with valid frames as fast as the pseudo-terminal takes them, so that every
// buffer on the way fills and the sender waits: reception never stops, run after run. The
// frames counted in every quarter second go on growing to the end.
TEST(SerialPty, AFloodNeverStopsReception) {
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        // A raw non-blocking pseudo-terminal instead of the server, so the writer can push bytes
        // as fast as the terminal accepts them.
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        std::atomic<bool> stop{false};
        std::thread flood([&] {
            Bytes frames;
            // 2000 measurement frames are written end to end in one buffer, which is sent in a
            // loop.
            for (int i = 0; i < 2000; ++i) {
                const auto frame = MakeMeasurementFrame(1.25f, float(i), 3, 4, 0, 0);
                frames.insert(frames.end(), frame.begin(), frame.end());
            }
            size_t at = 0;
            while (!stop.load()) {
                const ssize_t n = ::write(master, frames.data() + at, frames.size() - at);
                if (n > 0) {
                    // Wrapping the offset at the buffer end keeps the stream an unbroken repeat of
                    // whole frames, so a short write never splits the sequence.
                    at = (at + static_cast<size_t>(n)) % frames.size();
                } else {
                    // A full terminal makes write fail. The writer then waits up to 20 ms for room
                    // instead of spinning.
                    pollfd room{master, POLLOUT, 0};
                    ::poll(&room, 1, 20);
                }
            }
        });
        EventLoop loop;
        LinkState link;
        link.Connected = true;
        CountingHandler handler;
        FrameReceiver receiver{link, handler};
        TscComm com{loop};
        // The handler captures com and receiver by reference. Both outlive every delivery, because
        // com is closed before the loop ends.
        com.OnAfterReceive = [&](TscBaseIO* c, const uint8_t* b, uint32_t n) {
            receiver.scComAfterReceive(c, b, n, com.ReceivedAt());
        };
        com.SetBaudRate(115200);
        com.SetStreamProtocol(TStreamProtocol::spNone);
        com.SetPortPath(slave);
        com.SetActive(true);
        ASSERT_TRUE(com.Active());
        uint32_t last = 0;
        // Eight quarter seconds. The frame count must rise in each one, so reception that stalls
        // at any point fails the run.
        for (int quarter = 0; quarter < 8; ++quarter) {
            loop.RunFor(250ms);
            EXPECT_GT(handler.frames, last) << "reception stopped after " << quarter << " quarters";
            last = handler.frames;
        }
        // Closing first stops reading; only then is the writer stopped and joined, and the master
        // closed.
        com.SetActive(false);
        stop.store(true);
        flood.join();
        ::close(master);
    }
}

}  // namespace
}  // namespace quorvel
