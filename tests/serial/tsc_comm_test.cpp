/*
 * Drives TscComm on an event loop without any real serial port. The tests cover its default
 * properties and how setters clamp or map values, the text of an open failure, the device list
 * with a built-in demo port added at its end, and a full exchange with the demo module through a
 * FrameReceiver. Listeners registered with NotifyAdd under a key get codes such as opened, closed
 * and changed, and must be removed with NotifyDelete before the objects they capture go away.
 */
#include "serial/tsc_comm.h"

#include <gtest/gtest.h>

#include <chrono>

#include "link/frame_builder.h"
#include "link/frame_receiver.h"
#include "sim/demo_port.h"
#include "sync/event_loop.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

TEST(TscComm, PropertiesAfterConstruction) {
    EventLoop loop;
    TscComm com(loop);
    EXPECT_FALSE(com.Active());
    EXPECT_EQ(com.BaudRate(), 19200u);
    EXPECT_EQ(com.ComPortNo(), 1);
    EXPECT_EQ(com.ComPort(), TComPort::cpCOM1);
    EXPECT_EQ(com.StreamProtocol(), TStreamProtocol::spHardware);
    EXPECT_EQ(com.BufferInSize(), 8192);
    EXPECT_TRUE(com.UseMainThread());
    EXPECT_EQ(com.EventMask(), EV_RXCHAR);

    // A size outside the accepted range falls back to 8: both 3 and 9 do. 7 is kept.
    com.SetByteSize(3);
    EXPECT_EQ(com.ByteSize(), 8);
    com.SetByteSize(9);
    EXPECT_EQ(com.ByteSize(), 8);
    com.SetByteSize(7);
    EXPECT_EQ(com.ByteSize(), 7);
    // Parity is stored in the line configuration as the fParity flag, which is set for even parity
    // and cleared for none.
    com.SetParity(TParity::pEven);
    EXPECT_TRUE(com.LineConfig().flags & Dcb::fParity);
    com.SetParity(TParity::pNone);
    EXPECT_FALSE(com.LineConfig().flags & Dcb::fParity);

    // A number without its own enumerator maps to cpCOMxx. Setting cpCOMxx keeps the number
    // already stored, while a named port sets its own number.
    com.SetComPortNo(12);
    EXPECT_EQ(com.ComPort(), TComPort::cpCOMxx);
    com.SetComPort(TComPort::cpCOMxx);
    EXPECT_EQ(com.ComPortNo(), 12);
    com.SetComPort(TComPort::cpCOM4);
    EXPECT_EQ(com.ComPortNo(), 4);

    com.SetActive(false);  // closed already: nothing
    uint8_t byte = 0x55;
    com.SendData(&byte, 1);  // closed: nothing sent, counted or reported
    EXPECT_EQ(com.TotalSent(), 0u);
}

// The message names the port and carries the system's own text for the error, which differs
// between the systems: "No such file or directory" on Linux, the text of error 2 (file not
// found) on Windows.
TEST(TscComm, OpenFailureMessage) {
    EventLoop loop;
    TscComm com(loop);
#ifdef _WIN32
    const std::string port = "COM7";
    com.SetComPortNo(7);
#else
    const std::string port = "/dev/quorvel-no-such-port";
    com.SetPortPath(port);
#endif
    // The prefix is the same on both systems; only the text after the carriage return differs.
    const std::string prefix = "Device \"" + port + "\" Open Error !!!\r";
    try {
        com.SetActive(true);
        FAIL() << "a missing port opened";
    } catch (const EComponentError& e) {
        const std::string message = e.what();
        ASSERT_EQ(message.substr(0, prefix.size()), prefix);
        const std::string text = message.substr(prefix.size());
#ifdef _WIN32
        EXPECT_FALSE(text.empty());
        // On Windows, trailing full stops and blanks are removed from the system text, so it ends
        // in a visible character.
        EXPECT_NE(text.back(), '.');  // trailing full stops and blanks removed
        EXPECT_GT(static_cast<unsigned char>(text.back()), 32);
#else
        EXPECT_EQ(text, "No such file or directory");
#endif
        // The same message is kept as the last error after the exception is thrown.
        EXPECT_EQ(com.LastErrorString(), message);
    }
    EXPECT_FALSE(com.Active());
}

