/*
 * Checks TrendStore, which keeps four float lines per x value in fixed chunks. The first test
 * mirrors every append and chunk drop in plain deques, and every 97th step compares MinMax, X,
 * LowerBound and Nearest with linear scans. The second test fills a day of points while trimming,
 * then bounds the memory used per value.
 */
#include "trend/trend_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>

namespace quorvel {
namespace {

// The store against a plain deque, through appends, drops of old chunks, range queries and
// the nearest point.
TEST(TrendStore, MatchesAPlainDeque) {
    // This must equal the store's chunk size, since the mirror below drops points in runs of this
    // length.
    constexpr size_t kChunk = 4096;
    std::mt19937 random(5);
    TrendStore store;
    std::deque<std::array<float, 4>> values;
    std::deque<double> xs;
    double x = 0;
    for (int step = 0; step < 30000; ++step) {
        const int action = static_cast<int>(random() % 10);
        if (action < 7 || values.empty()) {
            std::array<float, 4> v;
            for (float& f : v) f = static_cast<float>(random() % 2001) / 10.0f - 100.0f;
            // One append in fifty puts a NaN in one line, which MinMax must pass over.
            if (random() % 50 == 0) v[random() % 4] = std::numeric_limits<float>::quiet_NaN();
            // x rises strictly in steps of 0.04, so LowerBound(xs[a]) must be exactly a.
            x += 0.04;
            store.Append(x, v);
            values.push_back(v);
            xs.push_back(x);
        } else if (random() % 100 == 0) {
            // Whole chunks of 4096 go, the oldest first, only when all their points are
            // before the time, and never the newest chunk.
            const double before = xs[random() % xs.size()] + 0.02;
            store.DropChunksBefore(before);
            // For example, with 5000 points and before = xs[4095] + 0.02, the first chunk is
            // wholly before the time and goes, leaving 904 points at indices from 0.
            while (xs.size() > kChunk && xs[kChunk - 1] < before) {
                values.erase(values.begin(), values.begin() + kChunk);
                xs.erase(xs.begin(), xs.begin() + kChunk);
            }
        }
        ASSERT_EQ(store.Size(), values.size());
        if (step % 97 != 0 || values.empty()) continue;
        const size_t a = random() % values.size();
        // b can equal a, so empty ranges are asked too, where found must be false.
        const size_t b = a + random() % (values.size() - a + 1);
        const int line = static_cast<int>(random() % 4);
        float low = 0, high = 0;
        const bool found = store.MinMax(line, a, b, low, high);
        float expectLow = std::numeric_limits<float>::infinity();
        float expectHigh = -expectLow;
        for (size_t i = a; i < b; ++i) {
            const float v = values[i][line];
            if (std::isfinite(v)) {
                expectLow = std::min(expectLow, v);
                expectHigh = std::max(expectHigh, v);
            }
        }
        // The limits start at +infinity and -infinity, so low <= high holds only if some finite
        // value was seen.
        ASSERT_EQ(found, expectLow <= expectHigh);
        if (found) {
            ASSERT_EQ(low, expectLow);
            ASSERT_EQ(high, expectHigh);
        }
        ASSERT_EQ(store.X(a), xs[a]);
        ASSERT_EQ(store.LowerBound(xs[a]), a);
        // at runs from 1 before the first x to 1 after the last, so Nearest is also tried outside
        // the stored range; the scan keeps the lower index on a tie.
        const double at = xs.front() - 1 + (xs.back() - xs.front() + 2) * (random() % 1000) / 999.0;
        size_t nearest = 0;
        for (size_t i = 1; i < xs.size(); ++i) {
            if (std::abs(xs[i] - at) < std::abs(xs[nearest] - at)) nearest = i;
        }
        ASSERT_EQ(store.Nearest(at), nearest) << at;
    }
    EXPECT_GT(store.X(0), 100.0);  // chunks were dropped
}

// A day at the display rate, and then more, keeping a day.
TEST(TrendStore, ADayOfPointsTakesUnderEightBytesAPoint) {
    TrendStore store;
    // This is 25 points a second for 86,400 seconds.
    const size_t day = 2160000;
    for (size_t i = 0; i < day + 10000; ++i) {
        const double x = static_cast<double>(i);
        store.Append(x, {1, 2, 3, 4});
        store.DropChunksBefore(x - day);
    }
    EXPECT_GE(store.Size(), day);
    // Only whole chunks older than a day are dropped, so one partial chunk can keep up to 4095
    // extra points.
    EXPECT_LT(store.Size(), day + 4096);
    // Bytes per stored float, four floats to a point.
    const double perPoint = static_cast<double>(store.BytesUsed()) / (store.Size() * 4);
    EXPECT_LT(perPoint, 8.0);
    store.Clear();
    EXPECT_EQ(store.BytesUsed(), 0u);
}

}  // namespace
}  // namespace quorvel
