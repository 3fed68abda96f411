// Opening a day's recording: the file read from the page cache into the chart's store on
// every core, against a bare scan of the same bytes for line ends measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/day_recording.h"
#include "recording/mapped_file.h"
#include "recording/recording_reader.h"
#include "trend/trend_store_sink.h"

namespace quorvel {
namespace {

size_t CountLines(std::string_view bytes) {
    size_t lines = 0;
    for (const char *p = bytes.data(), *end = p + bytes.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
        ++lines;
    }
    return lines;
}

// The yardstick: one thread finding every line end of the mapped file, the median of 5.
double LineScanSeconds(const std::string& path) {
    static const double seconds = [&] {
        MappedFile file;
        file.Open(path);
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(CountLines(file.Bytes()));
            runs.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return seconds;
}

void BM_ReadRecording(benchmark::State& state) {
    const std::string path = DayRecording();
    const double scan = LineScanSeconds(path);
    ReadOptions options;
    options.regional = RegionalSettings::Polish();
    options.threads = static_cast<int>(state.range(0));
    std::vector<double> runs;
    size_t bytesUsed = 0, points = 0, bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TrendStore store;
        std::vector<size_t> breaks;
        TrendStoreSink sink(store, breaks);
        const ReadResult result = ReadRecording({path}, sink, options);
        runs.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result.status != ReadResult::Status::Read || store.Size() != 8640000) {
            state.SkipWithError("the day was not read whole");
            return;
        }
        bytesUsed = store.BytesUsed();
        points = store.Size();
        state.PauseTiming();  // the store's memory given back is not reading
        store.Clear();
        state.ResumeTiming();
    }
    bytes = std::filesystem::file_size(path);
    std::sort(runs.begin(), runs.end());
    const double median = runs[runs.size() / 2];
    state.counters["MB_per_s"] = static_cast<double>(bytes) / 1e6 / median;
    state.counters["x_line_scan"] = median / scan;
    state.counters["bytes_per_point"] = static_cast<double>(bytesUsed) / (points * 4.0);
}
BENCHMARK(BM_ReadRecording)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace quorvel
