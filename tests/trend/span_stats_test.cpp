#include "trend/span_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace quorvel {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The figures of a line's points [begin, end), point by point.
struct Expected {
    uint64_t count = 0;
    float min = 0, max = 0;
    size_t minAt = 0, maxAt = 0;
    double mean = 0, std = 0;
};

Expected BruteForce(const std::vector<float>& y, size_t begin, size_t end) {
    Expected e;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        if (!std::isfinite(y[i])) continue;
        if (e.count == 0 || y[i] < e.min) e.min = y[i], e.minAt = i;
        if (e.count == 0 || y[i] > e.max) e.max = y[i], e.maxAt = i;
        sum += y[i];
        ++e.count;
    }
    if (e.count == 0) return e;
    e.mean = sum / static_cast<double>(e.count);
    double squares = 0;
    for (size_t i = begin; i < end; ++i) {
        if (std::isfinite(y[i])) squares += (y[i] - e.mean) * (y[i] - e.mean);
    }
    e.std = e.count > 1 ? std::sqrt(squares / static_cast<double>(e.count - 1)) : 0;
    return e;
}

// A store of random points: values around a large offset (so that a naive sum of squares
// would lose the spread), plateaus that repeat an extreme, and values that are not numbers.
struct RandomStore {
    TrendStore store;
    std::array<std::vector<float>, 4> y;
    double x0 = 1.8e9;  // local seconds of 2027

    explicit RandomStore(size_t points, unsigned seed) {
        std::mt19937 random(seed);
        std::normal_distribution<float> noise(0, 1);
        for (size_t i = 0; i < points; ++i) {
            std::array<float, 4> v{};
            v[0] = 1000 + noise(random);
            v[1] = static_cast<float>(std::round(noise(random) * 2));  // many equal extremes
            v[2] = random() % 97 == 0 ? (random() % 2 ? kNaN : -kInf) : 5e4f + noise(random);
            v[3] = i % 5000 < 3000 ? kNaN : noise(random);  // a column switched off at times
            for (int line = 0; line < 4; ++line) y[line].push_back(v[line]);
            store.Append(x0 + static_cast<double>(i) * 0.01, v);
        }
    }
    double X(size_t i) const { return x0 + static_cast<double>(i) * 0.01; }
};

void ExpectSameFigures(const RandomStore& s, size_t begin, size_t end) {
    for (int line = 0; line < 4; ++line) {
        SCOPED_TRACE(testing::Message() << "line " << line << " [" << begin << ", " << end << ")");
        const TrendStore::LineStats got = s.store.Stats(line, begin, end);
        const Expected want = BruteForce(s.y[line], begin, end);
        ASSERT_EQ(got.count, want.count);
        if (want.count == 0) continue;
        EXPECT_EQ(got.min, want.min);
        EXPECT_EQ(got.max, want.max);
        EXPECT_EQ(got.minAt, want.minAt);
        EXPECT_EQ(got.maxAt, want.maxAt);
        EXPECT_NEAR(got.mean, want.mean, 1e-12 * std::max(1.0, std::abs(want.mean)));
        EXPECT_NEAR(got.StandardDeviation(), want.std, 1e-9 * std::max(1.0, want.std));
    }
}

// Spans cut anywhere: inside a run of 16, of 256, across chunks, a whole chunk, the chunk
// still filling at the end, one point and none.
TEST(SpanStats, EqualThePointByPointFigures) {
    const RandomStore s(5 * 4096 + 1234, 7);
    const size_t n = s.store.Size();
    const std::vector<std::pair<size_t, size_t>> spans = {
        {0, n},        {0, 0},
        {17, 18},      {3, 15},
        {5, 300},      {256, 512},
        {255, 513},    {4096, 8192},
        {4095, 8193},  {100, 4096 * 3 + 7},
        {4096 * 5, n}, {4096 * 5 + 1, n - 1},
        {n - 1, n},    {1000, 1000},
    };
    for (const auto& [begin, end] : spans) ExpectSameFigures(s, begin, end);
    std::mt19937 random(11);
    for (int k = 0; k < 300; ++k) {
        size_t a = random() % (n + 1), b = random() % (n + 1);
        if (a > b) std::swap(a, b);
        ExpectSameFigures(s, a, b);
    }
}

TEST(SpanStats, ASpanOfTimeTakesThePointsInsideItsEnds) {
    const RandomStore s(3 * 4096, 3);
    // From a point's own time to another's: both ends belong to the span.
    SpanStats span = StatsOfSpan(s.store, s.X(100), s.X(5000));
    EXPECT_EQ(span.begin, 100u);
    EXPECT_EQ(span.end, 5001u);
    EXPECT_EQ(span.Points(), 4901u);
    EXPECT_EQ(span.lines[0].count, BruteForce(s.y[0], 100, 5001).count);
    // Between points, before all and after all.
    span = StatsOfSpan(s.store, s.X(100) + 0.005, s.X(200) - 0.005);
    EXPECT_EQ(span.begin, 101u);
    EXPECT_EQ(span.end, 200u);
    span = StatsOfSpan(s.store, 0, 1);
    EXPECT_EQ(span.Points(), 0u);
    EXPECT_EQ(span.lines[0].count, 0u);
    span = StatsOfSpan(s.store, 0, 3e9);
    EXPECT_EQ(span.Points(), s.store.Size());
}

// The live history drops its oldest chunks; the figures of what is left stay exact.
TEST(SpanStats, StayExactAfterTheOldestChunksAreDropped) {
    RandomStore s(4 * 4096 + 10, 5);
    s.store.DropChunksBefore(s.X(2 * 4096 + 1));
    for (auto& y : s.y) y.erase(y.begin(), y.begin() + 2 * 4096);
    ExpectSameFigures(s, 0, s.store.Size());
    ExpectSameFigures(s, 77, 4096 + 300);
}

}  // namespace
}  // namespace quorvel
