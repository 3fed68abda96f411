/*
 * Records two runs of 40 measurements with CsvRecorder, each split into four parts with a signed
 * seal file beside them, then checks VerifyRecording on them. One test checks an untouched run.
 * Another applies each kind of change to its own copy of the run and looks for the expected
 * standing and findings. The rest cover a seal that cannot be written and a run re-signed under a
 * second key. The key comes from the user settings folder, which the last test moves through the
 * platform's environment variable to make that second key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>

#include "platform/machine_identity.h"
#include "record/csv_recorder.h"
#include "seal/seal_key.h"
#include "seal/seal_verifier.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Standing = SealVerdict::Standing;

// Reads the whole file as bytes, so "\r\n" endings survive.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// getline drops each "\n" and it is put back, so Joined restores the text. A "\r" before it stays
// in the line, and a last line without a newline gains one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// The user's settings folder, where the sealing key is, for what follows.
void SetUserSettingsFolder(const fs::path& folder) {
#ifdef _WIN32
    _putenv_s("APPDATA", folder.string().c_str());
#else
    setenv("XDG_CONFIG_HOME", folder.string().c_str(), 1);
#endif
}

// `count` records at one a second from 09:00:00, the disk looked at after every fifth as the
// once-a-second tick does; then the recording switched off.
void RecordAndEnd(CsvRecorder& recorder, int count, float first) {
    // The first click starts a recording; the one after the loop ends it.
    recorder.save_buttonClick();
    MeasurementSet m{0.0f, 12.0f, 13.25f, -10.75f, 0, 0, {}};
    for (int i = 0; i < count; ++i) {
        // The second is i, so 40 records run from 09:00:00 to 09:00:39, the range the intact
        // finding states.
        m.Time = {2026, 12, 14, 9, 0, i, 0};
        // Ch1 is the only value that changes with i. Two runs with different first values
        // therefore share their times but differ in every record line.
        m.Ch1 = first + static_cast<float>(i);
        recorder.RecordMeasurement(m);
        if (i % 5 == 4) {
            recorder.FlushTick();
            // Waits for the writer so each checkpoint is on disk before more records arrive.
            ASSERT_TRUE(recorder.WaitForWriter(std::chrono::seconds(10)));
        }
    }
    recorder.save_buttonClick();
    // Waits for the close and end lines to be written before anything reads the files.
    ASSERT_TRUE(recorder.WaitForWriter(std::chrono::seconds(10)));
}

// 40 records in parts of ten, r_0.csv to r_3.csv: each part's header is line 1 and its records
// lines 2 to 11, with a checkpoint at its line 6 and at its line 11, then its close; the run
// is ended.
void RecordRun(const fs::path& folder, float first) {
    fs::create_directories(folder);
    CsvRecorder recorder(RegionalSettings::Polish());
    // With cutting on and numbering from 0, the base name r.csv gives parts r_0.csv onward and the
    // seal r.seal.
    recorder.Options().cutFile = true;
    recorder.file_cntChange(0);
    recorder.file_name_editChange((folder / "r.csv").string());
    RecordAndEnd(recorder, 40, first);
}

class SealTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("quorvel-seal-" + std::to_string(seed()));
        // Both runs have the same times; only Ch1 differs, 1 to 40 against 100 to 139.
        RecordRun(dir / "run", 1.0f);
        RecordRun(dir / "other", 100.0f);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The run copied to a folder of the case's own, to be changed.
    fs::path CopyOfRun(const std::string& name) const {
        const fs::path copy = dir / name;
        // Copies the files directly inside the run folder, which is all a run holds.
        fs::copy(dir / "run", copy);
        return copy;
    }

    fs::path dir;
};

std::string FingerprintOfUsersKey() {
    std::string error;
    const std::shared_ptr<const SealKey> key = SealKey::LoadOrMake(UserSettingsFolder(), error);
    // On failure the error text is returned instead, so a comparison against it fails and shows
    // why.
    return key ? KeyFingerprint(key->PublicKey()) : error;
}

TEST_F(SealTest, ARecordingAsWrittenIsIntact) {
    const fs::path run = dir / "run";
    // Any part's path stands for the whole recording: r_2.csv here brings in all four files.
    const SealVerdict verdict = VerifyRecording({(run / "r_2.csv").string()}, std::nullopt);
    EXPECT_EQ(verdict.standing, Standing::Intact);
    ASSERT_EQ(verdict.findings.size(), 1u);
    EXPECT_EQ(verdict.findings[0],
              "intact: 40 records in 4 files, 2026-12-14 09:00:00..2026-12-14 09:00:39, key " +
                  FingerprintOfUsersKey());
    // Each part as its own lines say: checkpoints at lines 6 and 11, then its close.
    const std::vector<std::string> seal = Lines(ReadFile(run / "r.seal"));
    // One first line, three lines per part (two checkpoints and a close), and the end line: 1 + 12
    // + 1 = 14.
    ASSERT_EQ(seal.size(), 1u + 4 * 3 + 1);
    EXPECT_NE(seal[1].find("\"type\":\"checkpoint\",\"time\":"), std::string::npos) << seal[1];
    EXPECT_NE(seal[1].find("\"file\":\"r_0.csv\",\"lines\":6,"), std::string::npos) << seal[1];
    EXPECT_NE(seal[3].find("\"type\":\"close\""), std::string::npos) << seal[3];
    EXPECT_NE(seal.back().find("\"type\":\"end\""), std::string::npos) << seal.back();
}

// Every way a recording can be made to differ from what was written, with what verify says
// and where.
TEST_F(SealTest, EveryChangeIsFoundAndPlaced) {
    // line is 1-based; edit receives the 0-based index.
    const auto editLine = [](const fs::path& file, size_t line, auto&& edit) {
        std::vector<std::string> lines = Lines(ReadFile(file));
        edit(lines, line - 1);
        WriteFile(file, Joined(lines));
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& run, const fs::path& other)> change;
        Standing standing;
        std::vector<std::string> findings;  // each among what verify says
    };
    const Case cases[] = {
        {"a digit changed",
         [&](const fs::path& run, const fs::path&) {
             editLine(run / "r_1.csv", 9, [](auto& lines, size_t i) { lines[i][21] ^= 1; });
         },
         Standing::Broken,
         {"r_1.csv: altered within lines 7-11"}},
        {"a line removed",
         [&](const fs::path& run, const fs::path&) {
             editLine(run / "r_2.csv", 3,
                      [](auto& lines, size_t i) { lines.erase(lines.begin() + i); });
         },
         Standing::Broken,
         {"r_2.csv: altered within lines 1-6"}},
        {"a line added",
         [&](const fs::path& run, const fs::path&) {
             editLine(run / "r_0.csv", 8,
                      [](auto& lines, size_t i) { lines.insert(lines.begin() + i, lines[i]); });
         },
         Standing::Broken,
         {"r_0.csv: altered within lines 7-11"}},
        {"a line appended after the close",
         [&](const fs::path& run, const fs::path&) {
             std::ofstream(run / "r_3.csv", std::ios::binary | std::ios::app)
                 << "2026-12-14;09:00:40;40;41,00;12,00;13,25;-10,75;\r\n";
         },
         Standing::Broken,
         {"r_3.csv: lines added after line 11, after the file was sealed"}},
        {"a part from another run",
         [](const fs::path& run, const fs::path& other) {
             fs::remove(run / "r_1.csv");
             fs::copy_file(other / "r_1.csv", run / "r_1.csv");
         },
         Standing::Broken,
         {"r_1.csv: altered within lines 1-6"}},
        {"parts in another order",
         [](const fs::path& run, const fs::path&) {
             // Swapped through a third name. Each part then holds the other's records, so both
             // fail at their first checkpoint.
             fs::rename(run / "r_1.csv", run / "swap");
             fs::rename(run / "r_2.csv", run / "r_1.csv");
             fs::rename(run / "swap", run / "r_2.csv");
         },
         Standing::Broken,
         {"r_1.csv: altered within lines 1-6", "r_2.csv: altered within lines 1-6"}},
        {"a part missing",
         [](const fs::path& run, const fs::path&) { fs::remove(run / "r_2.csv"); },
         Standing::Broken,
         {"r_2.csv: missing"}},
        {"a part the seal does not name",
         [](const fs::path& run, const fs::path&) {
             fs::copy_file(run / "r_3.csv", run / "r_4.csv");
         },
         Standing::Broken,
         {"r_4.csv: not in the seal of this recording"}},
        {"a seal line edited",
         [&](const fs::path& run, const fs::path&) {
             editLine(run / "r.seal", 3, [](auto& lines, size_t i) {
                 lines[i].replace(lines[i].find("\"lines\":11"), 10, "\"lines\":12");
             });
         },
         Standing::Broken,
         {"r.seal: line 3: the signature does not match", "r.seal: line 3 edited"}},
        {"a signature taken from another line",
         [&](const fs::path& run, const fs::path&) {
             editLine(run / "r.seal", 14, [](auto& lines, size_t i) {
                 const auto signature = [](const std::string& line) {
                     // Everything after the line's last `:"`, taken as the signature and what
                     // closes the line, so the line keeps its shape.
                     return line.substr(line.rfind(":\"") + 2);
                 };
                 const std::string own = signature(lines[i]);
                 lines[i].replace(lines[i].size() - own.size(), own.size(), signature(lines[1]));
             });
         },
         Standing::Broken,
         {"r.seal: line 14: the signature does not match"}},
        {"the seal's lines after a checkpoint lost, as in a crash",
         [&](const fs::path& run, const fs::path&) {
             std::vector<std::string> lines = Lines(ReadFile(run / "r.seal"));
             lines.resize(6);
             WriteFile(run / "r.seal", Joined(lines));
         },
         Standing::UnsealedTail,
         {"intact through line 11 of r_1.csv; the rest is not sealed"}},
        {"no seal",
         [](const fs::path& run, const fs::path&) { fs::remove(run / "r.seal"); },
         Standing::Broken,
         {"r.seal: no seal beside the recording"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh copy (case1, case2 and on), so changes do not add up.
        const fs::path run = CopyOfRun("case" + std::to_string(++number));
        c.change(run, dir / "other");
        const SealVerdict verdict = VerifyRecording({(run / "r_0.csv").string()}, std::nullopt);
        EXPECT_EQ(verdict.standing, c.standing);
        // Each listed finding need only be among what verify says; others may come with it.
        for (const std::string& finding : c.findings) {
            EXPECT_NE(std::find(verdict.findings.begin(), verdict.findings.end(), finding),
                      verdict.findings.end())
                << finding << " not among:\n"
                << ::testing::PrintToString(verdict.findings);
        }
    }
}

// A seal that cannot be written is said, once, and costs no record.
TEST_F(SealTest, ASealThatCannotBeWrittenIsSaidAndLosesNoRecord) {
    const fs::path folder = dir / "blocked";
    // A folder at the seal's path makes every seal write fail.
    fs::create_directories(folder / "r.seal");  // a folder where the seal would be
    CsvRecorder recorder(RegionalSettings::Polish());
    std::vector<std::string> told;
    recorder.OnSealFailing = [&](const std::string& reason) { told.push_back(reason); };
    // Without cutFile, the records stay in the single file r.csv.
    recorder.file_name_editChange((folder / "r.csv").string());
    RecordAndEnd(recorder, 20, 1.0f);
    // Said once, though the recorder writes to the seal at each checkpoint and at the end.
    EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_EQ(recorder.LostRecords(), 0u);
    const std::string records = ReadFile(folder / "r.csv");
    // The header and 20 records, one newline each.
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 21);
}

// A key replaced and the whole run signed anew: every byte matches the new seal, so only the
// key tells, when the user demands the right one.
TEST_F(SealTest, ARunSignedAnewByAnotherKeyIsFoundOnlyByItsKey) {
    std::string error;
    // Loads or makes the key in the current settings folder, before the folder is moved.
    const std::shared_ptr<const SealKey> own = SealKey::LoadOrMake(UserSettingsFolder(), error);
    ASSERT_TRUE(own) << error;
    const std::string settings = UserSettingsFolder();
    const fs::path forger = dir / "forger";
    // The recorder now loads or makes a second key under forger.
    SetUserSettingsFolder(forger);
    // The same first value and fixed times as the real run make the parts byte for byte equal, as
    // the loop below checks.
    RecordRun(dir / "forged", 1.0f);
    // Set back to the parent of the saved settings folder, so own's key is the one used again.
    SetUserSettingsFolder(fs::path(settings).parent_path());
    const fs::path run = CopyOfRun("resigned");
    for (const char* part : {"r_0.csv", "r_1.csv", "r_2.csv", "r_3.csv"}) {
        ASSERT_EQ(ReadFile(run / part), ReadFile(dir / "forged" / part)) << part;
    }
    fs::remove(run / "r.seal");  // MinGW's copy_file does not overwrite on Windows
    fs::copy_file(dir / "forged" / "r.seal", run / "r.seal");

    // With no key demanded, a consistent seal under any key is intact; only the fingerprint shows
    // the other key.
    const SealVerdict unasked = VerifyRecording({(run / "r.seal").string()}, std::nullopt);
    EXPECT_EQ(unasked.standing, Standing::Intact);
    EXPECT_NE(unasked.fingerprint, KeyFingerprint(own->PublicKey()));

    // Demanding own key breaks the verdict at the seal's first line, whose finding names the other
    // key's fingerprint.
    const SealVerdict demanded = VerifyRecording({(run / "r.seal").string()}, own->PublicKey());
    EXPECT_EQ(demanded.standing, Standing::Broken);
    ASSERT_FALSE(demanded.findings.empty());
    EXPECT_EQ(demanded.findings[0],
              "r.seal: line 1: signed by key " + unasked.fingerprint + ", not by the key given");
    // The untouched run still verifies under own key, so the break above comes from the key alone.
    EXPECT_EQ(VerifyRecording({(dir / "run" / "r.seal").string()}, own->PublicKey()).standing,
              Standing::Intact);
}

}  // namespace
}  // namespace quorvel
