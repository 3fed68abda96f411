#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "alarm/alarm_evaluator.h"
#include "alarm/alarm_rule.h"
#include "alarm/events_file.h"

namespace quorvel {
namespace {

TEST(AlarmRule, WhatIsTakenAndWhatIsRefused) {
    const AlarmRule hot = *ParseAlarmRule("hot:in1>12.5,hysteresis=0.5,delay=2,clear-delay=1").rule;
    EXPECT_EQ(hot.name, "hot");
    EXPECT_EQ(hot.kind, AlarmRule::Kind::Above);
    EXPECT_EQ(hot.channel, 0);
    EXPECT_EQ(hot.limit, 12.5);
    EXPECT_EQ(hot.hysteresis, 0.5);
    EXPECT_EQ(hot.delay, 2);
    EXPECT_EQ(hot.clearDelay, 1);
    EXPECT_EQ(hot.text, "in1>12.5,hysteresis=0.5,delay=2,clear-delay=1");
    const AlarmRule cold = *ParseAlarmRule("zimno_2:fx2<-3,latch").rule;
    EXPECT_EQ(cold.kind, AlarmRule::Kind::Below);
    EXPECT_EQ(cold.channel, 3);
    EXPECT_TRUE(cold.latch);
    EXPECT_EQ(ParseAlarmRule("cisza:silence>5").rule->kind, AlarmRule::Kind::Silence);

    const struct {
        const char* rule;
        const char* why;
    } refused[] = {
        {"in1>5", "expected NAME:CHANNEL>LIMIT"},
        {":in1>5", "no name"},
        {"gorąco:in1>5", "only letters"},
        {"a:in3>5", "the channel is"},
        {"a:in1=5", "expected CHANNEL>LIMIT"},
        {"a:in1>12,5", "unknown option \"5\""},
        {"a:in1>abc", "not a number"},
        {"a:in1>nan", "not a number"},
        {"a:in1>5,delay=-1", "delay is a number of 0 or more"},
        {"a:in1>5,delay=1,delay=2", "delay is given twice"},
        {"a:in1>5,", "unknown option \"\""},
        {"a:silence<5", "silence takes >"},
        {"a:silence>0", "more than 0"},
        {"a:silence>5,delay=1", "no hysteresis or delays"},
    };
    for (const auto& r : refused) {
        const AlarmRuleParse parse = ParseAlarmRule(r.rule);
        EXPECT_FALSE(parse.rule) << r.rule;
        EXPECT_NE(parse.error.find(std::string("\"") + r.rule + "\""), std::string::npos)
            << parse.error;
        EXPECT_NE(parse.error.find(r.why), std::string::npos) << parse.error;
    }
    EXPECT_NE(ParseAlarmRules({"a:in1>1", "a:in2<0"}).error.find("the name a is taken"),
              std::string::npos);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Step {
    double time;
    float value;
};

// The changes of one rule over values of in1 at their times, as "+t" (on) and "-t" (off).
std::string Changes(const std::string& rule, const std::vector<Step>& steps) {
    AlarmEvaluator evaluator({*ParseAlarmRule(rule).rule});
    std::vector<AlarmChange> changes;
    for (const Step& s : steps) evaluator.Measured(s.time, s.time, {s.value, 0, 0, 0}, changes);
    std::string text;
    for (const AlarmChange& c : changes) {
        char time[32];
        std::snprintf(time, sizeof time, "%g", c.time);
        text += (text.empty() ? "" : " ") + std::string(c.on ? "+" : "-") + time;
    }
    return text;
}

TEST(AlarmEvaluator, SequencesOfValues) {
    const struct {
        const char* what;
        const char* rule;
        std::vector<Step> steps;
        const char* changes;
    } cases[] = {
        {"equal to the limit is not above", "a:in1>10", {{0, 10}, {1, 10.01f}, {2, 9}}, "+1 -2"},
        {"inside the hysteresis band the state stays",
         "a:in1>10,hysteresis=1",
         {{0, 11}, {1, 9.5f}, {2, 9}, {3, 8.9f}},
         "+0 -3"},
        {"below mirrors above", "a:in1<0,hysteresis=1", {{0, -1}, {1, 0.5f}, {2, 1.5f}}, "+0 -2"},
        {"a run shorter than the delay",
         "a:in1>10,delay=2",
         {{0, 11}, {1, 11}, {1.5, 9}, {2, 11}},
         ""},
        {"a delay exactly met, to the millisecond",
         "a:in1>10,delay=0.3",
         {{100.1, 11}, {100.2, 11}, {100.4, 11}},
         "+100.4"},
        {"a value between breaks the run",
         "a:in1>10,hysteresis=2,delay=1",
         {{0, 11}, {0.5, 9}, {1, 11}, {2, 11}},
         "+2"},
        {"clear-delay over values back",
         "a:in1>10,clear-delay=1",
         {{0, 11}, {1, 5}, {1.5, 5}, {2, 5}},
         "+0 -2"},
        {"NaN keeps the state and ends a pending run",
         "a:in1>10,delay=1",
         {{0, 11}, {0.5, kNaN}, {1, 11}, {1.5, 11}, {2, kNaN}, {3, kNaN}},
         ""},
        {"NaN while on keeps it on", "a:in1>10", {{0, 11}, {1, kNaN}, {2, 11}}, "+0"},
        {"infinities by their sign", "a:in1>10", {{0, kInf}, {1, -kInf}}, "+0 -1"},
        {"mirrored for below", "a:in1<10", {{0, -kInf}, {1, kInf}}, "+0 -1"},
        {"a gap in time continues the run", "a:in1>10,delay=60", {{0, 11}, {3600, 11}}, "+3600"},
        {"silence: on at the last + S, off with the next",
         "a:silence>5",
         {{0, 1}, {4, 1}, {12, 1}, {13, 1}},
         "+9 -12"},
    };
    for (const auto& c : cases) EXPECT_EQ(Changes(c.rule, c.steps), c.changes) << c.what;
}

// Live, silence is seen on its own clock between measurements, and from the start of the
// link when none has come.
TEST(AlarmEvaluator, SilenceSeenWithoutAMeasurement) {
    AlarmEvaluator evaluator({*ParseAlarmRule("cisza:silence>2").rule});
    std::vector<AlarmChange> changes;
    evaluator.Start(1000, 50);
    evaluator.Tick(51.9, changes);
    EXPECT_TRUE(changes.empty());
    evaluator.Tick(52, changes);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].on);
    EXPECT_FALSE(changes[0].byMeasurement);
    EXPECT_EQ(changes[0].time, 1002);
    evaluator.Tick(60, changes);
    EXPECT_EQ(changes.size(), 1u);  // once
    evaluator.Measured(1010.5, 60.5, {1, 2, 3, 4}, changes);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].on);
    EXPECT_EQ(changes[1].time, 1010.5);
    EXPECT_TRUE(std::isnan(changes[1].value));

    // Without a link nothing is silence: counting starts again when it comes back.
    evaluator.Hold(100);
    evaluator.Hold(160);
    evaluator.Tick(161.9, changes);
    EXPECT_EQ(changes.size(), 2u);
    evaluator.Tick(162, changes);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].time, 1010.5 + (160 - 60.5) + 2);
}

// One events file for a recording and all its parts, where the recorder writes it.
TEST(EventsFile, BesideTheRecordingAndItsParts) {
    const struct {
        const char* recording;
        const char* events;
    } cases[] = {
        {"pomiary.csv", "pomiary.events.csv"},
        {"C:\\dane\\pomiary_0.csv", "C:\\dane\\pomiary.events.csv"},
        {"/dane/pomiary_12.csv", "/dane/pomiary.events.csv"},
        {"/dane/zapis.txt", "/dane/zapis.events.txt"},
        {"/dane/wynik_2024", "/dane/wynik_.events2024"},  // as the recorder names its parts
    };
    for (const auto& c : cases) EXPECT_EQ(EventsFileOf(c.recording), c.events) << c.recording;
}

}  // namespace
}  // namespace quorvel
