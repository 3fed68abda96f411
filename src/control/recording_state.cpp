#include "control/recording_state.h"

namespace quorvel {

RecordingStateView RecordingState(const RecordingFacts& f) {
    if (!f.recording) return {"Zapis: niektywny", ""};
    if (f.writeFailing) return {"Zapis: błąd zapisu", ""};
    if (f.waitingForPort) return {"Zapis: oczekuje", "Zapis czeka na powrót utraconego portu."};
    if (!f.connected) return {"Zapis: oczekuje", "Zapis czeka na połączenie z modułem."};
    if (f.silent) return {"Zapis: oczekuje", "Zapis czeka na pomiary: moduł ich nie przysyła."};
    return {"Zapis: aktywny", ""};
}

}  // namespace quorvel
