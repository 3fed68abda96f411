#include "view/trend_viewport.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Range = TrendViewport::Range;

// A day of history, a live window of its last 10 s and the user's range 0..100.
TrendViewport DayWithTenSecondWindow() {
    TrendViewport v;
    v.SetHistory(0, 86400);
    v.SetLiveTime({86390, 86400});
    v.SetUserValues({0, 100});
    return v;
}

TEST(TrendViewport, LiveFollowsTheWindowHeldStaysWhereTheUserLeftIt) {
    TrendViewport v = DayWithTenSecondWindow();
    EXPECT_TRUE(v.Live());
    v.ZoomTime(86395, 4);  // out, around the middle: the right end stops at the history's
    EXPECT_FALSE(v.Live());
    EXPECT_EQ(v.Time(), (Range{86360, 86400}));
    EXPECT_EQ(v.Values(), (Range{0, 100}));
    // New points and the user's settings go on behind the held view.
    v.SetHistory(0, 86401);
    v.SetLiveTime({86391, 86401});
    v.SetUserValues({-5, 5});
    EXPECT_EQ(v.Time(), (Range{86360, 86400}));
    EXPECT_EQ(v.Values(), (Range{0, 100}));
    v.GoLive();
    EXPECT_EQ(v.Time(), (Range{86391, 86401}));
    EXPECT_EQ(v.Values(), (Range{-5, 5}));
}

TEST(TrendViewport, ZoomKeepsTheAnchorInPlace) {
    TrendViewport v = DayWithTenSecondWindow();
    v.PanTime(-50000);
    ASSERT_EQ(v.Time(), (Range{36390, 36400}));
    v.ZoomTime(36392, 0.5);  // the anchor a fifth of the way in stays a fifth of the way in
    EXPECT_DOUBLE_EQ(v.Time().min, 36391);
    EXPECT_DOUBLE_EQ(v.Time().max, 36396);
    v.ZoomValues(25, 2);  // a quarter of the way up stays there
    EXPECT_DOUBLE_EQ(v.Values().min, -25);
    EXPECT_DOUBLE_EQ(v.Values().max, 175);
    v.PanValues(-25);
    EXPECT_EQ(v.Values(), (Range{-50, 150}));
}

// The time limits: at least a second, at most the history, never outside it.
TEST(TrendViewport, TimeStaysInsideTheHistory) {
    struct Case {
        const char* what;
        void (*move)(TrendViewport&);
        Range expected;
    };
    const Case cases[] = {
        {"zoomed in far", [](TrendViewport& v) { v.ZoomTime(86400, 1e-6); }, {86399, 86400}},
        {"zoomed out far", [](TrendViewport& v) { v.ZoomTime(86000, 1e6); }, {0, 86400}},
        {"panned before the start", [](TrendViewport& v) { v.PanTime(-1e9); }, {0, 10}},
        {"panned past the end",
         [](TrendViewport& v) {
             v.PanTime(-100);
             v.PanTime(1e9);
         },
         {86390, 86400}},
        {"zoomed out near the start",
         [](TrendViewport& v) {
             v.PanTime(-86390);
             v.ZoomTime(1, 100);
         },
         {0, 1000}},
    };
    for (const Case& c : cases) {
        TrendViewport v = DayWithTenSecondWindow();
        c.move(v);
        EXPECT_DOUBLE_EQ(v.Time().min, c.expected.min) << c.what;
        EXPECT_DOUBLE_EQ(v.Time().max, c.expected.max) << c.what;
    }
}

TEST(TrendViewport, AWindowStillFillingIsPartOfTheHistory) {
    TrendViewport v;
    v.SetLiveTime({100, 160});  // filling: the points reach 110 so far
    v.SetHistory(100, 110);
    v.ZoomTime(130, 1e6);
    EXPECT_TRUE(v.Live());  // nothing to zoom out to: still live
    v.PanTime(5);
    EXPECT_TRUE(v.Live());
    v.ZoomTime(105, 0.5);
    EXPECT_FALSE(v.Live());
    EXPECT_EQ(v.Time(), (Range{102.5, 132.5}));
}

}  // namespace
}  // namespace quorvel
