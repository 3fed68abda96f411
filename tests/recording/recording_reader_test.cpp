#include "recording/recording_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "record/csv_recorder.h"
#include "recording/part_files.h"
#include "recording/span_copy.h"
#include "regional/number_text.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// What the reader hands over, kept whole.
struct Points final : RecordingSink {
    void Append(double x, const std::array<float, 4>& values) override {
        xs.push_back(x);
        ys.push_back(values);
    }
    void Break() override { breaks.push_back(xs.size() - 1); }
    void Shift(size_t begin, size_t end, double seconds) override {
        for (size_t i = begin; i < end; ++i) xs[i] += seconds;
    }
    std::vector<double> xs;
    std::vector<std::array<float, 4>> ys;
    std::vector<size_t> breaks;
};

double Day(int year, int month, int day) {
    using namespace std::chrono;
    return 86400.0 * sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month),
                                             std::chrono::day(day)))
                         .time_since_epoch()
                         .count();
}

const std::string kHeader(kCsvHeader);

class RecordingReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("quorvel-recording-" + std::to_string(seed()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    ReadResult Read(const std::vector<std::string>& files, Points& points,
                    ReadOptions options = {}) const {
        if (options.regional.shortDateFormat == RegionalSettings{}.shortDateFormat) {
            options.regional = RegionalSettings::Polish();
        }
        return ReadRecording(files, points, options);
    }

    fs::path dir;
};

#ifndef _WIN32
// Another program shortens the file while it is read (a log rotation, a copy replaced): the
// read ends saying so, naming the file, and the program lives on to read it again as it is.
// (Windows refuses to shorten a mapped file.)
TEST_F(RecordingReaderTest, AFileThatShrinksWhileItIsRead) {
    std::string bytes = kHeader;
    for (int i = 0; i < 100000; ++i) {
        bytes += "2014-05-30;08:" + std::to_string(10 + i / 6000) + ":" +
                 std::to_string(10 + i / 100 % 60 / 2) + ";" + std::to_string(i) +
                 ";1,25;12,00;13,25;-10,75;\r\n";
    }
    const std::string path = Write("skracany.csv", bytes);
    struct Shortening final : RecordingSink {
        void Append(double, const std::array<float, 4>&) override {
            if (records++ == 0) fs::resize_file(path, 0);
        }
        void Break() override {}
        void Shift(size_t, size_t, double) override {}
        std::string path;
        uint64_t records = 0;
    } sink;
    sink.path = path;
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        ReadOptions options;
        options.regional = RegionalSettings::Polish();
        options.threads = threads;
        options.blockBytes = 16 << 10;
        std::ofstream(path, std::ios::binary) << bytes;
        sink.records = 0;
        const ReadResult result = ReadRecording({path}, sink, options);
        EXPECT_EQ(result.status, ReadResult::Status::FileChanged);
        EXPECT_EQ(result.file, path);
        EXPECT_LT(sink.records, 100000u);
    }
    Points again;
    EXPECT_EQ(Read({path}, again).status, ReadResult::Status::Read);
    EXPECT_TRUE(again.xs.empty());
}
#endif

