/*
 * Exercises ProfileFile, which reads and writes sectioned key=value settings files, along with
 * ParseProfileInteger and the UTF-8/UTF-16LE converters. The fixture gives each test a fresh
 * temporary path and deletes it afterwards. Write and Read move raw bytes in binary mode, so CRLF
 * line ends and encoding marks reach the disk unchanged. Reading tests check lookup, trimming,
 * quotes, a length cap and integer forms. Writing tests compare the exact bytes left on disk,
 * including after a refused or failed write.
 */
#include "settings/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        // A random number in the name keeps test runs that share the temporary directory from
        // using one file.
        path = fs::temp_directory_path() / ("quorvel-profile-" + std::to_string(seed()) + ".ini");
    }
    // Some tests never create the file; removing a missing path returns false rather than
    // throwing.
    void TearDown() override { fs::remove(path); }
    // The temporary stream is flushed and closed at the end of the statement, so a ProfileFile
    // made on the next line sees every byte.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path path;
};

TEST_F(ProfileFileTest, ReadingRules) {
    Write(
        "; comment\r\n[Other]\r\nKey=other\r\n[OPTIONS]\r\n  key  =  spaced value  \r\n"
        "Quoted=\"in quotes\"\r\nSingle='x'\r\nHalf=\"open\r\nHex=0x1F\r\nNeg=-12\r\n"
        "Word=yes\r\nEmpty=\r\nLong=" +
        std::string(3000, 'a') + "\r\n");
    ProfileFile file(path.string());
    // The section was written as OPTIONS and the key as key, so lookup ignores case; spaces around
    // key and value are trimmed while inner ones stay.
    EXPECT_EQ(file.ReadString("options", "KEY", "-"), "spaced value");
    EXPECT_EQ(file.ReadString("Options", "Quoted", "-"), "in quotes");
    EXPECT_EQ(file.ReadString("Options", "Single", "-"), "x");
    // A quote with no closing partner is kept as part of the value.
    EXPECT_EQ(file.ReadString("Options", "Half", "-"), "\"open");
    EXPECT_EQ(file.ReadString("Options", "Missing", "fallback"), "fallback");
    EXPECT_EQ(file.ReadString("Nowhere", "Key", "fallback"), "fallback");
    // The 3000-character value comes back cut to 2047 characters.
    EXPECT_EQ(file.ReadString("Options", "Long", "").size(), 2047u);
    EXPECT_EQ(file.ReadInteger("Options", "Hex", 0), 31);
    EXPECT_EQ(file.ReadInteger("Options", "Neg", 0), -12);
    // Text that is not an integer, like an empty value or a missing one, yields the default.
    EXPECT_EQ(file.ReadInteger("Options", "Word", 7), 7);
    EXPECT_EQ(file.ReadInteger("Options", "Empty", 7), 7);
    EXPECT_EQ(file.ReadInteger("Other", "Key", 7), 7);
}

TEST_F(ProfileFileTest, WritingReplacesInPlaceAndAppendsAtTheEndOfTheSection) {
    Write("[Options]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nC=3\r\n");
    ProfileFile file(path.string());
    // The existing B line is replaced where it stands and takes the spelling b, as the expected
    // bytes show.
    EXPECT_TRUE(file.WriteString("Options", "b", "20"));
    // D goes after the last key of Options, ahead of the blank line before [Other].
    EXPECT_TRUE(file.WriteString("Options", "D", "4"));
    // A section that does not exist is appended at the end of the file with its key.
    EXPECT_TRUE(file.WriteString("New", "E", "5"));
    EXPECT_EQ(Read(), "[Options]\r\nA=1\r\nb=20\r\nD=4\r\n\r\n[Other]\r\nC=3\r\n[New]\r\nE=5\r\n");
    // The path is a regular file, so no folder can exist beneath it and the write must fail.
    ProfileFile nowhere((path / "missing" / "x.ini").string());
    EXPECT_FALSE(nowhere.WriteString("Options", "A", "1"));
}

