#include "board/bench_board.h"

#include <gtest/gtest.h>

#include "publish/measurement_message.h"

namespace quorvel {
namespace {

// What a bench publishes, as the board takes it at a moment.
class Benches {
  public:
    void Send(const std::string& bench, const std::string& what, const std::string& payload,
              double at, bool retained = false) {
        board.Take("lab/" + bench + "/" + what, payload, at, "08:00:0" + std::to_string(int(at)),
                   retained);
    }
    BenchBoard board{RegionalSettings::Polish(), "lab"};
};

TEST(BenchBoard, EachBenchAsItsTopicsTellIt) {
    Benches b;
    PublishInfo info{"1.0",
                     "COM3",
                     "SIM1",
                     {"Piec", "Wejście 2", "Funkcja 1", "Funkcja 2"},
                     {"°C", "mA", "", ""},
                     {1, 3, 0, 2}};
    b.Send("b2", "info", InfoJson(info), 0.0);
    b.Send("b2", "status", "online", 0.0);
    MeasurementSet m{21.25f, 12.0f, 13.5f, -10.75f, 0, 0, {2026, 12, 14, 8, 0, 1, 0}};
    b.Send("b2", "measurement", MeasurementJson(m, 7), 1.0);
    b.Send("b1", "status", "offline", 2.0);
    b.Send("b1", "measurement", "{\"in1\":1.5,\"in2\":null}", 2.5);
    b.Send("b1", "alarm/goraco", AlarmJson(true, m.Time, 3, 1.5, "in1>1"), 2.5);
    b.Send("b3", "alarm/stare", AlarmJson(true, m.Time, 3, 1.5, "in1>1"), 2.5);  // no bench
    b.Send("b2", "measurement", "{zepsute", 2.5);
    b.board.Take("inny/b9/measurement", "{}", 2.5, "");

    std::vector<BenchTileView> tiles = b.board.View(3.0);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].name, "b1");
    EXPECT_EQ(tiles[0].values, (std::array<std::string, 4>{"1,50", "---", "---", "---"}));
    EXPECT_EQ(tiles[0].link, BenchTileView::Link::Offline);
    EXPECT_EQ(tiles[0].linkSince, "08:00:02");
    EXPECT_EQ(tiles[0].alarms, std::vector<std::string>{"goraco: in1>1"});
    EXPECT_EQ(tiles[1].name, "b2");
    EXPECT_EQ(tiles[1].titles[0], "Piec [°C]");
    EXPECT_EQ(tiles[1].values, (std::array<std::string, 4>{"21,3", "12,000", "14", "-10,75"}));
    EXPECT_EQ(tiles[1].link, BenchTileView::Link::Online);
    EXPECT_DOUBLE_EQ(*tiles[1].age, 2.0);
    EXPECT_EQ(b.board.Unreadable(), 2u);

    // Two seconds without a measurement: no numbers, the age and the alarm stay.
    b.Send("b1", "alarm/goraco", AlarmJson(false, m.Time, 4, 0.5, "in1>1"), 3.1);
    tiles = b.board.View(4.6);
    EXPECT_EQ(tiles[0].values, (std::array<std::string, 4>{}));
    EXPECT_DOUBLE_EQ(*tiles[0].age, 2.1);
    EXPECT_TRUE(tiles[0].alarms.empty());
    EXPECT_EQ(tiles[1].values, (std::array<std::string, 4>{}));
    EXPECT_EQ(tiles[1].lastTime, IsoTime(m.Time, UtcOffsetMinutes(m.Time)));
}

// What the broker kept from before the board came is no measurement of now.
TEST(BenchBoard, AKeptMeasurementIsNoValueOfNow) {
    Benches b;
    b.Send("b1", "state", "{\"in1\":5}", 0.0, true);
    b.Send("b1", "status", "online", 0.0, true);
    const std::vector<BenchTileView> tiles = b.board.View(0.5);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].values, (std::array<std::string, 4>{}));
    EXPECT_EQ(tiles[0].link, BenchTileView::Link::Online);
}

}  // namespace
}  // namespace quorvel
