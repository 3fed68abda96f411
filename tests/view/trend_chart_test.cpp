#include "view/trend_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace quorvel {
namespace {

// 385 x 402, as in the window.
struct Chart {
    Chart() {
        chart.resize(385, 402);
        chart.SetRegional(RegionalSettings::Polish());
    }
    QImage Draw(bool naive) const {
        QImage image(chart.size(), QImage::Format_RGB32);
        chart.Render(image, naive);
        return image;
    }
    TrendChart chart;
};

MeasurementSet Wave(double t) {
    const auto v = [&](double k) {
        return static_cast<float>(50 * std::sin(t * k) + 20 * std::sin(t * k * 7.3) +
                                  (static_cast<int>(t * 1000) % 7) * 3);
    };
    return MeasurementSet{v(0.9), v(1.7), v(0.3) * 2, v(2.9) - 40, 0, 0, {}};
}

// The per-column extremes draw exactly the pixels of drawing every point: filling with
// dense data, sliding, lines leaving the vertical range, one line hidden.
TEST(TrendChart, ColumnExtremesMatchDrawingEveryPoint) {
    Chart c;
    c.chart.ApplyChartSettings(1000, "-80", "80", 60);
    double t = 1000;
    for (int i = 0; i < 20000; ++i) {  // 60 s window at 0.002 s: still filling
        t += 0.002;
        c.chart.UpdateTrend(t, Wave(t), 60);
    }
    EXPECT_DOUBLE_EQ(c.chart.BottomMin(), 1000.002);
    EXPECT_EQ(c.Draw(false), c.Draw(true));

    for (int i = 0; i < 30000; ++i) {  // past the end: sliding
        t += 0.002;
        c.chart.UpdateTrend(t, Wave(t), 60);
    }
    EXPECT_DOUBLE_EQ(c.chart.BottomMax(), t);
    c.chart.SetSeriesActive(2, false);
    const QImage m4 = c.Draw(false);
    EXPECT_EQ(m4, c.Draw(true));
    // Something was drawn in each active colour.
    bool red = false, blue = false;
    for (int y = 0; y < m4.height(); ++y) {
        for (int x = 0; x < m4.width(); ++x) {
            red |= m4.pixel(x, y) == qRgb(255, 0, 0);
            blue |= m4.pixel(x, y) == qRgb(0, 128, 255);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_FALSE(blue);  // the hidden line
}

TEST(TrendChart, FillsThenSlidesKeepingTheHistoryBehind) {
    Chart c;
    ASSERT_EQ(c.chart.ApplyChartSettings(0, "0", "10", 10), TrendChart::ApplyResult::Applied);
    double t = 100;
    for (int i = 0; i < 250; ++i, t += 0.04) c.chart.UpdateTrend(t, Wave(t), 10);
    EXPECT_EQ(c.chart.BottomMin(), 100);  // filling: the axis stands still
    EXPECT_EQ(c.chart.BottomMax(), 110);
    t += 0.5;  // surely past the end now
    for (int i = 0; i < 100; ++i, t += 0.04) c.chart.UpdateTrend(t, Wave(t), 10);
    EXPECT_NEAR(c.chart.BottomMax() - c.chart.BottomMin(), 10, 1e-9);
    EXPECT_EQ(c.chart.Store().Size(), 350u);  // every point stays
    // A longer window fills again from the same start.
    c.chart.UpdateTrend(t, Wave(t), 100);
    EXPECT_EQ(c.chart.BottomMin(), 100);
    EXPECT_EQ(c.chart.BottomMax(), 200);
}

// Points that share their time (a clock that did not move) are drawn like any others.
TEST(TrendChart, PointsAtTheSameTime) {
    Chart c;
    c.chart.ApplyChartSettings(0, "0", "100", 10);
    for (float v : {10.0f, 90.0f, 50.0f}) c.chart.AddPoints(5, {v, v, v, v});
    const QImage image = c.Draw(false);
    EXPECT_EQ(image, c.Draw(true));
}

TEST(TrendChart, KeepsADayDroppingWholeChunks) {
    Chart c;
    for (int i = 0; i <= 100000; ++i) c.chart.AddPoints(i, {1, 2, 3, 4});
    const double oldest = c.chart.Store().X(0);
    EXPECT_GT(oldest, 100000 - TrendChart::kHistorySeconds - 4096);
    EXPECT_LE(oldest, 100000 - TrendChart::kHistorySeconds);
    EXPECT_EQ(static_cast<int>(oldest) % 4096, 0);  // a chunk's first point
}

TEST(TrendChart, ApplyChartSettings) {
    Chart c;
    c.chart.AddPoints(1, {1, 2, 3, 4});
    EXPECT_EQ(c.chart.ApplyChartSettings(5, "abc", "10", 10),
              TrendChart::ApplyResult::MinNotANumber);
    EXPECT_EQ(c.chart.ApplyChartSettings(5, "0", "1.5", 10),
              TrendChart::ApplyResult::MaxNotANumber);
    EXPECT_EQ(c.chart.LeftMax(), 1);  // nothing changed
    EXPECT_EQ(c.chart.ApplyChartSettings(5, "20", "-5,5", 10), TrendChart::ApplyResult::Applied);
    EXPECT_EQ(c.chart.LeftMin(), -5.5);  // swapped
    EXPECT_EQ(c.chart.LeftMax(), 20);
    EXPECT_EQ(c.chart.Store().Size(), 1u);  // the history stays
    EXPECT_EQ(c.chart.BottomMin(), 5);
    EXPECT_EQ(c.chart.BottomMax(), 15);
    c.chart.UpdateTrend(7, Wave(7), 10);  // the restart starts the window at the first point
    EXPECT_EQ(c.chart.BottomMin(), 7);
    EXPECT_EQ(c.chart.ApplyChartSettings(5, "3", "3", 10), TrendChart::ApplyResult::Applied);
    EXPECT_LT(c.chart.LeftMin(), c.chart.LeftMax());  // widened
}

// The pixels of a colour in a column of the plot.
int CountColour(const QImage& image, const QRect& plot, int x, QRgb rgb) {
    int count = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) count += image.pixel(x, y) == rgb;
    return count;
}

// A line wholly outside the vertical range is marked in the legend, above or below; one
// that crosses the range is not.
TEST(TrendChart, TheLegendMarksALineOutsideTheRange) {
    Chart c;
    for (int line = 0; line < 4; ++line) c.chart.SetSeriesTitle(line, QStringLiteral("L"));
    c.chart.ApplyChartSettings(0, "-1", "10", 60);
    for (double t = 0; t < 5; t += 0.04) {
        c.chart.UpdateTrend(t, MeasurementSet{5, -3, 17, static_cast<float>(t * 4), 0, 0, {}}, 60);
    }
    const TrendRenderer& renderer = c.chart.Renderer();
    EXPECT_EQ(renderer.LegendText(0), QStringLiteral("L"));
    EXPECT_EQ(renderer.LegendText(1), QStringLiteral("L ▼"));
    EXPECT_EQ(renderer.LegendText(2), QStringLiteral("L ▲"));
    EXPECT_EQ(renderer.LegendText(3), QStringLiteral("L"));  // crosses the top
}

// The cursor's box covers none of the other boxes over the plot, stacked at its top left,
// wherever the pointer is.
TEST(TrendChart, TheCursorBoxCoversNoOtherBox) {
    Chart c;
    // Room beside the boxes, whatever the system's font; told at once to a widget not shown.
    c.chart.resize(800, 600);
    QResizeEvent resized(c.chart.size(), QSize(385, 402));
    QApplication::sendEvent(&c.chart, &resized);
    ASSERT_GT(c.chart.PlotRect().width(), 600);
    c.chart.ApplyChartSettings(0, "-10", "30", 60);
    for (double t = 0; t < 60; t += 0.04) c.chart.UpdateTrend(t, Wave(t), 60);
    const QRect plot = c.chart.PlotRect();
    const std::vector<QRect> boxes{QRect(plot.left() + 4, plot.top() + 4, 200, 150),
                                   QRect(plot.left() + 4, plot.top() + 158, 180, 90)};
    QImage image(c.chart.size(), QImage::Format_RGB32);
    for (int x = plot.left() + 2; x < plot.right(); x += 37) {
        QPainter painter(&image);
        const QRect cursor = c.chart.Renderer().DrawCursor(painter, x, boxes);
        ASSERT_FALSE(cursor.isEmpty());
        for (const QRect& box : boxes) EXPECT_FALSE(cursor.intersects(box)) << x;
        EXPECT_TRUE(plot.contains(cursor)) << x;
    }
}

// No line crosses a gap in time (a disconnection) or the restart of the window: before it
// the line is at the top, after it at the bottom.
TEST(TrendChart, NoLineAcrossAGapOrARestart) {
    Chart c;
    c.chart.ApplyChartSettings(0, "0", "100", 60);
    const MeasurementSet top{90, 80, 70, 60, 0, 0, {}};
    const MeasurementSet bottom{10, 15, 20, 25, 0, 0, {}};
    for (double t = 0; t < 20; t += 0.04) c.chart.UpdateTrend(t, top, 60);
    for (double t = 40; t < 50; t += 0.04) c.chart.UpdateTrend(t, bottom, 60);
    const QImage gap = c.Draw(false);
    EXPECT_EQ(gap, c.Draw(true));
    const QRect plot = c.chart.PlotRect();
    const int middle = plot.left() + plot.width() / 2;  // 30 s: inside the gap
    EXPECT_EQ(CountColour(gap, plot, middle, qRgb(255, 0, 0)), 0);

    // Restarted at 50 s: the line begins at the left edge with the first new point.
    c.chart.ApplyChartSettings(50, "0", "100", 60);
    for (double t = 50.04; t < 55; t += 0.04) c.chart.UpdateTrend(t, top, 60);
    const QImage restarted = c.Draw(false);
    EXPECT_EQ(restarted, c.Draw(true));
    EXPECT_EQ(CountColour(restarted, plot, plot.left(), qRgb(255, 0, 0)), 1);
}

// An alarm's time is shaded under the lines (to the right edge while it lasts), its limit
// is a line in its channel's colour, and each event's flag gives its text; flags and spans
// leave with the history and the one still open is closed by its own end.
TEST(TrendChart, AlarmsAndEventsOverThePlot) {
    Chart c;
    c.chart.ApplyChartSettings(0, "0", "100", 60);
    for (double t = 0; t < 60; t += 0.04) c.chart.UpdateTrend(t, {50, 50, 50, 50, 0, 0, {}}, 60);
    TrendMarks& marks = c.chart.Marks();
    marks.SetLimits({{0, 75, QStringLiteral("hot")}});
    marks.AddEvent(10, EventKind::AlarmOn, "hot", QStringLiteral("on"));
    marks.AddEvent(20, EventKind::AlarmOff, "hot", QStringLiteral("off"));
    marks.AddEvent(30, EventKind::AlarmOn, "cold", QStringLiteral("cold on"));
    const QImage image = c.Draw(false);
    const TrendRenderer& r = c.chart.Renderer();
    const int y = r.MapY(25);
    const QRgb shade = qRgb(255, 214, 214);
    EXPECT_EQ(image.pixel(r.MapX(15), y), shade);
    EXPECT_EQ(image.pixel(r.MapX(25), y), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(r.MapX(59), y), shade);
    int limit = 0;
    for (int x = r.PlotRect().left(); x < r.PlotRect().right(); ++x) {
        limit += image.pixel(x, r.MapY(75)) == qRgb(255, 0, 0);
    }
    EXPECT_GT(limit, r.PlotRect().width() / 3);  // dashed
    EXPECT_EQ(marks.FlagNear(r, r.MapX(20) + 2), QStringLiteral("off"));
    EXPECT_EQ(marks.FlagNear(r, r.MapX(25)), std::nullopt);

    marks.DropBefore(25);
    ASSERT_EQ(marks.Flags().size(), 1u);
    marks.AddEvent(40, EventKind::AlarmOff, "cold", QStringLiteral("cold off"));
    ASSERT_EQ(marks.Spans().size(), 1u);
    EXPECT_EQ(marks.Spans()[0].from, 30);
    EXPECT_EQ(marks.Spans()[0].to, 40);
}

}  // namespace
}  // namespace quorvel
