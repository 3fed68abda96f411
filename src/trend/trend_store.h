#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "recording/column_stats.h"
#include "trend/chunk_memory.h"

namespace quorvel {

// The points of the trend chart's four lines. They always have the same length and the same
// time stamps (every measurement adds one point to each, at the time it was read), so one
// time column serves all four; values are floats, as the module sends them. Points are kept
// in chunks of 4096: appending at the end is O(1), the oldest points go a whole chunk at a
// time, and a point of the four lines costs about 26.5 bytes with its aggregates: a day at
// the module's top rate of 100 Hz (8.64 million points) about 230 MB, at the default 50 Hz
// half that.
//
// Each chunk also keeps the minimum and maximum of every 16 points, of every 256 and of the
// whole chunk, so the extremes of any run of points are found in at most about 90 steps
// and one a chunk: the chart draws a pixel column of any number of points in constant time.
// Beside the extremes of every 256 points and of the chunk it keeps their moments (count,
// mean, squared distances), so the figures of any span cost at most about 500 points read
// and one step a chunk.
class TrendStore {
  public:
    static constexpr int kLines = 4;

    TrendStore() = default;
    // The points are not shared between stores: moved, never copied.
    TrendStore(const TrendStore&) = delete;
    TrendStore& operator=(const TrendStore&) = delete;
    TrendStore(TrendStore&&) = default;
    TrendStore& operator=(TrendStore&&) = default;

    void Append(double x, const std::array<float, kLines>& values);
    // Appends a point of a recording being read without its aggregates, which Aggregate
    // then makes for every point on `threads` threads at once. Nothing may be asked of the
    // store in between.
    void Load(double x, const std::array<float, kLines>& values);
    void Load(const double* x, const std::array<float, kLines>* values, size_t count);
    void Aggregate(int threads);
    // Drops the oldest chunks whose points are all before x; the newest chunk stays.
    void DropChunksBefore(double x);
    void Clear();
    // Moves the times of points [begin, end) by `seconds`: a recording's later date showed
    // its dates to be in the other order.
    void ShiftX(size_t begin, size_t end, double seconds);

    size_t Size() const { return size_; }
    double X(size_t i) const { return ChunkOf(i).x[i % kChunk]; }
    float Y(int line, size_t i) const { return ChunkOf(i).y[line][i % kChunk]; }
    // The first point whose time is not before x (Size() when there is none).
    size_t LowerBound(double x) const;
    // The same from point `from` on, searched forward in steps that double: the cost grows
    // with the log of the distance, and the points read lie close together.
    size_t LowerBoundFrom(double x, size_t from) const;
    // The point nearest in time to x, the earlier of two equally near; Size() when empty.
    size_t Nearest(double x) const;
    // Minimum and maximum of the finite values of points [begin, end); false when none.
    bool MinMax(int line, size_t begin, size_t end, float& low, float& high) const;
    // The figures of the finite values of points [begin, end) of a line: their number, mean
    // and spread, and the first point with the lowest and with the highest value.
    struct LineStats : Moments {
        float min = 0;
        float max = 0;
        size_t minAt = 0;
        size_t maxAt = 0;
    };
    LineStats Stats(int line, size_t begin, size_t end) const;
    // Asks the processor to bring the memory that MinMax from point i on reads first, so
    // that a drawing reads ahead while it works on the columns before.
    void Prefetch(int line, size_t i) const;
    void PrefetchTime(size_t i) const;
    // Memory held for the points, aggregates included.
    size_t BytesUsed() const;

  private:
    static constexpr size_t kChunk = 4096;
    static constexpr size_t kFine = 16;
    static constexpr size_t kCoarse = 256;

    struct Extent {
        float low;
        float high;
    };
    struct Chunk {
        double x[kChunk];
        float y[kLines][kChunk];
        // Lows beside highs: one memory read brings both.
        Extent fine[kLines][kChunk / kFine];
        Extent coarse[kLines][kChunk / kCoarse];
        Extent whole[kLines];
        Moments coarseMoments[kLines][kChunk / kCoarse];
        Moments wholeMoments[kLines];
    };
    Chunk& SlotFor(size_t& slot);
    // The aggregates of the runs that end with point `slot` of the chunk.
    static void AggregateRunsEndingAt(Chunk& chunk, size_t slot);
    // The first point of the run [first, first + size) (one point, a run of 256 or a chunk)
    // whose value is `value`, the run's lowest (low) or highest.
    size_t FirstOf(int line, size_t first, size_t size, float value, bool low) const;

    const Chunk& ChunkOf(size_t i) const { return *chunks_[i / kChunk]; }

    // A chunk in its slab (chunk_memory.h); the slab goes with the last chunk in it.
    struct ChunkPlace {
        Chunk* chunk;
        std::shared_ptr<void> slab;
        Chunk& operator*() const { return *chunk; }
        Chunk* operator->() const { return chunk; }
    };
    static constexpr size_t kChunksInSlab = kChunkSlabBytes / sizeof(Chunk);

    std::deque<ChunkPlace> chunks_;
    std::shared_ptr<void> slab_;  // where the next chunks go
    size_t slabChunks_ = 0;       // chunks in it so far
    size_t size_ = 0;
};

}  // namespace quorvel
