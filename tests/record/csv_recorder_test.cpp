#include "record/csv_recorder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "sync/event_loop.h"
#include "timing/hi_res_timer.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The time the measurements are read at: the recorder writes what each one carries.
struct FixedClock {
    LocalDateTime now{2014, 5, 30, 8, 5, 59, 250};
};

const MeasurementSet kSample{1.25f, 12.0f, 13.25f, -10.75f, 0, 0, {2014, 5, 30, 8, 5, 59, 250}};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Header() {
    return std::string(kCsvHeader);
}

// The writer thread has done everything asked of it so far, and the recorder has heard.
void Settle(CsvRecorder& recorder) {
    ASSERT_TRUE(recorder.WaitForWriter(std::chrono::seconds(10)));
}

class CsvRecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("quorvel-record-" + std::to_string(seed()));
        fs::create_directories(dir);
        recorder.Options().decimals = 3;
    }
    void TearDown() override {
        // Windows keeps an open file from being removed, and the writer thread closes it.
        recorder.CloseRecordFile();
        Settle(recorder);
        fs::remove_all(dir);
    }

    MeasurementSet Stamped(MeasurementSet m) const {
        m.Time = clock.now;
        return m;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void StartRecording(const std::string& name) {
        recorder.file_name_editChange(Path(name));
        recorder.save_buttonClick();
    }
    void Record(int count, float ch1 = 1.25f) {
        MeasurementSet m = kSample;
        m.Ch1 = ch1;
        for (int i = 0; i < count; ++i) recorder.RecordMeasurement(Stamped(m));
    }
    // LICZNIK values of the data lines of a file.
    std::vector<int> Counters(const std::string& name) const {
        std::vector<int> counters;
        std::istringstream lines(ReadFile(Path(name)));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("DATA;", 0) == 0) continue;
            counters.push_back(std::stoi(line.substr(line.find(';', line.find(';') + 1) + 1)));
        }
        return counters;
    }

    fs::path dir;
    FixedClock clock;
    CsvRecorder recorder{RegionalSettings::Polish()};
};

TEST_F(CsvRecorderTest, HeaderBytes) {
    ASSERT_EQ(kCsvHeader.size(), 63u);
    EXPECT_EQ(kCsvHeader.substr(0, 24), "DATA;GODZINA;LICZNIK;WEJ");
    EXPECT_EQ(static_cast<uint8_t>(kCsvHeader[24]), 0x8C);
    EXPECT_EQ(kCsvHeader.substr(60), ";\r\n");
}

