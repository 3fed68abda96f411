#pragma once

// The alarm's sound: three beeps every two seconds for as long as an alarm is raised. Played
// through Qt Multimedia on Linux and through the system's own player on Windows, from the
// sound file built into the program.
#include <memory>
#include <string>

namespace quorvel {

class AlarmSound {
  public:
    AlarmSound();
    ~AlarmSound();
    AlarmSound(const AlarmSound&) = delete;
    AlarmSound& operator=(const AlarmSound&) = delete;

    // Rings or stops; asked again and again (each display tick), it changes only what differs.
    void Ring(bool on);
    bool Ringing() const { return ringing_; }

  private:
    struct Player;
    std::unique_ptr<Player> player_;
    bool ringing_ = false;
};

}  // namespace quorvel
