// Recording path: one measurement frame through the interpreter and the CSV recorder into a
// real file, all seven columns on. The frames come faster than any module sends them, so the
// recorder waits for its writer when the queue is full: the figure is what the whole path
// takes to the file, not how fast a full queue refuses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench/bench_timing.h"
#include "bench/null_sinks.h"
#include "link/frame_builder.h"
#include "link/frame_interpreter.h"
#include "record/csv_recorder.h"
#include "record/record_file.h"

namespace quorvel {
namespace {

std::string BenchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

constexpr std::string_view kLine = "2014-05-30;08:05:59;12345;1,25;12,00;13,25;-10,75;\r\n";

// `count` lines of a record's length appended with one write each and nothing else.
double BareWriteSeconds(const std::string& path, size_t count) {
    std::filesystem::remove(path);
    OsRecordFile file;
    file.Open(path);
    const double seconds = SecondsOf([&] {
        for (size_t i = 0; i < count; ++i) file.Write(kLine.data(), kLine.size());
    });
    file.Close();
    std::filesystem::remove(path);
    return seconds;
}

void BM_RecordMeasurement(benchmark::State& state) {
    const std::string path = BenchFile("quorvel-bench-record.csv");
    std::filesystem::remove(path);
    CsvRecorder recorder(RegionalSettings::Polish(), std::make_unique<OsRecordFile>(),
                         RecordQueue{.waitWhenFull = true});
    recorder.file_name_editChange(path);
    recorder.save_buttonClick();
    MeasurementSet measurements;
    NoFields fields;
    FrameInterpreter interpreter(measurements, fields, recorder, RegionalSettings::Polish());
    const auto frame = MakeMeasurementFrame(1.25f, 12.0f, 13.25f, -10.75f, 0, 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) interpreter.ProcessFrame(frame.data(), frame.size(), SystemClock().Now());
    recorder.WaitForWriter(std::chrono::minutes(1));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    recorder.save_buttonClick();
    state.SetItemsProcessed(state.iterations());
    state.counters["x_top_rate"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 100.0, benchmark::Counter::kIsRate);
    // The same number of lines written bare, right after: how much of a bare write's pace
    // the whole path keeps (1: as fast; the goal is at least 0.5).
    state.counters["x_write_only"] =
        BareWriteSeconds(BenchFile("quorvel-bench-write.csv"), state.iterations()) / seconds;
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordMeasurement);

// Baseline: the same number of bytes appended with one write per line and nothing else.
void BM_RecordMeasurement_WriteOnlyBaseline(benchmark::State& state) {
    const std::string path = BenchFile("quorvel-bench-write.csv");
    std::filesystem::remove(path);
    OsRecordFile file;
    file.Open(path);
    for (auto _ : state) file.Write(kLine.data(), kLine.size());
    file.Close();
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordMeasurement_WriteOnlyBaseline);

}  // namespace
}  // namespace quorvel