TEST_F(CsvRecorderTest, LinesForColumnChoices) {
    struct Case {
        const char* name;
        RecorderOptions options;
        uint32_t counter;
        const char* line;
        int filled;
    };
    RecorderOptions all;
    all.decimals = 3;
    RecorderOptions counterAndCh1{false, false, true, true, false, false, false, false, false, 3};
    RecorderOptions ch2Only{false, false, false, false, true, false, false, false, false, 3};
    RecorderOptions none{false, false, false, false, false, false, false, false, false, 3};
    RecorderOptions noDecimals = all;
    noDecimals.decimals = 0;
    RecorderOptions milliseconds = all;
    milliseconds.saveMsec = true;
    const Case cases[] = {
        {"milliseconds", milliseconds, 0,
         "2014-05-30;08:05:59,250;0;1,250;12,000;13,250;-10,750;\r\n", 7},
        {"all", all, 0, "2014-05-30;08:05:59;0;1,250;12,000;13,250;-10,750;\r\n", 7},
        {"LICZNIK and WEJŚCIE 1", counterAndCh1, 17, ";;17;1,250;;;;\r\n", 2},
        {"WEJŚCIE 2", ch2Only, 0, ";;;;12,000;;;\r\n", 1},
        {"none", none, 0, ";;;;;;;\r\n", 0},
        {"0 decimals", noDecimals, 3, "2014-05-30;08:05:59;3;1;12;13;-11;\r\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvRecorder recorder(RegionalSettings::Polish());
        recorder.Options() = c.options;
        recorder.file_name_editChange(Path("x.csv"));
        for (uint32_t i = 0; i < c.counter; ++i) recorder.RecordMeasurement(Stamped(kSample));
        EXPECT_EQ(recorder.BuildRecordLine(Stamped(kSample)), c.filled);
        EXPECT_EQ(recorder.RecordLine(), c.line);
    }
}

TEST_F(CsvRecorderTest, ColumnThatCannotBeWrittenAsBytesHoldsDashes) {
    RegionalSettings arabic = RegionalSettings::Polish();
    arabic.decimalSeparator = "\xD9\xAB";  // U+066B, beyond single bytes
    CsvRecorder recorder(arabic);
    EXPECT_EQ(recorder.BuildRecordLine(Stamped(kSample)), 3);
    EXPECT_EQ(recorder.RecordLine(), "2014-05-30;08:05:59;0;---;---;---;---;\r\n");
    recorder.Options() =
        RecorderOptions{false, false, false, true, false, false, false, false, false, 2};
    recorder.file_name_editChange(Path("never.csv"));
    recorder.save_buttonClick();
    recorder.RecordMeasurement(Stamped(kSample));  // nothing could be filled: nothing written
    EXPECT_FALSE(fs::exists(Path("never.csv")));
}

TEST_F(CsvRecorderTest, RecordingWritesHeaderAndLinesWithCrLf) {
    StartRecording("pomiary.csv");
    Record(2);
    recorder.CloseRecordFile();
    Settle(recorder);
    const std::string line = "2014-05-30;08:05:59;%;1,250;12,000;13,250;-10,750;\r\n";
    std::string expected = Header();
    for (const char* counter : {"0", "1"}) {
        std::string l = line;
        l.replace(l.find('%'), 1, counter);
        expected += l;
    }
    EXPECT_EQ(ReadFile(Path("pomiary.csv")), expected);
}

TEST_F(CsvRecorderTest, AllColumnsOffWritesNothingAndCountsNothing) {
    recorder.Options() =
        RecorderOptions{false, false, false, false, false, false, false, false, false, 3};
    StartRecording("pomiary.csv");
    Record(5);
    EXPECT_EQ(recorder.MeasurementCounter(), 0u);
    EXPECT_EQ(recorder.PartLineCounter(), 0u);
    EXPECT_FALSE(fs::exists(Path("pomiary.csv")));
}

TEST_F(CsvRecorderTest, NotRecordingStillCountsButTouchesNoDisk) {
    recorder.file_name_editChange(Path("pomiary.csv"));
    Record(4);
    EXPECT_EQ(recorder.MeasurementCounter(), 4u);
    EXPECT_FALSE(fs::exists(Path("pomiary.csv")));
    recorder.save_buttonClick();  // starting resets the counters
    EXPECT_EQ(recorder.MeasurementCounter(), 0u);
    Record(1);
    Settle(recorder);
    EXPECT_EQ(Counters("pomiary.csv"), std::vector<int>{0});
}

TEST_F(CsvRecorderTest, SplittingEveryTenRecords) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear_cnt" : "counting on");
        CsvRecorder recorder(RegionalSettings::Polish());
        recorder.Options().cutFile = true;
        recorder.Options().clearCnt = clear;
        recorder.file_cntChange(0);
        const std::string name = clear ? "cleared.csv" : "counted.csv";
        recorder.file_name_editChange(Path(name));
        recorder.save_buttonClick();
        for (int i = 0; i < 20; ++i) recorder.RecordMeasurement(Stamped(kSample));
        recorder.CloseRecordFile();
        Settle(recorder);
        const std::string stem = clear ? "cleared" : "counted";
        std::vector<int> first(10), second(10);
        for (int i = 0; i < 10; ++i) first[i] = i, second[i] = clear ? i : 10 + i;
        EXPECT_EQ(Counters(stem + "_0.csv"), first);
        EXPECT_EQ(Counters(stem + "_1.csv"), second);
        EXPECT_EQ(ReadFile(Path(stem + "_1.csv")).rfind(Header(), 0), 0u);
        EXPECT_FALSE(fs::exists(Path(stem + "_2.csv")));
        EXPECT_FALSE(fs::exists(Path(name)));
    }
}

TEST_F(CsvRecorderTest, SmallerThresholdMidPartEndsThePartAfterTheNextRecord) {
    recorder.Options().cutFile = true;
    recorder.file_cntChange(1);  // 100
    StartRecording("p.csv");
    Record(15);
    recorder.file_cntChange(0);  // 10, while 15 records are in the part
    EXPECT_EQ(recorder.PartLineCounter(), 15u);
    Record(2);
    recorder.CloseRecordFile();
    Settle(recorder);
    EXPECT_EQ(Counters("p_0.csv").size(), 16u);
    EXPECT_EQ(Counters("p_1.csv"), std::vector<int>{16});
}

