/*
 * Names, finds and orders the part files of a split recording by parsing names of the form base,
 * underscore, decimal part number, four-character extension. RecordingParts lists the matching
 * regular files of the path's folder sorted by number; InPartOrder reorders a given list only when
 * every entry parses with one base and extension.
 */
#include "recording/part_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/utf8_path.h"
#include "regional/text_encoding.h"

namespace quorvel {
namespace {

// Copies the path's UTF-8 bytes out of the char8_t string into a plain std::string.
std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

PartName SplitRecordingName(const std::string& fileName) {
    size_t split = SplitBeforeLastUtf16Units(fileName, 4);
    const size_t folders = fileName.find_last_of("/\\");
    // The split never lands inside the folders: it is pushed to just after the last slash or
    // backslash.
    if (folders != std::string::npos) split = std::max(split, folders + 1);
    return {fileName.substr(0, split), fileName.substr(split), 0};
}

std::optional<PartName> ParsePartName(const std::string& path) {
    const size_t folder = path.find_last_of("/\\");
    const size_t nameStart = folder == std::string::npos ? 0 : folder + 1;
    if (path.size() < nameStart + 6) return std::nullopt;  // "_0" and four characters
    const size_t extension = path.size() - 4;
    size_t digits = extension;
    while (digits > nameStart && path[digits - 1] >= '0' && path[digits - 1] <= '9') --digits;
    // Needs at least one digit, something before the digits, and an underscore right before them.
    // For data/pomiary_12.csv the digits run from 13 up to the extension at 15, so base is
    // data/pomiary and number is 12.
    if (digits == extension || digits == nameStart || path[digits - 1] != '_') return std::nullopt;
    // At most ten digits, so stoull cannot overflow.
    if (extension - digits > 10) return std::nullopt;
    PartName part;
    part.base = path.substr(0, digits - 1);
    part.extension = path.substr(extension);
    part.number = std::stoull(path.substr(digits, extension - digits));
    return part;
}

std::vector<std::string> RecordingParts(const std::string& path) {
    const std::optional<PartName> part = ParsePartName(path);
    if (!part) return {path};
    const size_t folderEnd = path.find_last_of("/\\");
    const std::string folder = folderEnd == std::string::npos ? "" : path.substr(0, folderEnd + 1);
    // Folder entries are bare file names, so the folder is cut from the base before comparing.
    const std::string base = part->base.substr(folder.size());
    std::vector<std::pair<uint64_t, std::string>> parts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(
             folder.empty() ? std::filesystem::path(".") : Utf8Path(folder), error)) {
        const std::string name = Utf8Of(entry.path().filename());
        const std::optional<PartName> other = ParsePartName(name);
        std::error_code ignored;
        if (!other || other->base != base || other->extension != part->extension ||
            !entry.is_regular_file(ignored)) {
            continue;
        }
        parts.emplace_back(other->number, folder + name);
    }
    // A folder that cannot be listed, or no match at all, gives back only the given path.
    if (error || parts.empty()) return {path};
    std::sort(parts.begin(), parts.end());
    std::vector<std::string> files;
    for (auto& [number, file] : parts) files.push_back(std::move(file));
    return files;
}

std::vector<std::string> InPartOrder(std::vector<std::string> files) {
    std::vector<std::pair<uint64_t, std::string>> parts;
    std::optional<PartName> first;
    for (const std::string& file : files) {
        const std::optional<PartName> part = ParsePartName(file);
        // One entry that is not a part, or one of another recording, leaves the whole list as
        // given.
        if (!part) return files;
        if (!first) first = part;
        if (part->base != first->base || part->extension != first->extension) return files;
        parts.emplace_back(part->number, file);
    }
    // Stable and on the number alone: files with equal numbers keep their given order.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < parts.size(); ++i) files[i] = std::move(parts[i].second);
    return files;
}

}  // namespace quorvel
