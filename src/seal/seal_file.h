#pragma once

// The files of the seal's key and of the audit log, written as the system's own calls allow:
// whole or not at all, pushed to the disk, and one writer at a time.
#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// Writes `bytes` as a new file at `path` (UTF-8) that only the user can read (`secret`) or
// anyone; never over a file that is there: false then, and when the system refuses, with its
// text in `error`. The file is whole or not there at all.
bool WriteNewFile(const std::string& path, std::string_view bytes, bool secret, std::string& error);

// Appends to the file at `path` (UTF-8; made when missing) what `lines` makes of its last line
// (with its line end; empty when the file is), with one write pushed to the disk, while
// holding the file against every other program appending so: a chain of lines each naming the
// one before stays one chain. false, with the system's text in `error`, when it cannot.
bool AppendToChain(const std::string& path,
                   const std::function<std::string(std::string_view lastLine)>& lines,
                   std::string& error);

// The last line of a file's `tail` (its last bytes), with its line end; empty when the tail
// does not end with one.
std::string LastLineOf(std::string_view tail);

}  // namespace quorvel