TEST(TscComm, PortListEndsWithTheBuiltInPorts) {
    EventLoop loop;
    TscComm com(loop);
    // The opener is stored and called only when this port is opened.
    com.AddBuiltInPort(BuiltInPort{kDemoPortName, kDemoPortNumber, [] { return OpenDemoPort(); }});
    std::vector<int> codes;
    com.NotifyAdd(&codes, [&](TscBaseIO*, int code) { codes.push_back(code); });
    // A second registration under the same key is ignored, so only the first listener's plain
    // codes appear.
    com.NotifyAdd(&codes, [&](TscBaseIO*, int code) { codes.push_back(100 + code); });  // once
    com.Update();
    // One Update gives a single changed notification.
    EXPECT_EQ(codes, std::vector<int>{kListenerChanged});
    ASSERT_GE(com.DeviceCount(), 1);
    const TscDevice* last = com.GetDevice(com.DeviceCount() - 1);
    EXPECT_EQ(last->NameFriendly, kDemoPortName);
    // Each device's Index equals its position, so it can be passed straight to SetDeviceIndex.
    for (int i = 0; i < com.DeviceCount(); ++i) EXPECT_EQ(com.GetDevice(i)->Index, i);
    // Selecting a device copies its number and name into the port settings and sends another
    // changed notification.
    com.SetDeviceIndex(com.DeviceCount() - 1);
    EXPECT_EQ(com.ComPortNo(), kDemoPortNumber);
    EXPECT_EQ(com.ComName(), kDemoPortName);
    EXPECT_EQ(com.DeviceIndex(), com.DeviceCount() - 1);
    EXPECT_EQ(codes.back(), kListenerChanged);
    // An index one past the end is ignored, and the selection stays unchanged.
    com.SetDeviceIndex(com.DeviceCount());  // outside the list: nothing
    EXPECT_EQ(com.ComPortNo(), kDemoPortNumber);
    com.NotifyDelete(&codes);
}

// The demo module streams and answers as a module on a real port would.
TEST(TscComm, DemoModuleStreamsAndAnswers) {
    EventLoop loop;
    LinkState link;
    link.Connected = true;
    struct Log final : FrameHandler {
        void ProcessFrame(const uint8_t* frame, size_t, const LocalDateTime&) override {
            // Offset 3 holds the frame's code, which is how the answer to the read request for
            // code 24 is found below.
            codes.push_back(frame[3]);
        }
        std::vector<int> codes;
    } log;
    FrameReceiver receiver(link, log);
    TscComm com(loop);
    com.AddBuiltInPort(BuiltInPort{kDemoPortName, kDemoPortNumber, [] { return OpenDemoPort(); }});
    com.OnAfterReceive = [&](TscBaseIO* c, const uint8_t* b, uint32_t n) {
        receiver.scComAfterReceive(c, b, n, com.ReceivedAt());
    };
    com.Update();
    com.SetComPortNo(kDemoPortNumber);
    std::vector<int> codes;
    com.NotifyAdd(&codes, [&](TscBaseIO*, int code) { codes.push_back(code); });
    com.SetActive(true);
    ASSERT_TRUE(com.Active());
    const auto request = MakeReadRequest(24);
    com.SendData(request.data(), request.size());
    // The request is 6 bytes, all counted by the time SendData returns.
    EXPECT_EQ(com.TotalSent(), 6u);
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // Waits up to 10 s for ten frames, counting both streamed frames and the answer.
    while (link.Stats.RxFrames < 10 && std::chrono::steady_clock::now() < limit) {
        loop.RunFor(10ms);
    }
    EXPECT_GE(link.Stats.RxFrames, 10u);
    EXPECT_EQ(link.Stats.ErrorFrames, 0u);
    EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), 24), log.codes.end());
    com.SetActive(false);
    EXPECT_EQ(codes, (std::vector<int>{kListenerOpened, kListenerClosed}));
    const uint32_t frames = link.Stats.RxFrames;
    loop.RunFor(50ms);
    EXPECT_EQ(link.Stats.RxFrames, frames);  // nothing after Active reads false
}

// Reopening from inside a delivery would replace the message thread that waits for it: it
// is refused with an error, never a hang, and the port opens again from the loop.
TEST(TscComm, ReopenFromADeliveryIsRefused) {
    EventLoop loop;
    TscComm com(loop);
    com.AddBuiltInPort(BuiltInPort{kDemoPortName, kDemoPortNumber, [] { return OpenDemoPort(); }});
    com.Update();
    com.SetComPortNo(kDemoPortNumber);
    std::string refused;
    int deliveries = 0;
    com.OnAfterReceive = [&](TscBaseIO*, const uint8_t*, uint32_t) {
        // Only the first delivery tries the reopen, so the callback cannot loop on itself.
        if (++deliveries > 1) return;
        // Closing from the callback is allowed; only the reopen that follows is refused.
        com.SetActive(false);
        try {
            com.SetActive(true);
        } catch (const EComponentError& e) {
            refused = e.what();
        }
    };
    com.SetActive(true);
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (refused.empty() && std::chrono::steady_clock::now() < limit) loop.RunFor(10ms);
    EXPECT_EQ(refused, "Device \"Symulator\" cannot be opened while it delivers");
    EXPECT_FALSE(com.Active());
    // Outside a delivery, the same reopen succeeds, and a second delivery shows data flowing
    // again. The same 10 s limit covers both waits.
    com.SetActive(true);
    while (deliveries < 2 && std::chrono::steady_clock::now() < limit) loop.RunFor(10ms);
    EXPECT_GE(deliveries, 2);
    com.SetActive(false);
}

}  // namespace
}  // namespace quorvel
