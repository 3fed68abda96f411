// Reading a day's recording from the page cache: its figures (what `quorvel-cli stats`
// prints) against `wc -l` on the same file, and the viewer's store filled with its points
// against the figures, each on every core and on one, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/day_recording.h"
#include "recording/recording_reader.h"
#include "trend/trend_store_sink.h"

namespace quorvel {
namespace {

// `wc -l FILE` as the shell runs it: the floor of reading the file's bytes.
double WcSeconds(const std::string& path) {
    const std::string command = "wc -l '" + path + "' > /dev/null";
    return SecondsOf([&] { benchmark::DoNotOptimize(std::system(command.c_str())); });
}

// The file's megabytes over the median of `runs`.
double MegabytesPerSecond(const std::string& path, const std::vector<double>& runs) {
    return static_cast<double>(std::filesystem::file_size(path)) / 1e6 / Median(runs);
}

ReadOptions DayOptions(int threads) {
    ReadOptions options;
    options.regional = RegionalSettings::Polish();
    options.threads = threads;
    return options;
}

// The day's figures; threads 0 is every core.
void BM_RecordingFigures(benchmark::State& state) {
    const std::string path = DayRecording();
    const ReadOptions options = DayOptions(static_cast<int>(state.range(0)));
    std::vector<double> runs, wc;
    for (auto _ : state) {
        wc.push_back(WcSeconds(path));
        FiguresOnlySink figures;
        ReadResult result;
        runs.push_back(SecondsOf([&] { result = ReadRecording({path}, figures, options); }));
        if (result.summary.records != 8640000) {
            state.SkipWithError("the day was not read whole");
            return;
        }
    }
    state.counters["MB_per_s"] = MegabytesPerSecond(path, runs);
    state.counters["x_wc_l"] = Median(runs) / Median(wc);
}
BENCHMARK(BM_RecordingFigures)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The day into the chart's store on `threads` threads, the store's aggregates included.
double FillSeconds(const std::string& path, int threads, size_t& bytesUsed) {
    TrendStore store;
    std::vector<size_t> breaks;
    TrendStoreSink sink(store, breaks);
    ReadResult result;
    const double seconds =
        SecondsOf([&] { result = ReadRecording({path}, sink, DayOptions(threads)); });
    if (result.status != ReadResult::Status::Read || store.Size() != 8640000) return -1;
    bytesUsed = store.BytesUsed();
    return seconds;  // the store's memory given back is not reading
}

// The viewer's store filled on every core, and on one thread, in turn with the figures.
void BM_ReadRecording(benchmark::State& state) {
    const std::string path = DayRecording();
    std::vector<double> figures, every, one;
    size_t bytesUsed = 0;
    for (auto _ : state) {
        figures.push_back(DayFiguresSeconds());
        every.push_back(FillSeconds(path, 0, bytesUsed));
        one.push_back(FillSeconds(path, 1, bytesUsed));
        if (every.back() < 0 || one.back() < 0) {
            state.SkipWithError("the day was not read whole");
            return;
        }
    }
    const double median = Median(every);
    state.counters["MB_per_s"] = MegabytesPerSecond(path, every);
    state.counters["x_figures"] = median / Median(figures);
    state.counters["one_thread_x_figures"] = Median(one) / Median(figures);
    state.counters["gain_of_all_cores"] = Median(one) / median;
    state.counters["bytes_per_point"] = static_cast<double>(bytesUsed) / (8640000 * 4.0);
}
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
}  // namespace quorvel