TEST_F(CsvRecorderTest, PartFileNames) {
    struct Case {
        const char* name;
        const char* part;
    };
    const Case cases[] = {{"C:\\dane\\pomiary.csv", "C:\\dane\\pomiary_0.csv"},
                          {"dane", "_0dane"},
                          {"ab", "ab_0"},
                          {"pomiary.data", "pomiary._0data"},
                          {"/tmp/a/sp/x", "/tmp/a/sp/_0x"},
                          {"C:\\a\\b\\xy", "C:\\a\\b\\_0xy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Options().cutFile = true;
        recorder.file_name_editChange(c.name);
        EXPECT_EQ(recorder.CurrentFileName(), c.part);
        recorder.Options().cutFile = false;
        EXPECT_EQ(recorder.CurrentFileName(), c.name);
    }
}

TEST_F(CsvRecorderTest, ReopeningAppendsASecondHeader) {
    StartRecording("pomiary.csv");
    Record(1);
    recorder.CloseRecordFile();  // the link went down; recording stays on
    EXPECT_TRUE(recorder.RecordingActive());
    Record(1);
    recorder.save_buttonClick();  // stop
    recorder.save_buttonClick();  // and start again on the same file
    Record(1);
    recorder.CloseRecordFile();
    Settle(recorder);
    const std::string content = ReadFile(Path("pomiary.csv"));
    size_t headers = 0;
    for (size_t at = content.find(Header()); at != std::string::npos;
         at = content.find(Header(), at + 1)) {
        ++headers;
    }
    EXPECT_EQ(headers, 3u);
    EXPECT_EQ(Counters("pomiary.csv"), (std::vector<int>{0, 1, 0}));
}

TEST_F(CsvRecorderTest, EmptyFileNameCannotStartRecording) {
    recorder.Options().cutFile = false;
    Record(3);
    const RecorderCaptions captions = recorder.save_buttonClick();
    EXPECT_FALSE(recorder.RecordingActive());
    EXPECT_EQ(recorder.MeasurementCounter(), 0u);
    EXPECT_STREQ(captions.saveButton, "Rozpocznij zapis");
    EXPECT_TRUE(captions.fileButtonEnabled);
    EXPECT_STREQ(captions.status, "Zapis: niektywny");
    recorder.file_name_editChange(Path("a.csv"));
    const RecorderCaptions on = recorder.save_buttonClick();
    EXPECT_STREQ(on.saveButton, "Zatrzymaj zapis");
    EXPECT_FALSE(on.fileButtonEnabled);
    EXPECT_STREQ(on.status, "Zapis: aktywny");
}

TEST_F(CsvRecorderTest, MissingFolderIsRetriedInALaterSecond) {
    const std::string name = "later/pomiary.csv";
    StartRecording(name);
    Record(3, 1.0f);  // the folder is missing: these are lost
    Settle(recorder);
    fs::create_directories(dir / "later");
    Record(2, 2.0f);  // same second: not tried again yet
    clock.now.second += 1;
    Record(2, 3.0f);
    recorder.CloseRecordFile();
    Settle(recorder);
    const std::string content = ReadFile(Path(name));
    EXPECT_EQ(content.rfind(Header(), 0), 0u);
    EXPECT_EQ(Counters(name), (std::vector<int>{5, 6}));
    EXPECT_EQ(content.find("1,000"), std::string::npos);
}

TEST_F(CsvRecorderTest, FailedWritesLoseOnlyTheirRecords) {
#ifdef _WIN32
    GTEST_SKIP() << "no /dev/full on Windows";
#else
    recorder.file_name_editChange("/dev/full");
    recorder.save_buttonClick();
    Record(3);
    clock.now.second += 1;
    Record(3);
    Settle(recorder);
    EXPECT_EQ(recorder.MeasurementCounter(), 6u);
    EXPECT_EQ(recorder.OpenFileName(), "/dev/full");
    EXPECT_TRUE(recorder.WriteFailing());  // and said so
    EXPECT_EQ(recorder.LostRecords(), 6u);
    EXPECT_EQ(recorder.WriteFailure(), "No space left on device");
    recorder.save_buttonClick();
    StartRecording("after.csv");  // the next file works as usual
    Record(1);
    Settle(recorder);
    EXPECT_EQ(Counters("after.csv"), std::vector<int>{0});
#endif
}

#ifndef _WIN32
// A disk that fills up in the middle of a record: a file-size limit makes the system write
// part of it and refuse the rest, as a full disk does.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN);
        Set(bytes);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    void Set(rlim_t bytes) {
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }

  private:
    rlimit saved_{};
};

