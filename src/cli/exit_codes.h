#pragma once

namespace quorvel {

// Exit codes of quorvel-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;         // usage or an invalid value
inline constexpr int kExitNoPort = 3;        // the port cannot be opened, or was lost
inline constexpr int kExitNoAnswer = 4;      // the module did not answer
inline constexpr int kExitNotWritten = 5;    // records could not be written
inline constexpr int kExitUnreadable = 6;    // a recording that cannot be read
inline constexpr int kExitUnsealedTail = 7;  // sealed through a line; the rest is not sealed
inline constexpr int kExitNotIntact = 8;     // a recording that is not the one recorded
inline constexpr int kExitStopped = 130;     // stopped by Ctrl+C or SIGTERM before it ended

}  // namespace quorvel
