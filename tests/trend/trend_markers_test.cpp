#include "trend/trend_markers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TrendMarkers, ClicksSetAThenBThenStartAgain) {
    TrendStore store;
    for (int i = 0; i < 10; ++i) {
        store.Append(100 + i, {float(i), float(2 * i), float(-i), 0.5f});
    }
    TrendMarkers markers;
    EXPECT_FALSE(markers.Read(store));
    markers.Click(102);
    EXPECT_EQ(markers.PointA(store), 2u);
    EXPECT_FALSE(markers.PointB(store));
    EXPECT_FALSE(markers.Read(store));
    markers.Click(107);
    const auto reading = markers.Read(store);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->dt, 5);
    EXPECT_EQ(reading->a, (std::array<float, 4>{2, 4, -2, 0.5f}));
    EXPECT_EQ(reading->b, (std::array<float, 4>{7, 14, -7, 0.5f}));
    EXPECT_EQ(reading->difference, (std::array<float, 4>{5, 10, -5, 0}));
    // B before A reads a negative time.
    markers.Click(109);
    markers.Click(101);
    EXPECT_EQ(markers.Read(store)->dt, -8);
    markers.Clear();
    EXPECT_TRUE(markers.Empty());
    EXPECT_FALSE(markers.PointA(store));
}

// A marker stays on its point while points come and go, and goes with its point.
TEST(TrendMarkers, FollowTheirPointsAndGoWithThem) {
    TrendStore store;
    for (int i = 0; i < 5000; ++i) store.Append(i, {float(i), 0, 0, 0});
    TrendMarkers markers;
    markers.Click(10);
    markers.Click(4500);
    for (int i = 5000; i < 9000; ++i) store.Append(i, {float(i), 0, 0, 0});
    EXPECT_EQ(markers.Read(store)->difference[0], 4490);
    store.DropChunksBefore(4200);  // the first chunk, with A's point, goes
    EXPECT_FALSE(markers.PointA(store));
    EXPECT_EQ(store.X(*markers.PointB(store)), 4500);
    EXPECT_FALSE(markers.Read(store));
}

}  // namespace
}  // namespace quorvel
