// The database writer against Debian's InfluxDB server, started by the tests.
#include "publish/influx_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "test_influx.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

InfluxWriter::Options WriterTo(const TestInflux& server, const std::string& database) {
    InfluxWriter::Options options;
    std::string error;
    options.target = *ParseInfluxUrl(server.Url(database), error);
    options.batchTime = 100ms;
    return options;
}

// The number a query's answer holds as its first value: SELECT count(...).
long CountOf(const std::string& answer) {
    std::smatch count;
    if (!std::regex_search(answer, count, std::regex(R"("values":\[\[\d+,(\d+))"))) return -1;
    return std::stol(count[1]);
}

std::string Point(int k) {
    return "quorvel,bench=b1 in1=" + std::to_string(k) + ",seq=" + std::to_string(k) + "i " +
           std::to_string(1765556666000000000 + k * 1000000);
}

// The server away for 3 s in the middle: every point written once, in order, the database
// made on the way; the same points written again double nothing (a retry of a batch the
// server had taken).
TEST(InfluxWriter, EveryPointOnceThroughAnOutage) {
    TestInflux server;
    ASSERT_TRUE(server.Running()) << server.Log();
    InfluxWriter writer(WriterTo(server, "lab"));
    for (int k = 0; k < 300; ++k) {
        if (k == 100) {
            std::this_thread::sleep_for(300ms);
            server.Stop();
        }
        if (k == 200) {
            std::this_thread::sleep_for(3s);
            ASSERT_TRUE(server.Start()) << server.Log();
        }
        writer.Write(Point(k));
        std::this_thread::sleep_for(2ms);
    }
    for (int k = 0; k < 50; ++k) writer.Write(Point(k));  // again
    EXPECT_TRUE(writer.Finish(30s));
    EXPECT_EQ(writer.Written(), 350u);
    EXPECT_EQ(writer.Dropped(), 0u);
    const std::string answer = server.Query("lab", "SELECT count(in1), last(seq) FROM quorvel");
    EXPECT_EQ(CountOf(answer), 300) << answer;
    bool told = false;
    for (const PublishNotice& notice : writer.TakeNotices()) {
        told = told || notice.kind == PublishNotice::Kind::NotReached;
    }
    EXPECT_TRUE(told);
}

// A point the server cannot take costs that point alone, told; the rest of its batch is
// written.
TEST(InfluxWriter, ABadPointLosesNothingElse) {
    TestInflux server;
    ASSERT_TRUE(server.Running()) << server.Log();
    InfluxWriter writer(WriterTo(server, "lab"));
    for (int k = 0; k < 20; ++k) writer.Write(k == 13 ? "quorvel,bench=b1 in1= 5" : Point(k));
    EXPECT_FALSE(writer.Finish(30s));
    EXPECT_EQ(writer.Written(), 19u);
    EXPECT_EQ(writer.Dropped(), 1u);
    EXPECT_EQ(CountOf(server.Query("lab", "SELECT count(in1) FROM quorvel")), 19);
    bool told = false;
    for (const PublishNotice& notice : writer.TakeNotices()) {
        told = told || notice.text.find("refused a point") != std::string::npos;
    }
    EXPECT_TRUE(told);
}

// A server away for longer than the queue holds: the oldest go, counted and told; what is
// still queued at the end is given up and counted.
TEST(InfluxWriter, AServerAwayTooLongCostsTheOldestCounted) {
    TestInflux server;
    ASSERT_TRUE(server.Running()) << server.Log();
    server.Stop();
    InfluxWriter::Options options = WriterTo(server, "lab");
    options.queuePoints = 50;
    InfluxWriter writer(options);
    for (int k = 0; k < 120; ++k) writer.Write(Point(k));
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(writer.Finish(0ms));
    EXPECT_EQ(writer.Written(), 0u);
    EXPECT_EQ(writer.Dropped(), 120u);
    std::vector<PublishNotice::Kind> kinds;
    for (const PublishNotice& notice : writer.TakeNotices()) kinds.push_back(notice.kind);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), PublishNotice::Kind::QueueFull), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), PublishNotice::Kind::Undelivered), kinds.end());
}

}  // namespace
}  // namespace quorvel
