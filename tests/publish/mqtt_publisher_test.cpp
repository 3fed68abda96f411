// The publisher against Debian's mosquitto broker, started by the tests on a free loopback
// port: order, retained status and info, a broker away for a while, refusals, a full queue and
// TLS with an authority of the test's own.
#include "publish/mqtt_publisher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "test_broker.h"

namespace quorvel {

// A notice in a failed expectation: its text.
void PrintTo(const PublishNotice& notice, std::ostream* out) {
    *out << notice.text;
}

namespace {

using namespace std::chrono_literals;

MqttPublisher::Options To(int port, const std::string& prefix = "lab/b1") {
    MqttPublisher::Options options;
    options.target.host = "127.0.0.1";
    options.target.port = port;
    options.target.prefix = prefix;
    return options;
}

std::string Numbered(int k) {
    return "{\"seq\":" + std::to_string(k) + "}";
}

// The numbers of the messages, each once: QoS 1 may bring one again after a reconnect.
std::vector<int> Sequence(const std::vector<std::string>& payloads, size_t* repeated = nullptr) {
    std::vector<int> numbers;
    for (const std::string& p : payloads) {
        const int k = std::atoi(p.c_str() + p.find(':') + 1);
        if (!numbers.empty() && k <= numbers.back()) {
            if (repeated) ++*repeated;
            continue;
        }
        numbers.push_back(k);
    }
    return numbers;
}

bool Contains(const std::vector<PublishNotice>& notices, const std::string& part) {
    for (const PublishNotice& n : notices) {
        if (n.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// The publisher's notices until one holds `part`, for at most ten seconds (a loaded machine
// takes its time over a refused login or a TLS handshake).
std::vector<PublishNotice> NoticesUntil(MqttPublisher& publisher, const std::string& part) {
    std::vector<PublishNotice> notices;
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!Contains(notices, part) && std::chrono::steady_clock::now() < limit) {
        for (PublishNotice& n : publisher.TakeNotices()) notices.push_back(std::move(n));
        std::this_thread::sleep_for(20ms);
    }
    return notices;
}

TEST(MqttPublisher, EveryMessageInOrderWithStatusAndInfo) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    TestSubscriber subscriber(broker.Port(), "lab/b1/#");
    ASSERT_TRUE(subscriber.Subscribed());
    {
        MqttPublisher publisher(To(broker.Port()));
        publisher.SetInfo("{\"port\":\"COM7\"}");
        for (int k = 0; k < 2000; ++k) publisher.PublishMeasurement(Numbered(k));
        EXPECT_TRUE(publisher.Finish(20s));
        EXPECT_EQ(publisher.Published(), 2000u);
        EXPECT_EQ(publisher.Dropped(), 0u);
        EXPECT_TRUE(Contains(publisher.TakeNotices(), "connected to mqtt://127.0.0.1:"));
    }
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/measurement", 2000, 10));
    const std::vector<std::string> payloads = subscriber.Payloads("lab/b1/measurement");
    ASSERT_EQ(payloads.size(), 2000u);
    for (int k = 0; k < 2000; ++k) ASSERT_EQ(payloads[k], Numbered(k));
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/status", 2, 5));
    EXPECT_EQ(subscriber.Payloads("lab/b1/status"),
              (std::vector<std::string>{"online", "offline"}));
    // Published on connecting, and again should it change meanwhile: the same text here.
    EXPECT_FALSE(subscriber.Payloads("lab/b1/info").empty());
    for (const std::string& info : subscriber.Payloads("lab/b1/info")) {
        EXPECT_EQ(info, "{\"port\":\"COM7\"}");
    }
    // Retained: a subscriber coming later learns both at once.
    TestSubscriber later(broker.Port(), "lab/b1/+", "quorvel-later");
    ASSERT_TRUE(later.WaitFor("lab/b1/info", 1, 5));
    ASSERT_TRUE(later.WaitFor("lab/b1/status", 1, 5));
    EXPECT_EQ(later.Payloads("lab/b1/status").front(), "offline");
}

// The broker stopped for three seconds while measurements go on: they wait and arrive, none
// missing, in order.
TEST(MqttPublisher, ABrokerAwayForThreeSecondsLosesNothing) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running());
    TestSubscriber subscriber(broker.Port(), "lab/b1/measurement");
    ASSERT_TRUE(subscriber.Subscribed());
    MqttPublisher publisher(To(broker.Port()));
    int k = 0;
    const auto publishFor = [&](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            publisher.PublishMeasurement(Numbered(k++));
            std::this_thread::sleep_for(5ms);
        }
    };
    publishFor(1500ms);
    broker.Stop();
    publishFor(3000ms);
    ASSERT_TRUE(broker.Start()) << broker.Log();
    publishFor(1500ms);
    EXPECT_TRUE(publisher.Finish(20s));
    EXPECT_EQ(publisher.Published(), static_cast<uint64_t>(k));
    const std::vector<PublishNotice> notices = publisher.TakeNotices();
    EXPECT_TRUE(Contains(notices, "was lost")) << ::testing::PrintToString(notices);
    ASSERT_TRUE(subscriber.WaitFor("lab/b1/measurement", static_cast<size_t>(k), 20));
    size_t repeated = 0;
    const std::vector<int> numbers = Sequence(subscriber.Payloads("lab/b1/measurement"), &repeated);
    ASSERT_EQ(numbers.size(), static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) ASSERT_EQ(numbers[i], i);
    EXPECT_LE(repeated, 100u);  // at most what was on its way when the broker went
}