TEST(ProfileInteger, Forms) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // 2147483648 is one past the largest int32_t and is rejected rather than wrapped; 0x with no
    // digits also fails.
    const Case cases[] = {{"10", true, 10},
                          {" -1 ", true, -1},
                          {"0x3", true, 3},
                          {"0X1f", true, 31},
                          {"2147483647", true, 2147483647},
                          {"2147483648", false, 0},
                          {"", false, 0},
                          {"yes", false, 0},
                          {"1.5", false, 0},
                          {"0x", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t value = 0;
        EXPECT_EQ(ParseProfileInteger(c.text, value), c.ok);
        // The value is compared only on success, since nothing is promised about it after a
        // failure.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// What editors and full disks do to a settings file: a byte-order mark is passed over, and a
// write that cannot be completed leaves the old file whole.
TEST_F(ProfileFileTest, ByteOrderMarkAndAFailedWrite) {
    Write("\xEF\xBB\xBF[Options]\r\nCh1Unit=bar\r\n[Other]\r\nKeep=this\r\n");
    ProfileFile file(path.string());
    EXPECT_EQ(file.ReadString("Options", "Ch1Unit", "-"), "bar");
    ASSERT_TRUE(file.WriteString("Options", "Ch2Unit", "V"));
    // The expected bytes carry no byte-order mark, so the rewritten file is left without one.
    EXPECT_EQ(Read(), "[Options]\r\nCh1Unit=bar\r\nCh2Unit=V\r\n[Other]\r\nKeep=this\r\n");

    // The new file cannot be made (a folder stands in its place): nothing of the old is lost.
    const fs::path blocker = path.string() + ".new";
    fs::create_directory(blocker);
    EXPECT_FALSE(file.WriteString("Options", "Ch1Unit", "kPa"));
    EXPECT_EQ(Read(), "[Options]\r\nCh1Unit=bar\r\nCh2Unit=V\r\n[Other]\r\nKeep=this\r\n");
    // TearDown removes only the settings file, so the folder has to go here.
    fs::remove(blocker);
}

// Settings files from other editors: Notepad's "Unicode" is read and kept UTF-16, a link
// is written through to its target, and a file of absurd size is neither read nor written.
TEST_F(ProfileFileTest, FilesFromOtherEditors) {
    const std::string utf16 = "\xFF\xFE" + Utf8ToUtf16Le(
                                               "[Options]\r\nCh1Name=Napięcie 😀\r\n"
                                               "KeepConnection=1\r\n");
    Write(utf16);
    ProfileFile file(path.string());
    EXPECT_EQ(file.ReadString("Options", "Ch1Name", "-"), "Napięcie 😀");
    // Snapshot() answers lookups the same way as the file itself.
    EXPECT_EQ(file.Snapshot().ReadInteger("Options", "KeepConnection", 0), 1);
    ASSERT_TRUE(file.WriteString("Options", "Ch2Name", "Prąd"));
    // The rewritten file keeps its UTF-16LE form and its mark, with the new key encoded the same
    // way.
    EXPECT_EQ(Read(), "\xFF\xFE" + Utf8ToUtf16Le("[Options]\r\nCh1Name=Napięcie 😀\r\n"
                                                 "KeepConnection=1\r\nCh2Name=Prąd\r\n"));

#ifndef _WIN32  // making a link asks Windows for a privilege a user lacks
    const fs::path target = path.string() + ".target";
    std::ofstream(target, std::ios::binary) << "[Options]\r\nA=1\r\n";
    // create_symlink fails if the name is already taken, so the file is removed first.
    fs::remove(path);
    fs::create_symlink(target, path);
    // The same object now meets entirely different contents under its path and works from them, so
    // each call reads the file afresh.
    ASSERT_TRUE(file.WriteString("Options", "A", "2"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(Read(), "[Options]\r\nA=2\r\n");
    fs::remove(path);
    fs::remove(target);
#endif

    Write("[Options]\r\nA=1\r\n");
    // TooLarge compares the current size against kMaxBytes; one byte over is enough to refuse both
    // reading and writing.
    fs::resize_file(path, ProfileFile::kMaxBytes + 1);  // sparse: nothing is written
    EXPECT_TRUE(file.TooLarge());
    EXPECT_EQ(file.ReadString("Options", "A", "-"), "-");
    EXPECT_FALSE(file.WriteString("Options", "A", "2"));
    EXPECT_EQ(fs::file_size(path), ProfileFile::kMaxBytes + 1);
}

TEST(ProfileText, Utf16RoundTrip) {
    // The empty string and a character outside the Basic Multilingual Plane, which needs a
    // surrogate pair, are covered.
    for (const char* text : {"", "ascii", "Łódź ąę", "😀 z", "\xE2\x82\xAC"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le(text)), text);
    }
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xD8", 2)), "\xEF\xBF\xBD");  // a lone surrogate
}

// A program folder with Polish letters, as C:\Users\Michał has: the file is found, read and
// written by its UTF-8 name, and its ANSI contents stay as they are.
TEST(ProfileFileFolder, PolishLettersInThePath) {
    std::random_device seed;
    const fs::path folder =
        fs::temp_directory_path() / fs::path(u8"quorvel-Łódź ąę") / std::to_string(seed());
    fs::create_directories(folder);
    const fs::path path = folder / "config.ini";
    const std::u8string utf8 = path.u8string();
    // ProfileFile takes the name as UTF-8 bytes in a std::string, copied here from the u8string.
    ProfileFile file(std::string(utf8.begin(), utf8.end()));
    EXPECT_FALSE(file.Exists());
    ASSERT_TRUE(file.WriteString("Options", "FileName", "pomiary.csv"));
    EXPECT_TRUE(file.Exists());
    {
        // This line is written outside ProfileFile; the later write must carry its byte through
        // unchanged.
        std::ofstream(path, std::ios::binary | std::ios::app) << "Ch1Unit=\xB3\r\n";  // "ł" in 1250
    }
    EXPECT_EQ(file.ReadString("Options", "FileName", "-"), "pomiary.csv");
    ASSERT_TRUE(file.WriteString("Options", "Ch2Unit", "bar"));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "[Options]\r\nFileName=pomiary.csv\r\nCh1Unit=\xB3\r\nCh2Unit=bar\r\n");
    in.close();
    // The parent is the folder with Polish letters, so the random subfolder and the file go with
    // it.
    fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace quorvel
