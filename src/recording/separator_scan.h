#pragma once

// Finds the column and line ends of a recording's bytes (";" and LF) 64 bytes at a time:
// SSE2 compares and move masks on x86-64 (every such processor has them), a plain loop
// elsewhere. A line of the recorder's is about 50 bytes with eight such ends, so one mask
// serves a line and the ends come out of it one bit at a time.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUORVEL_SEPARATOR_SSE2 1
#endif

namespace quorvel {

class SeparatorScan {
  public:
    static constexpr int kWindow = 64;

    SeparatorScan(const char* begin, const char* end) : end_(end) { From(begin); }

    // The next ";" or LF from where the scan stands, or the end when there is none; the
    // scan then stands after it.
    const char* Next() {
        while (mask_ == 0) {
            if (end_ - window_ <= kWindow) return end_;
            window_ += kWindow;
            mask_ = MaskAt(window_);
        }
        const char* const at = window_ + Lowest(mask_);
        mask_ &= mask_ - 1;
        return at;
    }

    // Goes on from `p` (at most the end), after a line read some other way.
    void From(const char* p) {
        window_ = p;
        mask_ = p < end_ ? MaskAt(p) : 0;
    }

  private:
    static int Lowest(uint64_t mask) {
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctzll(mask);
#else
        int bit = 0;
        while ((mask & 1) == 0) mask >>= 1, ++bit;
        return bit;
#endif
    }

    // Bit k: the byte at p + k is ";" or LF. No byte at or after the end is read.
    uint64_t MaskAt(const char* p) const {
        if (end_ - p < kWindow) {
            char tail[kWindow] = {};
            std::memcpy(tail, p, static_cast<size_t>(end_ - p));
            const uint64_t bytes = static_cast<uint64_t>(end_ - p);
            return FullMask(tail) & ((uint64_t{1} << bytes) - 1);
        }
        return FullMask(p);
    }

    static uint64_t FullMask(const char* p) {
#ifdef QUORVEL_SEPARATOR_SSE2
        const __m128i semicolon = _mm_set1_epi8(';');
        const __m128i lineFeed = _mm_set1_epi8('\n');
        uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
            const __m128i hits =
                _mm_or_si128(_mm_cmpeq_epi8(v, semicolon), _mm_cmpeq_epi8(v, lineFeed));
            mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits)))
                    << (16 * part);
        }
        return mask;
#else
        uint64_t mask = 0;
        for (int k = 0; k < kWindow; ++k) {
            mask |= static_cast<uint64_t>(p[k] == ';' || p[k] == '\n') << k;
        }
        return mask;
#endif
    }

    const char* window_ = nullptr;  // the 64 bytes the mask stands for start here
    const char* const end_;
    uint64_t mask_ = 0;  // the ends in the window not yet handed out
};

}  // namespace quorvel