// One file a row, each a form that the recorder writes or that another machine's regional
// settings make; blocks of a few bytes, so that every line lies at a block's edge somewhere.
TEST_F(RecordingReaderTest, EveryFormOfTheFile) {
    const double may30 = Day(2014, 5, 30);
    const double at0805 = may30 + 8 * 3600 + 5 * 60;
    struct Row {
        const char* name;
        std::string bytes;
        RecordingAxis axis;
        std::vector<double> xs;
        uint64_t skipped;
        std::vector<size_t> breaks;
    };
    const Row rows[] = {
        {"records of one second spread across it",
         kHeader + "2014-05-30;08:05:59;0;1,25;12,00;13,25;-10,75;\r\n"
                   "2014-05-30;08:05:59;1;1,25;12,00;13,25;-10,75;\r\n"
                   "2014-05-30;08:05:59;2;1,25;12,00;13,25;-10,75;\r\n"
                   "2014-05-30;08:06:00;3;1,25;12,00;13,25;-10,75;\r\n",
         RecordingAxis::DateTime,
         {at0805 + 59, at0805 + 59 + 1 / 3.0, at0805 + 59 + 2 / 3.0, at0805 + 60},
         0,
         {}},
        {"no time column: against the record number, LF line ends",
         kHeader + ";;17;1,25;;;;\n;;18;1,30;;;;\n",
         RecordingAxis::RecordNumber,
         {0, 1},
         0,
         {}},
        {"recorded twice: a header again, the counter from 0",
         kHeader + "2014-05-30;08:05:00;0;1;2;3;4;\r\n2014-05-30;08:05:01;1;1;2;3;4;\r\n" +
             kHeader + "2014-05-30;08:07:00;0;1;2;3;4;\r\n",
         RecordingAxis::DateTime,
         {at0805, at0805 + 1, at0805 + 120},
         0,
         {1}},
        {"a last line cut short by a crash",
         kHeader + "2014-05-30;08:05:00;0;1;2;3;4;\r\n2014-05-30;08:05:01;1;1,2",
         RecordingAxis::DateTime,
         {at0805},
         1,
         {}},
        {"US settings: month first, 12-hour times, decimal points",
         kHeader + "5/30/2014;8:05:00 PM;0;1.25;2.5;;;\r\n",
         RecordingAxis::DateTime,
         {at0805 + 12 * 3600},
         0,
         {}},
        {"German settings",
         kHeader + "30.05.2014;08:05:00;0;1,25;2,5;;;\r\n",
         RecordingAxis::DateTime,
         {at0805},
         0,
         {}},
        {"milliseconds",
         kHeader + "2014-05-30;08:05:00,250;0;1;;;;\r\n2014-05-30;08:05:00,260;1;1;;;;\r\n",
         RecordingAxis::DateTime,
         {at0805 + 0.25, at0805 + 0.26},
         0,
         {}},
        {"times alone, past midnight",
         kHeader + ";23:59:59;0;1;;;;\r\n;00:00:00;1;1;;;;\r\n",
         RecordingAxis::TimeOfDay,
         {86399, 86400},
         0,
         {}},
        {"lines that cannot be read are skipped",
         kHeader + "2014-05-30;08:05:00;0;1;2;3;4;\r\nśmieci\r\n2014-13-45;08:05:00;0;1;2;3;4;\r\n"
                   "2014-05-30;08:05:00;0;x;2;3;4;\r\n2014-05-30;08:05:01;1;1;2;3;4;\r\n",
         RecordingAxis::DateTime,
         {at0805, at0805 + 1},
         3,
         {}},
        {"a header alone", kHeader, RecordingAxis::RecordNumber, {}, 0, {}},
        {"an empty file", "", RecordingAxis::RecordNumber, {}, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (size_t blockBytes : {size_t{4} << 20, size_t{7}}) {
            Points points;
            ReadOptions options;
            options.blockBytes = blockBytes;
            options.threads = 2;
            const ReadResult result = Read({Write("form.csv", row.bytes)}, points, options);
            ASSERT_EQ(result.status, ReadResult::Status::Read);
            EXPECT_EQ(result.summary.axis, row.axis);
            EXPECT_EQ(result.summary.skipped, row.skipped);
            EXPECT_EQ(points.breaks, row.breaks);
            ASSERT_EQ(points.xs.size(), row.xs.size());
            for (size_t i = 0; i < row.xs.size(); ++i) EXPECT_NEAR(points.xs[i], row.xs[i], 1e-6);
        }
    }
}

TEST_F(RecordingReaderTest, NotANumberAndSwitchedOffColumnsInTheFigures) {
    Points points;
    const ReadResult result =
        Read({Write("w.csv", kHeader + ";;0;NAN;;1,5;---;\r\n;;1;-NAN;;2,5;INF;\r\n"
                                       ";;2;1,25;;-INF;-1;\r\n")},
             points);
    ASSERT_EQ(result.status, ReadResult::Status::Read);
    const auto& c = result.summary.columns;
    EXPECT_EQ(c[0].count, 1u);
    EXPECT_EQ(c[0].nonFinite, 2u);
    EXPECT_EQ(c[0].decimals, 2);
    EXPECT_FALSE(c[1].Present());
    EXPECT_EQ(c[2].count, 2u);
    EXPECT_DOUBLE_EQ(c[2].mean, 2.0);
    EXPECT_DOUBLE_EQ(c[2].StandardDeviation(), std::sqrt(0.5));
    EXPECT_EQ(c[3].nonFinite, 2u);
    EXPECT_TRUE(std::isnan(points.ys[0][0]));
    EXPECT_TRUE(std::isinf(points.ys[1][3]));
    EXPECT_EQ(result.summary.decimalSeparator, ',');
}

// 05.06 and 06.06 may be either way round; a later 13.06 shows the day comes first, and the
// records read before as May and June move to their real days.
TEST_F(RecordingReaderTest, AnAmbiguousDateDecidedByALaterLine) {
    RegionalSettings american;
    american.shortDateFormat = "M/d/yyyy";
    ReadOptions options;
    options.regional = american;
    options.blockBytes = 16;
    Points points;
    const ReadResult result = Read(
        {Write("d.csv", kHeader + "05.06.2026;23:59:59;0;1;;;;\r\n06.06.2026;00:00:00;1;1;;;;\r\n"
                                  "13.06.2026;00:00:00;2;1;;;;\r\n")},
        points, options);
    ASSERT_EQ(result.status, ReadResult::Status::Read);
    ASSERT_EQ(points.xs.size(), 3u);
    EXPECT_EQ(points.xs[0], Day(2026, 6, 5) + 86399);
    EXPECT_EQ(points.xs[1], Day(2026, 6, 6));
    EXPECT_EQ(points.xs[2], Day(2026, 6, 13));
    EXPECT_EQ(result.summary.firstX, points.xs[0]);
    EXPECT_EQ(result.summary.lastX, points.xs[2]);
    // Alone, the ambiguous dates follow the user's own order.
    Points alone;
    Read({Write("e.csv", kHeader + "05.06.2026;12:00:00;0;1;;;;\r\n")}, alone, options);
    EXPECT_EQ(alone.xs[0], Day(2026, 5, 6) + 43200);
}

// Part files written by the recorder itself, picked by one of them and read as one
// recording, on one thread and on several, in large blocks and in small: the same points,
// and every value as the recorder wrote it.
TEST_F(RecordingReaderTest, PartFilesWrittenByTheRecorder) {
    double t = Day(2026, 12, 12) + 3600;
    CsvRecorder recorder(RegionalSettings::Polish());
    recorder.Options().decimals = 3;
    recorder.Options().cutFile = true;
    recorder.file_cntChange(1);  // 100 records a part
    recorder.file_name_editChange((dir / "pomiary.csv").string());
    recorder.save_buttonClick();
    std::vector<MeasurementSet> sent;
    for (int i = 0; i < 1050; ++i, t += 0.01) {
        const float v = static_cast<float>(std::sin(i * 0.1) * 100);
        sent.push_back({v, -v, v * 3, static_cast<float>(i), 0, 0, FromLocalSeconds(t)});
        recorder.RecordMeasurement(sent.back());
    }
    recorder.save_buttonClick();
    ASSERT_TRUE(recorder.WaitForWriter(std::chrono::seconds(10)));

    const std::vector<std::string> parts = RecordingParts((dir / "pomiary_3.csv").string());
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_EQ(fs::path(parts[10]).filename(), "pomiary_10.csv");  // in number order, not by name
    std::vector<std::string> shuffled = parts;
    std::swap(shuffled[1], shuffled[10]);
    EXPECT_EQ(InPartOrder(shuffled), parts);

    Points whole;
    ReadOptions one;
    one.threads = 1;
    const ReadResult result = Read(parts, whole, one);
    ASSERT_EQ(result.status, ReadResult::Status::Read);
    ASSERT_EQ(whole.xs.size(), sent.size());
    EXPECT_TRUE(whole.breaks.empty());  // a part's header is no stop of the recording
    for (size_t i = 0; i < sent.size(); ++i) {
        const float values[4] = {sent[i].Ch1, sent[i].Ch2, sent[i].Fx1, sent[i].Fx2};
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(FormatFixed(whole.ys[i][k], 3, RegionalSettings::Polish()),
                      FormatFixed(values[k], 3, RegionalSettings::Polish()));
        }
        if (i > 0) {
            EXPECT_GT(whole.xs[i], whole.xs[i - 1]);
        }
    }
    EXPECT_EQ(result.summary.columns[3].max, 1049);

    Points small;
    ReadOptions many;
    many.threads = 3;
    many.blockBytes = 100;
    ASSERT_EQ(Read(parts, small, many).status, ReadResult::Status::Read);
    EXPECT_EQ(small.xs, whole.xs);
    EXPECT_EQ(small.ys, whole.ys);
}

