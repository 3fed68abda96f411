#include <optional>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "seal/audit_log.h"
#include "seal/seal_key.h"
#include "seal/seal_verifier.h"

namespace quorvel {

// Checks the seals of a recording's files, or of the audit log with --audit, prints the log's
// entries and all findings, and maps the verdict's standing to the exit code.
int VerifyCommand(CliSession& s, const CliOptions& o) {
    std::optional<std::string> key;
    // With no key given, key stays nullopt and is passed on that way.
    if (!o.key.empty()) {
        std::string error;
        key = PublicKeyOfPem(o.key, error);
        if (!key) {
            s.err << "quorvel-cli: " << error << '\n';
            return kExitUsage;
        }
    }
    SealVerdict verdict;
    if (o.audit) {
        const AuditLog log = ReadAuditLog(AuditLogPath(), key);
        // Each audit entry is one line: time, user, type, then its fields as name=value, all
        // before the findings.
        for (const AuditEntry& entry : log.entries) {
            s.out << entry.time << ' ' << entry.user << ' ' << entry.type;
            for (const auto& [name, value] : entry.fields) s.out << ' ' << name << '=' << value;
            s.out << '\n';
        }
        verdict = log.verdict;
    } else {
        verdict = VerifyRecording(o.files, key);
    }
    for (const std::string& finding : verdict.findings) {
        s.out << finding << '\n';
    }
    switch (verdict.standing) {
        case SealVerdict::Standing::Intact:
            return kExitOk;
        case SealVerdict::Standing::UnsealedTail:
            return kExitUnsealedTail;
        case SealVerdict::Standing::Broken:
            // Broken falls through to the return below the switch, as any standing not listed
            // would.
            break;
    }
    return kExitNotIntact;
}

}  // namespace quorvel