// Records lost to a full disk are counted and told, the file never holds half a line, and
// a file opened while the disk was full gets its header with its first record.
TEST_F(CsvRecorderTest, FullDiskLosesWholeRecordsAndSaysSo) {
    recorder.Options().saveDate = recorder.Options().saveTime = false;
    int failing = 0;
    std::vector<uint64_t> lostWhenAgain;
    recorder.OnWriteFailing = [&] { ++failing; };
    recorder.OnWritingAgain = [&] { lostWhenAgain.push_back(recorder.LostInFailure()); };
    const std::string line = ";;0;1,250;12,000;13,250;-10,750;\r\n";
    {
        FileSizeLimit disk(10);  // not even the header fits
        StartRecording("full.csv");
        Record(2);
        Settle(recorder);
        EXPECT_TRUE(recorder.WriteFailing());
        EXPECT_EQ(recorder.SetRecording().status, std::string("Zapis: błąd zapisu"));
        EXPECT_EQ(ReadFile(Path("full.csv")), "");  // nothing of the header stuck
        disk.Set(Header().size() + 2 * line.size() + 10);
        Record(3);  // header and two records fit, the third only in part
        Settle(recorder);
        EXPECT_TRUE(recorder.WriteFailing());
        EXPECT_EQ(recorder.LostRecords(), 3u);
        disk.Set(RLIM_INFINITY);
        Record(1);
        Settle(recorder);
    }
    EXPECT_EQ(failing, 2);
    EXPECT_EQ(lostWhenAgain, (std::vector<uint64_t>{2, 1}));
    EXPECT_EQ(recorder.LostRecords(), 3u);
    EXPECT_EQ(recorder.SetRecording().status, std::string("Zapis: aktywny"));
    EXPECT_EQ(Counters("full.csv"), (std::vector<int>{2, 3, 5}));
    const std::string content = ReadFile(Path("full.csv"));
    EXPECT_EQ(content.rfind(Header(), 0), 0u);
    EXPECT_EQ(content.find(Header(), 1), std::string::npos);
}
#endif

