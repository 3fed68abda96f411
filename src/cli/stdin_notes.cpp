/*
 * A detached thread reads standard input lines into a mutex-guarded list that it shares with this
 * object; Take hands over that list and leaves it empty.
 */
#include "cli/stdin_notes.h"

#include <mutex>
#include <thread>
#include <utility>

namespace quorvel {

struct StdinNotesState {
    std::mutex mutex;
    std::vector<std::string> lines;
};

StdinNotes::StdinNotes() : state_(std::make_shared<StdinNotesState>()) {
    // The thread holds its own shared_ptr to the state, so the state outlives this object while
    // the thread is still blocked in a read.
    std::thread([state = state_] {
        std::string line;
        while (ReadStdinLine(line)) {
            // Lines made only of spaces and tabs are dropped.
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            std::lock_guard lock(state->mutex);
            state->lines.push_back(line);
        }
    }).detach();
}

StdinNotes::~StdinNotes() = default;

std::vector<std::string> StdinNotes::Take() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->lines, {});
}

}  // namespace quorvel
