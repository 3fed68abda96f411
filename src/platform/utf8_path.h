#pragma once

// Paths are UTF-8 inside the program, whatever the system's code page: a path of the standard
// library from one. On Windows the file functions then open it with the wide-character API:
// in the ANSI code page a folder such as C:\Users\Michał would never be found.
#include <filesystem>
#include <string>

namespace quorvel {

inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace quorvel
