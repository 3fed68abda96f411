// Receive path throughput: bytes from the port through the receiver and the interpreter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "bench/null_sinks.h"
#include "link/frame_builder.h"
#include "link/frame_interpreter.h"
#include "link/frame_receiver.h"

namespace quorvel {
namespace {

constexpr double kLineBytesPerSecond = 11520.0;  // 115200 baud, 10 bits a byte

struct Stream {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> deliveries;  // sizes, 1..8192
};

// 4 MiB of measurement frames, 1% of them with a corrupted byte.
const Stream& FourMiBStream() {
    // Built once on first call and shared by both benchmarks; the fixed seed gives the same bytes
    // and the same cuts on every run, so the two figures compare like with like.
    static const Stream stream = [] {
        Stream s;
        std::mt19937 random(42);
        // Whole frames are appended until the size reaches 4 << 20 = 4,194,304 bytes, so the
        // stream ends slightly past that.
        while (s.bytes.size() < 4u << 20) {
            auto frame = MakeMeasurementFrame(float(random() % 10000) / 100, 2, 3, 4, 0, 1);
            // One draw in 100 flips bit 4 of a single byte at offset 4 to 21 of that frame.
            if (random() % 100 == 0) frame[4 + random() % 18] ^= 0x10;
            s.bytes.insert(s.bytes.end(), frame.begin(), frame.end());
        }
        for (size_t i = 0; i < s.bytes.size();) {
            // The draw is 1..8192, clipped to what is left, so the deliveries sum exactly to the
            // stream's size: with 100 bytes left, a draw of 500 gives 100.
            const auto n =
                static_cast<uint32_t>(std::min<size_t>(1 + random() % 8192, s.bytes.size() - i));
            s.deliveries.push_back(n);
            i += n;
        }
        return s;
    }();
    return stream;
}

void SetThroughput(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // With kIsRate the total is divided by elapsed seconds, giving bytes per second over 11,520: 2
    // means the path keeps up with two such lines.
    state.counters["x_line_rate"] =
        benchmark::Counter(static_cast<double>(state.iterations() * bytes) / kLineBytesPerSecond,
                           benchmark::Counter::kIsRate);
}

void BM_ReceiveStream(benchmark::State& state) {
    const Stream& stream = FourMiBStream();
    LinkState link;
    link.Connected = true;
    MeasurementSet measurements;
    NoFields fields;
    NoRecorder recorder;
    FrameInterpreter interpreter(measurements, fields, recorder, RegionalSettings::Polish());
    FrameReceiver receiver(link, interpreter);
    // Receiver and interpreter are not reset between passes, so each pass starts in the state the
    // last one left.
    for (auto _ : state) {
        const uint8_t* p = stream.bytes.data();
        for (uint32_t n : stream.deliveries) {
            receiver.scComAfterReceive(nullptr, p, n, {});
            p += n;
        }
    }
    benchmark::DoNotOptimize(link.Stats.RxFrames);
    SetThroughput(state, stream.bytes.size());
}
BENCHMARK(BM_ReceiveStream)->Unit(benchmark::kMillisecond);

// Baseline for the figure above: the same deliveries merely summed byte by byte.
void BM_ReceiveStream_ByteSumBaseline(benchmark::State& state) {
    const Stream& stream = FourMiBStream();
    for (auto _ : state) {
        const uint8_t* p = stream.bytes.data();
        unsigned sum = 0;
        for (uint32_t n : stream.deliveries) {
            // The sum carries across deliveries, and DoNotOptimize after each one keeps the
            // summing from being folded away.
            sum = std::accumulate(p, p + n, sum);
            p += n;
            benchmark::DoNotOptimize(sum);
        }
    }
    SetThroughput(state, stream.bytes.size());
}
BENCHMARK(BM_ReceiveStream_ByteSumBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
