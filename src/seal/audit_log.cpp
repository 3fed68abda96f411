/*
 * Writes and reads the user's audit log. WriteAudit builds an entry's members, loads the user's
 * key once per settings folder, and hands AppendToChain a callback that chains the new line to the
 * file's last line while the file is held against other programs. AuditMutex keeps this program's
 * own threads to one write at a time and also guards the key cache and the failure handler. Audit
 * wraps WriteAudit and reports a failure through the handler set by SetAuditFailureHandler.
 * ReadAuditLog walks the file with ChainReader, turns each readable line into an entry, and turns
 * the chain's findings into a verdict.
 */
#include "seal/audit_log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "json/json_text.h"
#include "platform/machine_identity.h"
#include "platform/utf8_path.h"
#include "seal/chain_reader.h"
#include "seal/seal_file.h"
#include "seal/seal_key.h"
#include "seal/seal_line.h"

namespace quorvel {
namespace {

std::mutex& AuditMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& FailureHandler() {
    static std::function<void(const std::string&)> tell;
    return tell;
}

// The user's key, read once for each settings folder asked.
std::shared_ptr<const SealKey> KeyOf(const std::string& folder, std::string& error) {
    // A failed load leaves a null entry here, so the next write tries again; this is only called
    // from WriteAudit, with AuditMutex held.
    static std::map<std::string, std::shared_ptr<const SealKey>> keys;
    std::shared_ptr<const SealKey>& key = keys[folder];
    if (!key) key = SealKey::LoadOrMake(folder, error);
    return key;
}

const char* const kCommonMembers[] = {"prev", "type", "time", "user", "host", "key", "signature"};

}  // namespace

std::string AuditLogPath() {
    return UserSettingsFolder() + "/" + kAuditLogFile;
}

bool WriteAudit(std::string_view type, const AuditFields& fields, std::string& error) {
    std::lock_guard lock(AuditMutex());
    const std::string folder = UserSettingsFolder();
    std::error_code made;
    std::filesystem::create_directories(Utf8Path(folder), made);
    const std::shared_ptr<const SealKey> key = KeyOf(folder, error);
    if (!key) return false;
    // Members come in a fixed order: type, time, user and host, then the fields as given, then the
    // key.
    std::string members = std::string("\"type\":") + JsonString(type) + ",\"time\":\"" +
                          UtcTimeNow() + "\",\"user\":" + JsonString(UserName()) +
                          ",\"host\":" + JsonString(HostName());
    // Every field is checked before any is added, so a rejected entry writes nothing at all.
    for (const auto& [name, value] : fields) {
        if (std::find(std::begin(kCommonMembers), std::end(kCommonMembers), name) !=
            std::end(kCommonMembers)) {
            error = "the entry's field \"" + name + "\" is a member of every entry";
            return false;
        }
    }
    for (const auto& [name, value] : fields)
        members += "," + JsonString(name) + ":" + JsonString(value);
    members += ",\"key\":" + JsonString(key->PublicKey());
    return AppendToChain(
        folder + "/" + kAuditLogFile,
        [&](std::string_view lastLine) {
            SealChain chain;
            chain.After(lastLine);
            return chain.Line(members, key.get());
        },
        error);
}

void Audit(std::string_view type, const AuditFields& fields) {
    std::string error;
    if (WriteAudit(type, fields, error)) return;
    // The handler is copied under the lock and called outside it, so a handler that itself audits
    // or sets a handler does not deadlock on the non-recursive mutex.
    std::function<void(const std::string&)> tell;
    {
        std::lock_guard lock(AuditMutex());
        tell = FailureHandler();
    }
    if (tell) tell(AuditLogPath() + ": " + error);
}

void SetAuditFailureHandler(std::function<void(const std::string& error)> tell) {
    std::lock_guard lock(AuditMutex());
    FailureHandler() = std::move(tell);
}

AuditLog ReadAuditLog(const std::string& path, const std::optional<std::string>& requiredKey) {
    AuditLog log;
    SealVerdict& verdict = log.verdict;
    std::ifstream in(Utf8Path(path), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // A file that cannot be opened leaves the stream failed, while an opened empty one does not;
    // that picks the message.
    if (text.empty()) {
        verdict.findings.push_back(std::string(kAuditLogFile) + ": " +
                                   (in ? "the log is empty" : "no audit log"));
        return log;
    }
    std::vector<std::string> findings;
    ChainReader chain(kAuditLogFile, requiredKey, findings);
    chain.ReadAll(text, [&](size_t, const std::optional<JsonObject>& object) {
        if (!object) return;
        AuditEntry entry;
        entry.time = JsonStringMember(*object, "time").value_or("?");
        entry.user = JsonStringMember(*object, "user").value_or("?");
        entry.type = JsonStringMember(*object, "type").value_or("?");
        // Any member not in kCommonMembers counts as one of the entry's own fields and is kept
        // with its value's text.
        for (const auto& [name, value] : *object) {
            if (std::find(std::begin(kCommonMembers), std::end(kCommonMembers), name) ==
                std::end(kCommonMembers)) {
                entry.fields.emplace_back(name, value.text);
            }
        }
        log.entries.push_back(std::move(entry));
    });
    // This is the fingerprint of the key last in force, not of every key the chain named.
    verdict.fingerprint = KeyFingerprint(chain.Key());
    if (!findings.empty()) {
        verdict.standing = SealVerdict::Standing::Broken;
        verdict.findings = std::move(findings);
        return log;
    }
    // With no findings at least one entry was read, because an unreadable or cut line would have
    // been a finding, so front and back exist. For example, three entries under one key give
    // "audit.log: intact: 3 entries, T1..T3, key F".
    verdict.standing = SealVerdict::Standing::Intact;
    std::string keys;
    for (const std::string& key : chain.Keys()) {
        keys += (keys.empty() ? "" : ", ") + KeyFingerprint(key);
    }
    verdict.findings.push_back(std::string(kAuditLogFile) +
                               ": intact: " + std::to_string(log.entries.size()) + " entries, " +
                               log.entries.front().time + ".." + log.entries.back().time +
                               (chain.Keys().size() > 1 ? ", keys " : ", key ") + keys);
    return log;
}

}  // namespace quorvel