// A broker that refuses the login and a port where none listens: each said, tried again,
// the messages kept until the end, then counted as not published.
TEST(MqttPublisher, RefusalsAreToldAndNothingIsLostSilently) {
    const std::string passwords =
        (std::filesystem::temp_directory_path() / ("quorvel-passwd-" + std::to_string(getpid())))
            .string();
    ASSERT_EQ(std::system(("mosquitto_passwd -b -c " + passwords + " jan tajne").c_str()), 0);
    TestBroker guarded({"password_file " + passwords});
    std::filesystem::remove(passwords);  // read at the start
    ASSERT_TRUE(guarded.Running()) << guarded.Log();
    MqttPublisher::Options wrong = To(guarded.Port());
    wrong.target.user = "jan";
    wrong.target.password = "zgadywane";
    MqttPublisher refused(wrong);
    for (int k = 0; k < 10; ++k) refused.PublishMeasurement(Numbered(k));
    std::vector<PublishNotice> notices = NoticesUntil(refused, "refused the connection");
    EXPECT_TRUE(Contains(notices, "refused the connection")) << ::testing::PrintToString(notices);
    EXPECT_EQ(notices.back().kind, PublishNotice::Kind::LoginRefused);  // not a broker down
    EXPECT_EQ(refused.Published(), 0u);
    EXPECT_EQ(refused.Queued(), 10u);
    EXPECT_FALSE(refused.Finish(0ms));
    EXPECT_EQ(refused.Dropped(), 10u);
    EXPECT_TRUE(Contains(refused.TakeNotices(), "10 messages could not be published"));

    MqttPublisher::Options right = wrong;
    right.target.password = "tajne";
    MqttPublisher accepted(right);
    accepted.PublishMeasurement(Numbered(0));
    EXPECT_TRUE(accepted.Finish(15s));
    EXPECT_EQ(accepted.Published(), 1u);

    MqttPublisher nobody(To(TestBroker::FreePort()));
    notices = NoticesUntil(nobody, "cannot reach");
    EXPECT_TRUE(Contains(notices, "cannot reach")) << ::testing::PrintToString(notices);
}

