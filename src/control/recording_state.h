#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// What the status bar says of the recording, true at every moment: "Zapis: aktywny" only
// while records are being written; waiting (with why, for the recording panel) while it is
// switched on but nothing comes to record.
struct RecordingStateView {
    std::string status;  // the status bar's panel
    std::string reason;  // the recording panel's line: why it waits; empty otherwise
};

struct LinkFacts {
    bool connected = false;       // the link is up
    bool waitingForPort = false;  // the port was lost and is waited for
    bool silent = false;          // linked, but no measurement is coming
};

// `recorderStatus`: what the recorder says of itself (CsvRecorder::SetRecording's status);
// its "Zapis: aktywny" becomes waiting while no measurement can come.
RecordingStateView RecordingState(std::string_view recorderStatus, const LinkFacts& link);

}  // namespace quorvel
