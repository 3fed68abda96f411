/*
 * Stores the points in fixed-size chunks placed one after another in 2 MB slabs. Each chunk holds
 * its times, four float lines, the extents of each run of kFine and of kCoarse points and of the
 * whole chunk, and the moments of each coarse run and of the whole chunk. Append aggregates as
 * each point arrives; Load only stores points, and Aggregate then fills in their aggregates.
 * MinMax and Stats cover a range with the largest aggregated runs that fit and single points at
 * its edges. Stats then walks down the levels to find where each extreme first occurs.
 */
#include "trend/trend_store.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace quorvel {
namespace {

// The starting extremes: with no finite value, low stays above high, which MinMax reports as
// false.
constexpr float kNoLow = std::numeric_limits<float>::infinity();
constexpr float kNoHigh = -std::numeric_limits<float>::infinity();

void Take(float v, float& low, float& high) {
    // NaN and infinities are never taken as extremes.
    if (!std::isfinite(v)) return;
    if (v < low) low = v;
    if (v > high) high = v;
}

// The extremes of `count` values, as one extent. Four at a time where the processor can
// (x86-64): what is not finite stands in as the extreme it cannot be.
template <typename Extent>
Extent Extremes(const float* values, size_t count) {
    Extent e{kNoLow, kNoHigh};
    size_t k = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 noLow = _mm_set1_ps(kNoLow);
    const __m128 noHigh = _mm_set1_ps(kNoHigh);
    // Clears the sign bit, so |v| < +inf is true only for finite values.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 low = noLow, high = noHigh;
    for (; k + 4 <= count; k += 4) {
        const __m128 v = _mm_loadu_ps(values + k);
        const __m128 finite = _mm_cmplt_ps(_mm_and_ps(v, magnitude), noLow);  // NaN: false
        // Lanes that are not finite become +inf for the minimum and -inf for the maximum, so they
        // can never win.
        low = _mm_min_ps(_mm_or_ps(_mm_and_ps(finite, v), _mm_andnot_ps(finite, noLow)), low);
        high = _mm_max_ps(_mm_or_ps(_mm_and_ps(finite, v), _mm_andnot_ps(finite, noHigh)), high);
    }
    float lows[4], highs[4];
    _mm_storeu_ps(lows, low);
    _mm_storeu_ps(highs, high);
    // A lane that saw nothing finite still holds an infinity, and Take drops it.
    for (int lane = 0; lane < 4; ++lane) {
        Take(lows[lane], e.low, e.high);
        Take(highs[lane], e.low, e.high);
    }
#endif
    for (; k < count; ++k) Take(values[k], e.low, e.high);
    return e;
}

// The extent of `count` extents.
template <typename Extent>
Extent Extremes(const Extent* extents, size_t count) {
    Extent e{kNoLow, kNoHigh};
    for (size_t k = 0; k < count; ++k) {
        // The extent of a run with no finite value holds infinities and is skipped.
        Take(extents[k].low, e.low, e.high);
        Take(extents[k].high, e.low, e.high);
    }
    return e;
}

void Fetch(const void* address) {
#ifdef _MSC_VER
    _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
    __builtin_prefetch(address);
#endif
}

}  // namespace

// A new chunk is needed only when size_ reaches a chunk boundary. Chunks are placed one after
// another in the current slab, and each entry keeps a share of its slab, so the slab is freed only
// when its last chunk is dropped.
TrendStore::Chunk& TrendStore::SlotFor(size_t& slot) {
    if (size_ / kChunk == chunks_.size()) {
        if (!slab_ || slabChunks_ == kChunksInSlab) {
            slab_ = AllocateChunkSlab();
            slabChunks_ = 0;
        }
        // Not zeroed again: every slot is written before it is read.
        Chunk* const chunk =
            new (static_cast<char*>(slab_.get()) + slabChunks_++ * sizeof(Chunk)) Chunk;
        chunks_.push_back({chunk, slab_});
    }
    slot = size_ % kChunk;
    return *chunks_.back();
}