// Over a slow link, delayed each way by up to 0.4 s, 100 measurements a second keep flowing
// and the backlog stays at about a round trip: the library's own limit of 20 messages in
// flight would allow 20 a round trip (25 a second at 0.4 s).
TEST(MqttPublisher, KeepsUpOverASlowLink) {
    TestBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Log();
    for (const auto delay : {100ms, 200ms, 400ms}) {
        SCOPED_TRACE(delay.count());
        DelayingProxy proxy(broker.Port(), delay);
        MqttPublisher publisher(To(proxy.Port(), "lab/slow"));
        const auto connectBy = std::chrono::steady_clock::now() + 10s;
        while (!publisher.Connected() && std::chrono::steady_clock::now() < connectBy) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(publisher.Connected());
        const auto start = std::chrono::steady_clock::now();
        constexpr int kSent = 400;  // four seconds at 100 a second
        for (int k = 0; k < kSent; ++k) {
            std::this_thread::sleep_until(start + k * 10ms);
            publisher.PublishMeasurement(Numbered(k));
        }
        const uint64_t published = publisher.Published();
        std::cout << "each way " << delay.count() << " ms: " << published << " of " << kSent
                  << " acknowledged in 4 s, " << publisher.Queued() << " waiting\n";
        // What is on its way: a round trip and a little.
        EXPECT_GE(published + 2 * delay.count() / 10 + 60, static_cast<uint64_t>(kSent));
        EXPECT_TRUE(publisher.Finish(20s));
        EXPECT_EQ(publisher.Published(), static_cast<uint64_t>(kSent));
    }
}

TEST(MqttPublisher, AFullQueueDropsTheOldestAndSaysSo) {
    MqttPublisher::Options options = To(TestBroker::FreePort());
    options.queueMessages = 10;
    MqttPublisher publisher(options);
    for (int k = 0; k < 25; ++k) publisher.PublishMeasurement(Numbered(k));
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (publisher.Dropped() < 15 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(Contains(publisher.TakeNotices(), "the oldest are dropped"));
    EXPECT_EQ(publisher.Dropped(), 15u);
    EXPECT_EQ(publisher.Queued(), 10u);
    publisher.Finish(0ms);
    EXPECT_EQ(publisher.Dropped(), 25u);
}

// TLS with an authority the test makes: accepted with it, refused without it.
TEST(MqttPublisher, TlsWithAPrivateAuthority) {
    TestBroker plain;
    const auto folder = plain.Folder();
    const std::string make =
        "cd " + folder.string() +
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Test-CA -keyout ca.key "
        "-out ca.crt 2>/dev/null"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key "
        "-out server.csr 2>/dev/null"
        " && printf 'subjectAltName=DNS:localhost,IP:127.0.0.1' > san.ext"
        " && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
        "-extfile san.ext -out server.crt 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const int tlsPort = TestBroker::FreePort();
    TestBroker broker({"listener " + std::to_string(tlsPort) + " 127.0.0.1",
                       "cafile " + (folder / "ca.crt").string(),
                       "certfile " + (folder / "server.crt").string(),
                       "keyfile " + (folder / "server.key").string()});
    ASSERT_TRUE(broker.Running()) << broker.Log();
    MqttPublisher::Options options = To(tlsPort);
    options.target.tls = true;
    options.target.host = "localhost";
    options.target.caFile = (folder / "ca.crt").string();
    MqttPublisher trusted(options);
    trusted.PublishMeasurement(Numbered(0));
    EXPECT_TRUE(trusted.Finish(15s)) << ::testing::PrintToString(trusted.TakeNotices());
    EXPECT_EQ(trusted.Published(), 1u);

    // What failed is said: the system's authorities do not know the test's; a file that is
    // not there holds none.
    const struct {
        std::string caFile;
        std::string reason;
    } refusals[] = {
        {"", "A TLS error occurred: certificate verify failed"},
        {(folder / "none.crt").string(),
         "Invalid function arguments provided: cannot read " + (folder / "none.crt").string()}};
    for (const auto& refusal : refusals) {
        options.target.caFile = refusal.caFile;
        MqttPublisher untrusted(options);
        untrusted.PublishMeasurement(Numbered(0));
        const std::vector<PublishNotice> notices = NoticesUntil(untrusted, "cannot reach mqtts://");
        EXPECT_TRUE(Contains(notices, "cannot reach mqtts://localhost:" + std::to_string(tlsPort) +
                                          "/lab/b1: " + refusal.reason))
            << ::testing::PrintToString(notices);
        EXPECT_EQ(untrusted.Published(), 0u);
    }
}

}  // namespace
}  // namespace quorvel
