#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_timing.h"
#include "link/measurement_set.h"
#include "record/csv_recorder.h"
#include "recording/recording_reader.h"
#include "regional/date_time_text.h"

namespace quorvel {

// A day of recording at the module's top rate (100 records a second, 8,640,000 lines, all
// seven columns, two decimals, Polish regional settings), written by the recorder's own line
// builder into the temporary folder once and kept there for later runs.
inline std::string DayRecording() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "quorvel-bench-day.csv";
    constexpr long kRecords = 8640000;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > static_cast<uintmax_t>(kRecords) * 40) {
        return path.string();
    }
    CsvRecorder recorder(RegionalSettings::Polish());
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fwrite(kCsvHeader.data(), 1, kCsvHeader.size(), file);
    for (long index = 0; index < kRecords; ++index) {
        const double t = index / 100.0;
        const long second = index / 100;
        MeasurementSet m;
        m.Time = {2026,
                  12,
                  11,
                  static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60),
                  0};
        m.Ch1 = static_cast<float>(5 + 4.5 * std::sin(t / 600));
        m.Ch2 = static_cast<float>(12 + 6 * std::cos(t / 7) + std::sin(t * 3));
        m.Fx1 = m.Ch1 + m.Ch2;
        m.Fx2 = static_cast<float>(-3 + std::sin(t / 3600));
        recorder.RecordMeasurement(m);  // builds the line and counts it; recording is off
        const std::string& line = recorder.RecordLine();
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
    return path.string();
}

// The yardstick of reading: the day's figures (what `quorvel-cli stats FILE` prints) read on
// every core, taken in turn with what is measured against it, so that both see the same
// machine.
inline double DayFiguresSeconds() {
    const std::string path = DayRecording();
    ReadOptions options;
    options.regional = RegionalSettings::Polish();
    return SecondsOf([&] {
        FiguresOnlySink figures;
        ReadRecording({path}, figures, options);
    });
}

}  // namespace quorvel
