#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// Whether measurements are coming, so that the window never shows a guess as a measurement:
// silent from the moment the link goes up until its first measurement, and whenever none has
// come for two seconds, also while a lost port is waited for.
//
// Thread safety: one thread (the display tick's).
class MeasurementWatch {
  public:
    static constexpr double kSilentAfterSeconds = 2.0;

    // At every display refresh: `linked` when connected or waiting for the port, `count` the
    // measurements received so far, `now` a steady clock in seconds.
    void Update(bool linked, uint64_t count, double now);
    // Linked, and no measurement since the link went up or for kSilentAfterSeconds.
    bool Silent() const { return silent_; }
    // Whole seconds since the last measurement, or since the link went up without one.
    int SilentSeconds() const { return seconds_; }
    // "Brak pomiarów od N s".
    std::string Text() const;

  private:
    bool linked_ = false;
    bool measured_ = false;  // a measurement came since the link went up
    uint64_t count_ = 0;
    double since_ = 0;  // of the last measurement, or of the link going up
    bool silent_ = false;
    int seconds_ = 0;
};

}  // namespace quorvel
