#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The recorder splits a recording into part files named base + "_" + part number +
// extension (its last four characters): pomiary_0.csv, pomiary_1.csv, ...
struct PartName {
    std::string base;       // with its folder
    std::string extension;  // ".csv"
    uint64_t number = 0;
};

// A recording's file name as the recorder splits it for its parts: the part number goes
// before the last four characters (".csv"), never into the folders (a name shorter than that
// takes it in front). `number` is 0.
PartName SplitRecordingName(const std::string& fileName);

// The part that a path names, when its name has that form.
std::optional<PartName> ParsePartName(const std::string& path);

// The files of the recording that `path` is a part of, in part-number order, as they lie in
// its folder now; only `path` when it is not a part file.
std::vector<std::string> RecordingParts(const std::string& path);

// Files put in part-number order when they are parts of one recording; otherwise as given.
std::vector<std::string> InPartOrder(std::vector<std::string> files);

}  // namespace quorvel
