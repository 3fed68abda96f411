#pragma once

// The program the user names to run at each alarm's beginning and end (a siren, a text
// message, a script), started with its arguments as a list, never through a shell.
#include <string>
#include <vector>

#include "alarm/event_line.h"

namespace quorvel {

// Starts the program and does not wait for it: a program still running when the next event
// comes runs on beside the next one. Reap lets go of those that have ended.
//
// Thread safety: one thread.
class AlarmCommand {
  public:
    explicit AlarmCommand(std::string program) : program_(std::move(program)) {}
    ~AlarmCommand();
    AlarmCommand(const AlarmCommand&) = delete;
    AlarmCommand& operator=(const AlarmCommand&) = delete;

    const std::string& Program() const { return program_; }
    // Starts the program with `arguments`; false, with the system's reason in `error`, when
    // it cannot be started.
    bool Run(const std::vector<std::string>& arguments, std::string& error);
    // Lets go of the programs started that have ended.
    void Reap();

  private:
    std::string program_;
    std::vector<long long> running_;  // process ids not yet reaped (POSIX)
};

// The arguments of an alarm's event: EVENT NAME VALUE TIME, VALUE and TIME as the recording
// writes them (the date and the time joined by a space).
inline std::vector<std::string> AlarmCommandArguments(const RecordingEvent& event,
                                                      const EventLineFormat& format,
                                                      const RegionalSettings& regional) {
    return {EventToken(event.kind), event.name, EventValueText(event, format, regional),
            EventTimeText(event.when, format, regional)};
}

}  // namespace quorvel
