/*
 * Checks the signed audit log: entries written from two threads form one intact chain, an edited
 * or removed line is found and placed, and a failed write reaches the failure handler. Each test
 * points the settings folder, where the log and its key live, at a fresh temporary folder through
 * the platform's environment variable, and restores it afterwards.
 */
#include "seal/audit_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/machine_identity.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings folder of the test's own, for the log and its key.
class AuditLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        // A random suffix keeps test runs apart in the shared temporary folder.
        dir = fs::temp_directory_path() / ("quorvel-audit-" + std::to_string(seed()));
        saved = UserSettingsFolder();
        Point(dir);
    }
    void TearDown() override {
        // The variable is set back, to the parent of the saved settings folder, before dir is
        // removed, so later code does not point into a deleted folder.
        Point(fs::path(saved).parent_path());
        fs::remove_all(dir);
    }
    static void Point(const fs::path& folder) {
#ifdef _WIN32
        _putenv_s("APPDATA", folder.string().c_str());
#else
        setenv("XDG_CONFIG_HOME", folder.string().c_str(), 1);
#endif
    }

    fs::path dir;
    std::string saved;
};

// Entries from two threads at once (a window and a command line share the log): one chain,
// every entry in it, each found where it was changed.
TEST_F(AuditLogTest, OneChainOfEveryEntryAndEachChangeFound) {
    // Audit reports failures only through the handler, while WriteAudit returns them, so both
    // writing paths meet in one log.
    std::thread other([] {
        for (int i = 0; i < 20; ++i) Audit("option", {{"option", "B" + std::to_string(i)}});
    });
    for (int i = 0; i < 20; ++i) {
        std::string error;
        ASSERT_TRUE(WriteAudit("parameter", {{"name", "uart"}, {"new", std::to_string(i)}}, error))
            << error;
    }
    other.join();
    const std::string path = AuditLogPath();
    AuditLog log = ReadAuditLog(path, std::nullopt);
    ASSERT_EQ(log.verdict.standing, SealVerdict::Standing::Intact)
        << ::testing::PrintToString(log.verdict.findings);
    // 20 option entries from the other thread and 20 parameter entries from this one.
    ASSERT_EQ(log.entries.size(), 40u);
    // rfind at position 0 tests only that the summary starts with this prefix; the rest of the
    // line is not compared.
    EXPECT_EQ(log.verdict.findings[0].rfind("audit.log: intact: 40 entries, ", 0), 0u);
    EXPECT_EQ(log.entries[0].user, UserName());
    // The first parameter entry is this thread's first write, so its new value is "0", however the
    // other thread's entries fell between.
    const AuditEntry& parameter =
        *std::find_if(log.entries.begin(), log.entries.end(),
                      [](const AuditEntry& e) { return e.type == "parameter"; });
    EXPECT_EQ(parameter.fields, (AuditFields{{"name", "uart"}, {"new", "0"}}));

    // An entry changed, then one taken out.
    std::string text = ReadFile(path);
    const size_t third = text.find('\n', text.find('\n') + 1) + 1;
    // Adding 8 steps over the seven characters of "type": and the opening quote. The XOR then
    // flips the low bit of the type's first letter, so the line no longer matches its signature.
    text[text.find("\"type\":", third) + 8] ^= 1;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    log = ReadAuditLog(path, std::nullopt);
    EXPECT_EQ(log.verdict.standing, SealVerdict::Standing::Broken);
    EXPECT_EQ(log.verdict.findings,
              (std::vector<std::string>{"audit.log: line 3: the signature does not match",
                                        "audit.log: line 3 edited"}));
    text.erase(third, text.find('\n', third) + 1 - third);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(ReadAuditLog(path, std::nullopt).verdict.findings,
              std::vector<std::string>{"audit.log: line 2 edited"});
}

TEST_F(AuditLogTest, AnEntryThatCannotBeWrittenIsTold) {
    // A folder at the log's path makes the write fail.
    fs::create_directories(fs::path(AuditLogPath()));  // a folder in its place
    std::vector<std::string> told;
    SetAuditFailureHandler([&](const std::string& error) { told.push_back(error); });
    Audit("recording", {{"state", "started"}});
    // Cleared so the lambda, which holds a reference to the local vector, is not called after this
    // test.
    SetAuditFailureHandler(nullptr);
    ASSERT_EQ(told.size(), 1u);
    // Exactly one report for the one failing entry, naming the log.
    EXPECT_NE(told[0].find("audit.log: "), std::string::npos) << told[0];
}

}  // namespace
}  // namespace quorvel