// Does not aggregate: Aggregate must run before MinMax or Stats covers these points.
void TrendStore::Load(double x, const std::array<float, kLines>& values) {
    size_t slot = 0;
    Chunk& chunk = SlotFor(slot);
    chunk.x[slot] = x;
    for (int line = 0; line < kLines; ++line) chunk.y[line][slot] = values[line];
    ++size_;
}

void TrendStore::Load(const double* x, const std::array<float, kLines>* values, size_t count) {
    while (count > 0) {
        size_t slot = 0;
        Chunk& chunk = SlotFor(slot);
        // Copies only up to the end of the current chunk; the loop then starts the next one.
        const size_t n = std::min(count, kChunk - slot);
        std::copy(x, x + n, chunk.x + slot);
        for (int line = 0; line < kLines; ++line) {
            float* y = chunk.y[line] + slot;
            for (size_t k = 0; k < n; ++k) y[k] = values[k][line];
        }
        size_ += n;
        x += n;
        values += n;
        count -= n;
    }
}

void TrendStore::Append(double x, const std::array<float, kLines>& values) {
    Load(x, values);
    // Computes the aggregates of any run that this point completes.
    AggregateRunsEndingAt(*chunks_.back(), (size_ - 1) % kChunk);
}

void TrendStore::Aggregate(int threads) {
    // Each chunk's aggregates are its own: the chunks are shared out among the threads.
    const size_t workers = std::clamp<size_t>(static_cast<size_t>(std::max(threads, 1)), 1,
                                              std::max<size_t>(chunks_.size() / 8, 1));
    const auto work = [&](size_t worker) {
        for (size_t c = worker; c < chunks_.size(); c += workers) {
            // The last chunk may be partly full; a run that is not complete gets no aggregate.
            const size_t points = std::min(kChunk, size_ - c * kChunk);
            for (size_t slot = kFine - 1; slot < points; slot += kFine) {
                AggregateRunsEndingAt(*chunks_[c], slot);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (size_t worker = 1; worker < workers; ++worker) helpers.emplace_back(work, worker);
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

void TrendStore::AggregateRunsEndingAt(Chunk& chunk, size_t slot) {
    // Each run of 16 points, of 256 and the chunk gets its extremes when its last point
    // comes.
    const size_t next = slot + 1;
    // For example, slot 255 completes fine run 15 and coarse run 0. Fine extents come first,
    // because the coarse extent is built from them.
    if (next % kFine != 0) return;
    constexpr size_t kPerLevel = kCoarse / kFine;  // also chunk / coarse
    const size_t fine = slot / kFine;
    for (int line = 0; line < kLines; ++line) {
        chunk.fine[line][fine] = Extremes<Extent>(&chunk.y[line][next - kFine], kFine);
    }
    if (next % kCoarse != 0) return;
    const size_t coarse = slot / kCoarse;
    const std::array<Moments, kLines> moments =
        MomentsOfColumns<kLines>({&chunk.y[0][next - kCoarse], &chunk.y[1][next - kCoarse],
                                  &chunk.y[2][next - kCoarse], &chunk.y[3][next - kCoarse]},
                                 kCoarse);
    for (int line = 0; line < kLines; ++line) {
        chunk.coarse[line][coarse] = Extremes(&chunk.fine[line][coarse * kPerLevel], kPerLevel);
        chunk.coarseMoments[line][coarse] = moments[line];
        if (next != kChunk) continue;
        // The whole-chunk figures are made only when the chunk's last slot is filled.
        chunk.whole[line] = Extremes(chunk.coarse[line], kChunk / kCoarse);
        Moments whole;
        for (const Moments& m : chunk.coarseMoments[line]) whole.Merge(m);
        chunk.wholeMoments[line] = whole;
    }
}

void TrendStore::DropChunksBefore(double x) {
    // Drops only whole chunks at the front whose last time is before x, always keeping one chunk.
    // Every chunk ahead of the last is full, so each drop removes exactly kChunk points and shifts
    // every index down by kChunk.
    while (chunks_.size() > 1 && chunks_.front()->x[kChunk - 1] < x) {
        chunks_.pop_front();
        size_ -= kChunk;
    }
}

void TrendStore::Clear() {
    chunks_.clear();
    // The slab is let go too, so the next point starts a fresh slab.
    slab_.reset();
    slabChunks_ = 0;
    size_ = 0;
}

void TrendStore::ShiftX(size_t begin, size_t end, double seconds) {
    // Only times change; the aggregates cover values alone and stay valid.
    for (size_t i = begin; i < end && i < size_; ++i) chunks_[i / kChunk]->x[i % kChunk] += seconds;
}

size_t TrendStore::LowerBound(double x) const {
    return LowerBoundFrom(x, 0);
}

// Probes ahead from `from` with steps that double, then searches by halving, so the cost grows
// with the log of the distance from `from`. For example, with x between X(5) and X(6), the probes
// test 1, 4 and 9, and the halving search over [6, 9) returns 6.
size_t TrendStore::LowerBoundFrom(double x, size_t from) const {
    // [low, high) holds the answer once X(high) is not before x, or high is the end.
    size_t low = from;
    size_t step = 1;
    while (low < size_ && X(low) < x) {
        const size_t next = std::min(size_, low + step);
        if (next == size_ || X(next) >= x) break;
        low = next + 1;
        step *= 2;
    }
    if (low >= size_ || X(low) >= x) return std::min(low, size_);
    size_t high = std::min(size_, low + step);
    ++low;  // X(low - 1) < x
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (X(middle) < x) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

size_t TrendStore::Nearest(double x) const {
    const size_t after = LowerBound(x);
    if (after == 0) return 0;  // also Size() == 0
    if (after == size_) return size_ - 1;
    // A tie goes to the earlier point: with X = 1.0 and 2.0, x = 1.5 gives the first.
    return x - X(after - 1) <= X(after) - x ? after - 1 : after;
}

// Needs the aggregates of the range to be present. Returns false when the range holds no finite
// value.
bool TrendStore::MinMax(int line, size_t begin, size_t end, float& low, float& high) const {
    low = kNoLow;
    high = kNoHigh;
    const auto take = [&](const Extent& e) {
        Take(e.low, low, high);
        Take(e.high, low, high);
    };
    while (begin < end) {
        const Chunk& chunk = ChunkOf(begin);
        size_t slot = begin % kChunk;
        const size_t stop = std::min(kChunk, slot + (end - begin));
        begin += stop - slot;
        if (slot == 0 && stop == kChunk) {
            take(chunk.whole[line]);
            continue;
        }
        // Up the levels to the largest runs that fit, then down again.
        const float* y = chunk.y[line];
        // For example, slots 5..600 are covered by single points 5..15, fine runs up to 256,
        // coarse run 256..511, fine runs 512..591 and single points 592..600.
        for (; slot < stop && slot % kFine != 0; ++slot) Take(y[slot], low, high);
        for (; slot + kFine <= stop && slot % kCoarse != 0; slot += kFine) {
            take(chunk.fine[line][slot / kFine]);
        }
        for (; slot + kCoarse <= stop; slot += kCoarse) take(chunk.coarse[line][slot / kCoarse]);
        for (; slot + kFine <= stop; slot += kFine) take(chunk.fine[line][slot / kFine]);
        for (; slot < stop; ++slot) Take(y[slot], low, high);
    }
    return low <= high;
}

// Uses only coarse runs and whole chunks, because moments exist only at those levels; a partial
// chunk is covered by head points, coarse runs and tail points.
TrendStore::LineStats TrendStore::Stats(int line, size_t begin, size_t end) const {
    LineStats stats;
    float low = kNoLow, high = kNoHigh;
    // The runs that hold the extremes, searched for their first point at the end.
    size_t lowRun = 0, lowSize = 0, highRun = 0, highSize = 0;
    const auto takeExtent = [&](size_t first, size_t size, const Extent& e) {
        // A strict comparison, with runs visited in index order, keeps the earliest run that holds
        // an equal extreme.
        if (e.low < low) {
            low = e.low;
            lowRun = first;
            lowSize = size;
        }
        if (e.high > high) {
            high = e.high;
            highRun = first;
            highSize = size;
        }
    };
    const auto takeRun = [&](size_t first, size_t size, const Extent& e, const Moments& m) {
        takeExtent(first, size, e);
        stats.Merge(m);
    };
    const auto takePoints = [&](const float* y, size_t first, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            if (std::isfinite(y[k])) takeExtent(first + k, 1, Extent{y[k], y[k]});
        }
        stats.Merge(MomentsOf(y, count));
    };
    while (begin < end) {
        const Chunk& chunk = ChunkOf(begin);
        const size_t base = begin - begin % kChunk;
        size_t slot = begin % kChunk;
        const size_t stop = std::min(kChunk, slot + (end - begin));
        begin += stop - slot;
        if (slot == 0 && stop == kChunk) {
            takeRun(base, kChunk, chunk.whole[line], chunk.wholeMoments[line]);
            continue;
        }
        const float* y = chunk.y[line];
        // The points up to the next coarse boundary: slot 5 gives points 5..255.
        const size_t head = std::min(stop, (slot + kCoarse - 1) / kCoarse * kCoarse);
        takePoints(y + slot, base + slot, head - slot);
        for (slot = head; slot + kCoarse <= stop; slot += kCoarse) {
            takeRun(base + slot, kCoarse, chunk.coarse[line][slot / kCoarse],
                    chunk.coarseMoments[line][slot / kCoarse]);
        }
        takePoints(y + slot, base + slot, stop - slot);
    }
    // With no finite point, min, max and their positions keep their defaults.
    if (stats.count == 0) return stats;
    stats.min = low;
    stats.max = high;
    stats.minAt = FirstOf(line, lowRun, lowSize, low, true);
    stats.maxAt = FirstOf(line, highRun, highSize, high, false);
    return stats;
}

// Walks from the whole chunk to its coarse run, then to its fine run, then to the point: at each
// level, the first run whose extent equals the value.
size_t TrendStore::FirstOf(int line, size_t first, size_t size, float value, bool low) const {
    const Chunk& chunk = ChunkOf(first);
    const size_t base = first - first % kChunk;
    const auto holds = [&](const Extent& e) { return (low ? e.low : e.high) == value; };
    // Down the levels: the first run of each that holds the value.
    if (size == kChunk) {
        size_t coarse = 0;
        while (!holds(chunk.coarse[line][coarse])) ++coarse;
        first = base + coarse * kCoarse;
        size = kCoarse;
    }
    if (size == kCoarse) {
        // The search starts at the first fine run inside this coarse run.
        size_t fine = first % kChunk / kFine;
        while (!holds(chunk.fine[line][fine])) ++fine;
        first = base + fine * kFine;
        size = kFine;
    }
    const float* y = chunk.y[line];
    // `i` is a store index; the slot within the chunk is `i % kChunk`.
    for (size_t i = first; i < first + size; ++i) {
        if (y[i % kChunk] == value) return i;
    }
    return first;
}

void TrendStore::PrefetchTime(size_t i) const {
    // An index past the end is ignored.
    if (i < size_) Fetch(&ChunkOf(i).x[i % kChunk]);
}

void TrendStore::Prefetch(int line, size_t i) const {
    if (i >= size_) return;
    const Chunk& chunk = ChunkOf(i);
    const size_t slot = i % kChunk;
    Fetch(&chunk.y[line][slot]);
    Fetch(&chunk.fine[line][slot / kFine]);
    Fetch(&chunk.coarse[line][slot / kCoarse]);
}

size_t TrendStore::BytesUsed() const {
    // Counts only the chunks, not the unused rest of the last slab.
    return chunks_.size() * sizeof(Chunk);
}

}  // namespace quorvel
