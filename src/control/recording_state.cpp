/*
 * Maps the recorder's own status onto the status bar: an active recording becomes waiting, with a
 * reason for the recording panel, while the port is awaited, the link is down or no measurement is
 * coming; any other status passes unchanged.
 */
#include "control/recording_state.h"

namespace quorvel {

RecordingStateView RecordingState(std::string_view recorderStatus, const LinkFacts& link) {
    if (recorderStatus != "Zapis: aktywny") return {std::string(recorderStatus), ""};
    // The checks run in this order, so a lost port is reported before a closed link, and a closed
    // link before a silent one.
    if (link.waitingForPort) return {"Zapis: oczekuje", "Zapis czeka na powrót utraconego portu."};
    if (!link.connected) return {"Zapis: oczekuje", "Zapis czeka na połączenie z modułem."};
    if (link.silent) return {"Zapis: oczekuje", "Zapis czeka na pomiary: moduł ich nie przysyła."};
    return {std::string(recorderStatus), ""};
}

}  // namespace quorvel
