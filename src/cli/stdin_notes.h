#pragma once

// Notes typed while quorvel-cli records or monitors: each line of standard input, when it is
// a terminal or a pipe, becomes a note in the events file.
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

// Standard input is a terminal or a pipe: a person or a program may write notes to it (not a
// file, not /dev/null, not nothing).
bool StdinTakesLines();
// One line of standard input, UTF-8, without its line end; false at the end of the input.
// Blocks until a line comes.
bool ReadStdinLine(std::string& line);

struct StdinNotesState;

// Reads the lines on a thread of its own, which is left to the end of the process (a read of
// a terminal cannot be called off); the owner takes them on its own thread.
class StdinNotes {
  public:
    StdinNotes();
    ~StdinNotes();
    StdinNotes(const StdinNotes&) = delete;
    StdinNotes& operator=(const StdinNotes&) = delete;

    // The lines that came since the last call, blank ones left out.
    std::vector<std::string> Take();

  private:
    std::shared_ptr<StdinNotesState> state_;
};

}  // namespace quorvel
