/*
 * Builds the text of seal lines. Each Members function returns a member list that begins with
 * "type" and "time". SealChain::Line wraps that list with "prev" and, when a key is given, with a
 * signature. SignedTextOf undoes the last step, so a reader can recover the exact bytes that were
 * signed. SealChain keeps the previous line's hash between calls, so lines must be made in file
 * order, and After must come first when an existing seal is continued.
 */
#include "seal/seal_line.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "json/json_text.h"

namespace quorvel {
namespace {

// Line always appends this member last, so SignedTextOf can find it with rfind. The leading comma
// keeps it from matching as the first member.
constexpr std::string_view kSignatureMember = ",\"signature\":\"";

}  // namespace

std::string UtcTimeNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[80];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Zero-padded fixed widths
    // keep every stamp the same length.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

namespace {

std::string Head(std::string_view type) {
    return "\"type\":" + JsonString(type) + ",\"time\":\"" + UtcTimeNow() + "\"";
}

std::string PairsObject(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string object = "{";
    for (const auto& [name, value] : pairs) {
        // A comma goes before every pair but the first, since size 1 means only "{" so far. No
        // pairs gives "{}".
        if (object.size() > 1) object += ',';
        object += JsonString(name) + ":" + JsonString(value);
    }
    return object + "}";
}

std::string ModuleFacts(const SealRun& run) {
    return ",\"port\":" + JsonString(run.port) + ",\"firmware\":" + JsonString(run.firmware) +
           ",\"parameters\":" + PairsObject(run.parameters);
}

}  // namespace

std::string RunMembers(const SealRun& run, std::string_view publicKey) {
    return Head("run") + ",\"program\":" + JsonString(run.program) +
           ",\"user\":" + JsonString(run.user) + ",\"host\":" + JsonString(run.host) +
           ModuleFacts(run) + ",\"options\":" + PairsObject(run.options) +
           ",\"key\":" + JsonString(publicKey);
}

std::string ModuleMembers(const SealRun& run) {
    return Head("module") + ModuleFacts(run);
}

std::string FileMembers(std::string_view type, const SealedFile& file) {
    return Head(type) + ",\"file\":" + JsonString(file.name) +
           ",\"lines\":" + std::to_string(file.lines) + ",\"bytes\":" + std::to_string(file.bytes) +
           ",\"sha256\":\"" + HexOf(file.sha256) + "\"";
}

std::string RemadeMembers(std::string_view fileName) {
    return Head("remade") + ",\"file\":" + JsonString(fileName);
}

std::string EndMembers() {
    return Head("end");
}

void SealChain::After(std::string_view lastLine) {
    // An empty lastLine leaves prev_ empty, as for a seal's first line. Otherwise the hash covers
    // the line with its line end, just as Line hashes the lines it makes.
    prev_ = lastLine.empty() ? std::string() : Sha256Hex(lastLine);
}

std::string SealChain::Line(std::string_view members, const SealKey* key) {
    std::string line = "{\"prev\":\"" + prev_ + "\"," + std::string(members);
    if (key) {
        // The signature covers the line as it would read unsigned, "{...members}\n". SignedTextOf
        // rebuilds exactly this text.
        const std::string signature = key->Sign(line + "}\n");
        line += kSignatureMember;
        line += signature;
        line += '"';
    }
    line += "}\n";
    // The next line's "prev" is the hash of this complete line, signature and line end included.
    prev_ = Sha256Hex(line);
    return line;
}

std::optional<SignedText> SignedTextOf(std::string_view line) {
    if (line.size() < 2 || line.substr(line.size() - 2) != "}\n") return std::nullopt;
    const size_t member = line.rfind(kSignatureMember);
    if (member == std::string_view::npos) return std::nullopt;
    const size_t start = member + kSignatureMember.size();
    // A signed line ends with `"}\n`, so its closing quote sits three bytes from the end: for
    // `..."AB"}\n` of size 20 it is at index 17.
    const size_t end = line.size() - 3;  // the closing quote of the signature
    if (end < start || line[end] != '"') return std::nullopt;
    SignedText signedText;
    // Dropping the member and putting back "}\n" gives the text Line passed to Sign.
    signedText.text.assign(line.substr(0, member));
    signedText.text += "}\n";
    signedText.signature.assign(line.substr(start, end - start));
    // Base64 never holds a quote, so a quote here means the text is not a signature as Line writes
    // one.
    if (signedText.signature.find('"') != std::string::npos) return std::nullopt;
    return signedText;
}

}  // namespace quorvel