// Lines of every length, so that their column and line ends fall at every place of the
// many-bytes-at-once search, among lines it must leave to the line-by-line reading (too
// many or too few columns, a CR inside, a header, an empty line, a last line without its
// end): whatever the blocks and threads, each record is what its line alone reads as.
TEST_F(RecordingReaderTest, EveryLineReadAsItsOwnWhereverItsEndsFall) {
    std::mt19937 random(5);
    std::string file = kHeader;
    std::vector<std::array<float, 4>> expected;
    uint64_t bad = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string values;
        std::array<float, 4> read{};
        for (int k = 0; k < 4; ++k) {
            const int digits = static_cast<int>(random() % 12);
            const std::string text = std::string(static_cast<size_t>(digits), '0') +
                                     std::to_string(random() % 1000) + "," +
                                     std::to_string(random() % 90 + 10);
            values += text + ";";
            read[k] = static_cast<float>(ParseValueField(text).value);
        }
        const std::string line = "2026-12-13;08:00:" + std::to_string(10 + i / 100 % 50) + ";" +
                                 std::to_string(i) + ";" + values;
        switch (random() % 12) {
            case 0:
                file += line + "9;\r\n";  // an eighth column
                ++bad;
                break;
            case 1:
                file += line.substr(0, line.size() - 1) + "\r\n";  // one too few
                ++bad;
                break;
            case 2:
                file += line + "\r\r\n";
                ++bad;
                break;
            case 3:
                file += kHeader + "\r\n" + line + "\n";  // a stop, and an LF alone
                expected.push_back(read);
                break;
            default:
                file += line + "\r\n";
                expected.push_back(read);
        }
    }
    file += "2026-12-13;09:00:00;0;1,00;2,00;3,00;4,00;";  // no line end
    expected.push_back({1, 2, 3, 4});
    const std::string path = Write("ends.csv", file);
    for (const size_t blockBytes : {size_t{7}, size_t{64}, size_t{1000}, size_t{4} << 20}) {
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << blockBytes << " bytes, " << threads << " threads");
            Points points;
            ReadOptions options;
            options.blockBytes = blockBytes;
            options.threads = threads;
            const ReadResult result = Read({path}, points, options);
            ASSERT_EQ(result.status, ReadResult::Status::Read);
            EXPECT_EQ(result.summary.skipped, bad);
            EXPECT_EQ(points.ys, expected);
        }
    }
}

