#pragma once

#include <array>
#include <cstdint>

#include "regional/date_time_text.h"

namespace quorvel {

// The latest measurement frame, decoded, with the time it was read from the port (taken on
// the receive thread, with the clock the recorder writes). Every consumer takes that time;
// none reads the clock again. The set keeps its values across disconnects.
struct MeasurementSet {
    float Ch1 = 0;        // "Wejście 1"
    float Ch2 = 0;        // "Wejście 2"
    float Fx1 = 0;        // "Funkcja 1"
    float Fx2 = 0;        // "Funkcja 2"
    uint8_t Ch1Mode = 0;  // 0 "0~10V", 1 "0~20mA", 2 "4~20mA", 3 "POTI"; 4..7 unnamed
    uint8_t Ch2Mode = 0;
    LocalDateTime Time;  // when the frame was read
};

// The four values' short names, in the order of the set: in messages, alarm rules and the
// command line's figures.
inline constexpr std::array<const char*, 4> kChannelKeys = {"in1", "in2", "fx1", "fx2"};

// The recorder's per-measurement step, run once for every measurement frame right after
// the set has been updated, whether recording is on or off.
class MeasurementRecorder {
  public:
    virtual ~MeasurementRecorder() = default;
    virtual void RecordMeasurement(const MeasurementSet& measurements) = 0;
};

}  // namespace quorvel
