#pragma once

// The audit log of what was done with the program: audit.log in the user's settings folder,
// JSON Lines chained and signed as a seal's are, appended to by every copy of the program the
// user runs, never rewritten:
//   {"prev":"9f2c...","type":"parameter","time":"2026-12-14T09:00:00Z","user":"jan",
//    "host":"stanowisko3","name":"umin1","old":"0,00","new":"1,50","port":"COM3",
//    "key":"MCowBQYDK2VwAyEA...","signature":"..."}
// Types: "parameter" (name, old, new, port: a module parameter written), "recording" (state
// "started" or "stopped", file), "option" (option, old, new: the window's settings as saved),
// "alarm-acknowledged" (name), "clock" (step: the seconds the system clock stepped by while
// recording, beside the steady clock).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "seal/seal_verifier.h"

namespace quorvel {

inline constexpr const char* kAuditLogFile = "audit.log";

using AuditFields = std::vector<std::pair<std::string, std::string>>;

// The user's audit log: UserSettingsFolder()/audit.log.
std::string AuditLogPath();

// Appends one entry to the user's audit log, signed with the user's key; false, with why in
// `error`, when it cannot. A field may not take the name of a member every entry has (prev,
// type, time, user, host, key, signature).
bool WriteAudit(std::string_view type, const AuditFields& fields, std::string& error);
// The same, a failure told to the front end (SetAuditFailureHandler).
void Audit(std::string_view type, const AuditFields& fields);
// Where an entry that could not be written is told: the front end's messages. Set once, at
// the start.
void SetAuditFailureHandler(std::function<void(const std::string& error)> tell);

struct AuditEntry {
    std::string time;  // UTC, as written
    std::string user;
    std::string type;
    AuditFields fields;  // the entry's own members, in the order of their names
};

struct AuditLog {
    SealVerdict verdict;  // "audit.log: intact: N entries, FIRST..LAST, key ..." or findings
    std::vector<AuditEntry> entries;
};

// The log at `path`, its chain and signatures checked (`requiredKey`: every entry must be
// signed by it).
AuditLog ReadAuditLog(const std::string& path, const std::optional<std::string>& requiredKey);

}  // namespace quorvel