// A file deleted while recording: the next tick sees that its name no longer names it and
// makes it anew, with its header and every record since the tick before, so that nothing
// written after the deletion is lost. Windows refuses the deletion: the file is opened so.
TEST_F(CsvRecorderTest, AFileDeletedWhileRecordingIsMadeAnew) {
#ifdef _WIN32
    StartRecording("kept.csv");
    Record(1);
    Settle(recorder);
    std::error_code refused;
    EXPECT_FALSE(fs::remove(Path("kept.csv"), refused));
    EXPECT_TRUE(refused);
    EXPECT_TRUE(fs::exists(Path("kept.csv")));
#else
    recorder.Options().saveDate = recorder.Options().saveTime = false;
    std::vector<uint64_t> madeAnew;
    recorder.OnFileMadeAnew = [&](uint64_t rewritten) { madeAnew.push_back(rewritten); };
    StartRecording("deleted.csv");
    Record(3);
    recorder.FlushTick();  // a look: the file is there
    Record(2);
    Settle(recorder);
    fs::remove(Path("deleted.csv"));
    Record(2);
    recorder.FlushTick();
    Settle(recorder);
    EXPECT_EQ(madeAnew, std::vector<uint64_t>{4});
    Record(1);
    recorder.FlushTick();
    Settle(recorder);
    EXPECT_EQ(madeAnew.size(), 1u);
    EXPECT_EQ(Counters("deleted.csv"), (std::vector<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(ReadFile(Path("deleted.csv")).rfind(Header(), 0), 0u);
    EXPECT_FALSE(recorder.WriteFailing());
#endif
}

// A file that passes the rows a spreadsheet keeps is said once; one that had passed them
// before the recording went on in it was said when it did.
TEST_F(CsvRecorderTest, AFileWithMoreLinesThanASpreadsheetKeepsIsSaidOnce) {
    int told = 0;
    recorder.OnManyLines = [&] { ++told; };
    std::ofstream(dir / "long.csv", std::ios::binary) << std::string(kSpreadsheetRows - 2, '\n');
    StartRecording("long.csv");
    Record(1);  // the header and the record: the last row a spreadsheet keeps
    recorder.FlushTick();
    Settle(recorder);
    EXPECT_EQ(told, 0);
    Record(3);
    recorder.FlushTick();
    Settle(recorder);
    EXPECT_EQ(told, 1);
    recorder.save_buttonClick();
    StartRecording("long.csv");  // recorded again into it
    Record(2);
    recorder.FlushTick();
    Settle(recorder);
    EXPECT_EQ(told, 1);
}

// A name that is a folder cannot be written: the records are lost, and the reason is the
// system's own.
TEST_F(CsvRecorderTest, FolderNamedLikeTheFile) {
    fs::create_directories(dir / "dane.csv");
    StartRecording("dane.csv");
    Record(3);
    Settle(recorder);
    EXPECT_TRUE(recorder.WriteFailing());
    EXPECT_FALSE(recorder.WriteFailure().empty());
    EXPECT_EQ(recorder.LostRecords(), 3u);
}

// A folder with Polish letters: the recorder takes the file name as UTF-8, as the window and
// the command line give it.
TEST_F(CsvRecorderTest, PolishLettersInTheFolder) {
    const fs::path folder = dir / fs::path(u8"Łódź ąę");
    fs::create_directories(folder);
    const std::u8string name = (folder / "pomiary.csv").u8string();
    recorder.Options().saveDate = recorder.Options().saveTime = false;
    recorder.file_name_editChange(std::string(name.begin(), name.end()));
    recorder.save_buttonClick();
    Record(2);
    recorder.CloseRecordFile();
    Settle(recorder);
    EXPECT_EQ(
        ReadFile(folder / "pomiary.csv"),
        Header() + ";;0;1,250;12,000;13,250;-10,750;\r\n;;1;1,250;12,000;13,250;-10,750;\r\n");
}

// A file left to a writer that gave up waiting for it lives until that writer ends; Windows
// lets no folder be removed while a file in it is open, so a test waits for its end.
using AliveToken = std::shared_ptr<bool>;
void AwaitEnd(const std::weak_ptr<bool>& alive) {
    for (int i = 0; i < 1000 && !alive.expired(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(alive.expired());
}

// A disk that takes its time to confirm a push, as a USB stick or a network share may, or
// that fails it, as a dying stick or a disk image whose store filled up does.
class TestDiskFile final : public RecordFile {
  public:
    using Threads = std::vector<std::thread::id>;
    // `pushedOn` gets the thread of every push; read it once the pushes have ended. It is
    // shared: a recorder that gave up on the disk leaves its writer to finish on its own.
    TestDiskFile(std::shared_ptr<Threads> pushedOn, std::chrono::milliseconds delay)
        : pushedOn_(std::move(pushedOn)), delay_(delay) {}
    bool Open(const std::string& path) override { return file_.Open(path); }
    bool Write(const char* bytes, size_t count) override { return file_.Write(bytes, count); }
    bool Close() override { return file_.Close(); }
    bool IsOpen() const override { return file_.IsOpen(); }
    std::string LastError() const override { return file_.LastError(); }
    DiskPush SyncJob() override {
        DiskPush push = file_.SyncJob();
        const bool fail = failing;
        return [pushedOn = pushedOn_, delay = delay_, push, fail](std::string& error) {
            std::this_thread::sleep_for(delay);
            pushedOn->push_back(std::this_thread::get_id());
            if (fail) {
                error = "Input/output error";
                return false;
            }
            return push(error);
        };
    }
    bool failing = false;  // pushes asked for from now on fail
    AliveToken alive = std::make_shared<bool>(true);

  private:
    std::shared_ptr<Threads> pushedOn_;
    std::chrono::milliseconds delay_;
    OsRecordFile file_;
};

// The disk fails after the write: the records of a failed push are lost, counted and told
// like records that could not be written, until a push goes through again.
TEST_F(CsvRecorderTest, ADiskThatFailsAfterTheWrite) {
    auto owned = std::make_unique<TestDiskFile>(std::make_shared<TestDiskFile::Threads>(),
                                                std::chrono::milliseconds(0));
    TestDiskFile& disk = *owned;
    CsvRecorder failing(RegionalSettings::Polish(), std::move(owned));
    std::vector<std::string> told;
    failing.OnWriteFailing = [&] { told.push_back("failing: " + failing.WriteFailure()); };
    failing.OnWritingAgain = [&] {
        told.push_back("again: " + std::to_string(failing.LostInFailure()));
    };
    failing.file_name_editChange(Path("dying.csv"));
    failing.save_buttonClick();
    disk.failing = true;
    for (int i = 0; i < 5; ++i) failing.RecordMeasurement(Stamped(kSample));
    EXPECT_TRUE(failing.PushNow(std::chrono::seconds(10), nullptr));
    EXPECT_TRUE(failing.WriteFailing());
    EXPECT_EQ(failing.LostRecords(), 5u);
    EXPECT_EQ(failing.SetRecording().status, std::string("Zapis: błąd zapisu"));
    // Records written meanwhile do not end the failure: only a push that goes through.
    disk.failing = false;
    for (int i = 0; i < 2; ++i) failing.RecordMeasurement(Stamped(kSample));
    EXPECT_TRUE(failing.WriteFailing());
    EXPECT_TRUE(failing.PushNow(std::chrono::seconds(10), nullptr));
    EXPECT_FALSE(failing.WriteFailing());
    EXPECT_EQ(told, (std::vector<std::string>{"failing: Input/output error", "again: 5"}));
    EXPECT_EQ(failing.LostRecords(), 5u);
    failing.save_buttonClick();
}

#ifndef _WIN32
// A recording into a device that has nothing to push (/dev/null, a pipe) loses nothing.
TEST_F(CsvRecorderTest, ADeviceWithNothingToPushIsNoFailure) {
    recorder.file_name_editChange("/dev/null");
    recorder.save_buttonClick();
    Record(3);
    EXPECT_TRUE(recorder.PushNow(std::chrono::seconds(10), nullptr));
    EXPECT_FALSE(recorder.WriteFailing());
    EXPECT_EQ(recorder.LostRecords(), 0u);
}
#endif

// A disk that does not answer at the end: it is waited for as long as asked, the wait is
// told, and the records it holds are counted as lost.
TEST_F(CsvRecorderTest, AStuckDiskIsWaitedForAndItsRecordsCounted) {
    auto file = std::make_unique<TestDiskFile>(std::make_shared<TestDiskFile::Threads>(),
                                               std::chrono::milliseconds(2500));
    const std::weak_ptr<bool> alive = file->alive;
    {
        CsvRecorder stuck(RegionalSettings::Polish(), std::move(file));
        stuck.file_name_editChange(Path("stuck.csv"));
        stuck.save_buttonClick();
        for (int i = 0; i < 3; ++i) stuck.RecordMeasurement(Stamped(kSample));
        int waits = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(stuck.PushNow(std::chrono::milliseconds(1500), [&] { ++waits; }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(stuck.LostRecords(), 3u);
        EXPECT_TRUE(stuck.WriteFailing());
        stuck.save_buttonClick();
    }  // the disk timed out: the writer is left to it at once
    AwaitEnd(alive);
}

// A file system frozen under the recording: every write waits until it thaws.
class FrozenDiskFile final : public RecordFile {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable thawed;
        bool frozen = false;
        void Set(bool on) {
            {
                std::lock_guard lock(mutex);
                frozen = on;
            }
            thawed.notify_all();
        }
    };
    explicit FrozenDiskFile(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    AliveToken alive = std::make_shared<bool>(true);
    bool Open(const std::string& path) override { return file_.Open(path); }
    bool Write(const char* bytes, size_t count) override {
        std::unique_lock lock(gate_->mutex);
        gate_->thawed.wait(lock, [&] { return !gate_->frozen; });
        return file_.Write(bytes, count);
    }
    bool Close() override { return file_.Close(); }
    bool IsOpen() const override { return file_.IsOpen(); }
    std::string LastError() const override { return file_.LastError(); }
    DiskPush SyncJob() override { return file_.SyncJob(); }

  private:
    std::shared_ptr<Gate> gate_;
    OsRecordFile file_;
};

// A frozen disk never holds up the receive path: the records wait in the queue with the
// times they came at, go to the file when the disk thaws, and what a full queue cannot take
// is lost, counted and told. An exit does not hang on the frozen disk.
TEST_F(CsvRecorderTest, AFrozenDiskNeverHoldsUpTheReceivePath) {
    const std::string line = ";00:00:00;10;1,250;12,000;13,250;-10,750;\r\n";
    auto gate = std::make_shared<FrozenDiskFile::Gate>();
    auto file = std::make_unique<FrozenDiskFile>(gate);
    const std::weak_ptr<bool> alive = file->alive;
    {
        CsvRecorder frozen(RegionalSettings::Polish(), std::move(file),
                           RecordQueue{10 * line.size()});
        frozen.Options().saveDate = false;
        frozen.Options().decimals = 3;
        std::vector<std::string> told;
        frozen.OnWriteFailing = [&] { told.push_back("failing: " + frozen.WriteFailure()); };
        frozen.OnWritingAgain = [&] {
            told.push_back("again: " + std::to_string(frozen.LostInFailure()));
        };
        frozen.file_name_editChange(Path("frozen.csv"));
        frozen.save_buttonClick();
        gate->Set(true);
        for (int i = 0; i < 25; ++i) {  // a test that hangs here has its answer
            clock.now = {2014, 5, 30, 8, 0, i, 0};
            frozen.RecordMeasurement(Stamped(kSample));
            frozen.FlushTick();
        }
        EXPECT_TRUE(frozen.WriteFailing());
        EXPECT_EQ(frozen.LostRecords(), 15u);  // ten fit in the queue
        gate->Set(false);
        Settle(frozen);
        clock.now.second = 30;
        frozen.RecordMeasurement(Stamped(kSample));
        frozen.FlushTick();  // pushed to the disk
        Settle(frozen);
        EXPECT_EQ(told, (std::vector<std::string>{
                            "failing: the disk does not take the records in time", "again: 15"}));
        std::vector<int> counters{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 25};
        EXPECT_EQ(Counters("frozen.csv"), counters);
        const std::string content = ReadFile(Path("frozen.csv"));
        EXPECT_NE(content.find(";08:00:09;9;"), std::string::npos);  // the time it came at
        EXPECT_NE(content.find(";08:00:30;25;"), std::string::npos);

        gate->Set(true);
        frozen.RecordMeasurement(Stamped(kSample));  // the one not known to be on the disk
        EXPECT_FALSE(frozen.PushNow(std::chrono::milliseconds(200), nullptr));
        EXPECT_EQ(frozen.LostRecords(), 16u);
    }  // the disk timed out once: the writer is left to it at once
    gate->Set(false);
    AwaitEnd(alive);
}

// The window's two ticks on their own timers: a display tick every 0.04 s that also takes a
// record, and the statistics tick that pushes to the disk once a second. A slow push must
// not stretch the display tick.
TEST_F(CsvRecorderTest, SlowDiskNeverHoldsUpTheDisplayTick) {
    auto pushedOn = std::make_shared<TestDiskFile::Threads>();
    auto file = std::make_unique<TestDiskFile>(pushedOn, std::chrono::milliseconds(2000));
    std::chrono::steady_clock::duration longestGap{};
    {
        CsvRecorder slow(RegionalSettings::Polish(), std::move(file));
        slow.file_name_editChange(Path("slow.csv"));
        slow.save_buttonClick();
        EventLoop loop;
        auto last = std::chrono::steady_clock::now();
        THiResTimer display(loop, 0.04);
        display.SetNeedSynchronization(true);
        display.SetOnTimer([&](THiResTimer&) {
            const auto now = std::chrono::steady_clock::now();
            longestGap = std::max(longestGap, now - last);
            last = now;
            slow.RecordMeasurement(Stamped(kSample));
        });
        THiResTimer statistics(loop, 1.0);
        statistics.SetNeedSynchronization(true);
        statistics.SetOnTimer([&](THiResTimer&) { slow.FlushTick(); });
        loop.RunFor(std::chrono::milliseconds(3500));
        display.SetEnabled(false);
        statistics.SetEnabled(false);
        slow.CloseRecordFile();
    }  // the recorder waits for the push that still runs
    EXPECT_LT(longestGap, std::chrono::milliseconds(1000));  // a push holds it up 2 s
    ASSERT_FALSE(pushedOn->empty());
    EXPECT_LE(pushedOn->size(), 2u);  // one push at a time: never piled up behind the disk
    for (const std::thread::id id : *pushedOn) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace quorvel