TEST_F(RecordingReaderTest, FilesThatCannotBeRead) {
    Points points;
    const std::string other = Write("other.csv", "a,b,c\n1,2,3\n");
    ReadResult result = Read({other}, points);
    EXPECT_EQ(result.status, ReadResult::Status::NotARecording);
    EXPECT_EQ(result.file, other);
    result = Read({(dir / "missing.csv").string()}, points);
    EXPECT_EQ(result.status, ReadResult::Status::CannotOpen);
    EXPECT_FALSE(result.error.empty());
    result = Read({dir.string()}, points);  // a folder
    EXPECT_EQ(result.status, ReadResult::Status::CannotOpen);

    std::atomic<bool> cancel{true};
    ReadOptions options;
    options.cancel = &cancel;
    result = Read({Write("c.csv", kHeader + ";;0;1;;;;\r\n")}, points, options);
    EXPECT_EQ(result.status, ReadResult::Status::Cancelled);
    EXPECT_TRUE(points.xs.empty());
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A span of records copied out of a recording: the file's own lines byte for byte after the
// header, the header again where the recording stopped inside the span, CR LF after a last
// line without one; read back, the copy holds the span's records.
TEST_F(RecordingReaderTest, ASpanCopiedOutByteForByte) {
    const std::vector<std::string> lines = {"2026-12-13;08:00:00,000;0;1,00;;;;\r\n",
                                            "2026-12-13;08:00:00,500;1;3,00;;;;\r\n",
                                            "zepsuty\r\n",
                                            "2026-12-13;08:00:01,000;2;-2,00;;;;\n",
                                            kHeader,
                                            "2026-12-13;08:10:00,000;0;NAN;;;;\r\n",
                                            "2026-12-13;08:10:00,250;1;5,00;;;;"};
    std::string file = kHeader;
    for (const std::string& line : lines) file += line;
    const std::string path = Write("p.csv", file);
    struct Case {
        uint64_t begin, end;
        std::string copy;
    };
    const std::vector<Case> cases = {
        {0, 5, file.substr(0, file.size() - lines[6].size()) + lines[6] + "\r\n"},
        {1, 3, kHeader + lines[1] + lines[3]},
        {2, 4, kHeader + lines[3] + kHeader + lines[5]},
        {4, 9, kHeader + lines[6] + "\r\n"},
        {7, 9, kHeader},
        {3, 3, kHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.begin << ", " << c.end << ")");
        std::string copy;
        ReadOptions options;
        options.regional = RegionalSettings::Polish();
        options.blockBytes = 40;  // records on both sides of blocks' edges
        const SpanCopyResult result = CopyRecordSpan(
            {path}, c.begin, c.end, kHeader,
            [&](std::string_view bytes) {
                copy += bytes;
                return true;
            },
            options);
        ASSERT_EQ(result.read.status, ReadResult::Status::Read);
        EXPECT_TRUE(result.written);
        std::string expected = c.copy;
        // The torn-free copy of case 0 keeps the skipped line out.
        if (c.begin == 0) expected.erase(expected.find("zepsuty\r\n"), 9);
        EXPECT_EQ(copy, expected);
        Points original, back;
        Read({path}, original);
        Read({Write("copy.csv", copy)}, back);
        const size_t end = std::min<size_t>(c.end, original.ys.size());
        ASSERT_EQ(back.ys.size(), end > c.begin ? end - c.begin : 0);
        for (size_t i = 0; i < back.ys.size(); ++i) {
            EXPECT_EQ(back.xs[i], original.xs[c.begin + i]);
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(back.ys[i][k] == original.ys[c.begin + i][k] ||
                            (std::isnan(back.ys[i][k]) && std::isnan(original.ys[c.begin + i][k])));
            }
        }
    }
    // Whole seconds whose records lie in two blocks: their lines wait for the second's end.
    std::string seconds = kHeader;
    for (int i = 0; i < 9; ++i) {
        seconds += "2026-12-13;08:00:0" + std::to_string(i / 4) + ";" + std::to_string(i) +
                   ";1,00;;;;\r\n";
    }
    std::string copy;
    ReadOptions small;
    small.blockBytes = 50;
    ASSERT_TRUE(CopyRecordSpan(
                    {Write("s.csv", seconds)}, 0, 9, kHeader,
                    [&](std::string_view bytes) {
                        copy += bytes;
                        return true;
                    },
                    small)
                    .written);
    EXPECT_EQ(copy, seconds);
    // A copy that cannot be written says so.
    const SpanCopyResult failed =
        CopyRecordSpan({path}, 0, 5, kHeader, [](std::string_view) { return false; }, {});
    EXPECT_FALSE(failed.written);
}

}  // namespace
}  // namespace quorvel
