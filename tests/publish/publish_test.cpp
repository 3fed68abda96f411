#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "publish/influx_line.h"
#include "publish/link_publishing.h"
#include "publish/measurement_message.h"
#include "publish/publish_target.h"
#include "publish/system_authorities.h"

namespace quorvel {
namespace {

// A password is never shown, whatever else is wrong with the URL.
TEST(PublishTarget, UrlWithoutPassword) {
    const struct {
        const char* url;
        const char* shown;
    } cases[] = {
        {"mqtt://jan:sekret@host/lab", "mqtt://jan:***@host/lab"},
        {"mqtts://jan:sekret@host", "mqtts://jan:***@host"},
        {"mqtt://jan:p@ss@host:1883/lab", "mqtt://jan:***@host:1883/lab"},
        {"htp://jan:sekret@host/", "htp://jan:***@host/"},
        {"jan:sekret@host", "jan:***@host"},
        {"mqtt://jan@host/lab", "mqtt://jan@host/lab"},
        {"mqtt://host:1883/lab@x", "mqtt://host:1883/lab@x"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlWithoutPassword(c.url), c.shown) << c.url;
}

TEST(PublishTarget, UrlsAndTheirMistakes) {
    struct Case {
        std::string url;
        bool tls;
        std::string host;
        int port;
        std::string user, password, prefix;
    };
    const std::vector<Case> good = {
        {"mqtt://broker/lab/bench1", false, "broker", 1883, "", "", "lab/bench1"},
        {"mqtts://broker.lab:8884/b", true, "broker.lab", 8884, "", "", "b"},
        {"mqtts://host/b", true, "host", 8883, "", "", "b"},
        {"mqtt://jan:tajne:hasło@10.0.0.5:1884/hala/3", false, "10.0.0.5", 1884, "jan",
         "tajne:hasło", "hala/3"},
        {"mqtt://jan@[::1]:1885/x", false, "::1", 1885, "jan", "z-otoczenia", "x"},
        {"mqtt://[fe80::1]/x", false, "fe80::1", 1883, "", "z-otoczenia", "x"},
    };
    for (const Case& c : good) {
        std::string error;
        const auto target = ParsePublishUrl(c.url, error, "z-otoczenia");
        ASSERT_TRUE(target) << c.url << ": " << error;
        EXPECT_EQ(target->tls, c.tls) << c.url;
        EXPECT_EQ(target->host, c.host) << c.url;
        EXPECT_EQ(target->port, c.port) << c.url;
        EXPECT_EQ(target->user, c.user) << c.url;
        EXPECT_EQ(target->password, c.password.empty() ? "z-otoczenia" : c.password) << c.url;
        EXPECT_EQ(target->prefix, c.prefix) << c.url;
    }
    // The URL shown again never holds the password.
    std::string error;
    EXPECT_EQ(ParsePublishUrl("mqtt://jan:tajne@h:1883/p", error)->Url(), "mqtt://jan@h/p");
    for (const char* bad : {"http://h/p", "mqtt://h", "mqtt://h/", "mqtt://h/p/", "mqtt://h/a/#",
                            "mqtt://h/+/x", "mqtt://h:0/p", "mqtt://h:70000/p", "mqtt://h:x/p",
                            "mqtt://:1883/p", "mqtt://@h/p", "mqtt://[::1/p"}) {
        EXPECT_FALSE(ParsePublishUrl(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(MeasurementMessage, JsonOfAMeasurement) {
    const LocalDateTime when{2026, 12, 12, 17, 4, 26, 123};
    MeasurementSet m{5.0f, 4.8f, 9.8f, 0.2f, 0, 2, when};
    EXPECT_EQ(MeasurementJson(m, 7),
              "{\"time\":\"" + IsoTime(when, UtcOffsetMinutes(when)) +
                  "\",\"timestamp\":" + UnixTimestamp(when) +
                  ",\"seq\":7,\"in1\":5,\"in2\":4.8,"
                  "\"fx1\":9.8,\"fx2\":0.2,\"mode1\":\"0~10V\",\"mode2\":\"4~20mA\"}");
    EXPECT_EQ(IsoTime(when, 60), "2026-12-12T17:04:26.123+01:00");
    // The shortest text that reads back as the same float; no number for what is none.
    for (float v : {0.1f, 1.0f / 3, -12.345f, 3.4028235e38f, 1e-45f}) {
        EXPECT_EQ(std::strtof(JsonNumber(v).c_str(), nullptr), v) << JsonNumber(v);
    }
    EXPECT_EQ(JsonNumber(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(IsoTime({2026, 7, 1, 0, 0, 0, 5}, -330), "2026-07-01T00:00:00.005-05:30");
    EXPECT_EQ(JsonString("a\"b\\c\x1b\n"), "\"a\\\"b\\\\c\\u001b\\u000a\"");
    m.Ch2Mode = 9;
    EXPECT_NE(MeasurementJson(m, 0).find("\"mode2\":\"mode 9\""), std::string::npos);
}

// Points of the line protocol: tags escaped, a value that is no number left out (a point of
// none is none), the counter an integer; measurements stamped in one millisecond a nanosecond
// apart, never sharing a point.
TEST(InfluxLine, PointsOfMeasurementsAndEvents) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const InfluxTags tags{"hala 3,a=b", "COM3"};
    const MeasurementSet m{5.0f, nan, 9.8f, std::numeric_limits<float>::infinity(), 0, 2, {}};
    EXPECT_EQ(MeasurementLine(m, 7, tags, 1765556666123000000),
              "quorvel,bench=hala\\ 3\\,a\\=b,port=COM3,mode1=0~10V,mode2=4~20mA "
              "in1=5,fx1=9.8,seq=7i 1765556666123000000");
    EXPECT_EQ(MeasurementLine({nan, nan, nan, nan, 0, 0, {}}, 8, tags, 1), std::nullopt);
    EXPECT_EQ(EventLine("note", "", "drzwi \"B\" \\ otwarte", std::nullopt, {"b1", ""}, 5),
              "quorvel_event,bench=b1,event=note text=\"drzwi \\\"B\\\" \\\\ otwarte\" 5");
    EXPECT_EQ(EventLine("alarm-on", "hot", "alarm", 12.71, {"b1", ""}, 5),
              "quorvel_event,bench=b1,event=alarm-on,name=hot text=\"alarm\",value=12.71 5");

    PointClock clock;
    const LocalDateTime t{2026, 12, 13, 8, 0, 0, 10};
    const int64_t first = clock.Next(t);
    EXPECT_EQ(first, UnixNanoseconds(t));
    EXPECT_EQ(clock.Next(t), first + 1);
    EXPECT_EQ(clock.Next(t), first + 2);
    EXPECT_EQ(clock.Next({2026, 12, 13, 8, 0, 0, 11}), first + 1000000);
}

// Home Assistant's config of a value: what its MQTT sensor reads, pointing at the bench's
// state and status; the node made of the prefix.
TEST(HomeAssistantDiscovery, ConfigOfAValue) {
    EXPECT_EQ(DiscoveryNode("lab/hala 3/b+1"), "lab_hala_3_b_1");
    const PublishInfo info{"1.0", "COM3", "SIM1", {"Wejście 1", "b", "c", "d"}, {"V", "", "", ""}};
    EXPECT_EQ(DiscoveryConfig("lab/b1", 0, info),
              "{\"name\":\"Wejście 1\",\"unique_id\":\"quorvel_lab_b1_in1\","
              "\"state_topic\":\"lab/b1/state\",\"value_template\":\"{{ value_json.in1 }}\","
              "\"unit_of_measurement\":\"V\",\"state_class\":\"measurement\","
              "\"availability_topic\":\"lab/b1/status\",\"payload_available\":\"online\","
              "\"payload_not_available\":\"offline\",\"expire_after\":10,"
              "\"device\":{\"identifiers\":[\"quorvel_lab_b1\"],\"name\":\"Quorvel lab/b1\","
              "\"manufacturer\":\"Quorvel\",\"model\":\"Analog PC\",\"sw_version\":\"1.0\","
              "\"hw_version\":\"SIM1\"}}");
    EXPECT_EQ(DiscoveryConfig("lab/b1", 3, info).find("unit_of_measurement"), std::string::npos);
}

#ifndef _WIN32
TEST(MeasurementMessage, TheOffsetFromUtcFollowsSummerTime) {
    const char* saved = std::getenv("TZ");
    const std::string keep = saved ? saved : "";
    setenv("TZ", "Europe/Warsaw", 1);
    tzset();
    EXPECT_EQ(UtcOffsetMinutes({2026, 1, 15, 12, 0, 0, 0}), 60);
    EXPECT_EQ(UtcOffsetMinutes({2026, 7, 15, 12, 0, 0, 999}), 120);
    setenv("TZ", "America/St_Johns", 1);
    tzset();
    EXPECT_EQ(UtcOffsetMinutes({2026, 1, 15, 12, 0, 0, 0}), -210);
    // The number beside the time: seconds since 1970 UTC with the milliseconds.
    setenv("TZ", "Europe/Warsaw", 1);
    tzset();
    EXPECT_EQ(UnixTimestamp({2025, 12, 12, 17, 24, 26, 123}), "1765556666.123");
    EXPECT_EQ(UnixTimestamp({2025, 7, 12, 18, 24, 26, 5}), "1752337466.005");
    if (saved) {
        setenv("TZ", keep.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
#endif

#ifdef _WIN32
// Windows keeps its authorities in a certificate store: TLS without --publish-ca gets them as
// a file of whole PEM certificates, one for each the root store holds.
TEST(SystemAuthorities, WindowsRootStoreAsAFile) {
    const SystemAuthorities authorities = FindSystemAuthorities();
    if (authorities.file.empty()) GTEST_SKIP() << "this system's root store is empty";
    std::ifstream in(authorities.file, std::ios::binary);
    std::string line;
    int begun = 0;
    int ended = 0;
    while (std::getline(in, line)) {
        if (line.rfind("-----BEGIN CERTIFICATE-----", 0) == 0) {
            EXPECT_EQ(begun++, ended);
        } else if (line.rfind("-----END CERTIFICATE-----", 0) == 0) {
            EXPECT_EQ(++ended, begun);
        }
    }
    EXPECT_GT(ended, 0);
    EXPECT_EQ(begun, ended);
}
#endif

}  // namespace
}  // namespace quorvel
