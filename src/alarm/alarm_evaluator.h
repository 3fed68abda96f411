#pragma once

// The alarms' states over measurement time: each measurement, with the time its record
// carries, moves the rules on, so that the same recording gives the same alarms live and
// afterwards.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "alarm/alarm_rule.h"

namespace quorvel {

// A value as a recording with `decimals` writes it and reads it back: the value rules watch.
float AsRecorded(float value, int decimals);

struct AlarmChange {
    size_t rule = 0;  // its index among the evaluator's rules
    bool on = false;
    double time = 0;            // of the measurement that caused it; silence on: the last + S
    bool byMeasurement = true;  // false for a silence seen without a measurement
    double value = 0;           // the rule's channel in that measurement (not for silence)
};

// A value rule begins at the first measurement above its limit (below, for a below rule) that
// comes `delay` seconds or more after the first measurement of an unbroken run of values
// above; it ends the same way over a run of values back (past the limit by the hysteresis),
// with `clear-delay`. A value between keeps the state and breaks a run; no value (NaN) too;
// an infinity is above or back by its sign. A silence rule begins when no measurement has
// come for its seconds, on a clock of its own (the monotonic clock live, the records' times
// afterwards), and ends with the next measurement.
//
// Thread safety: one thread.
class AlarmEvaluator {
  public:
    explicit AlarmEvaluator(std::vector<AlarmRule> rules);

    const std::vector<AlarmRule>& Rules() const { return rules_; }
    bool On(size_t rule) const { return states_[rule].on; }
    // Since when it is on: the time of its change.
    double OnSince(size_t rule) const { return states_[rule].since; }

    // The link went up at measurement time `time`, `clock` on the silence clock: silence is
    // counted from here until the first measurement.
    void Start(double time, double clock);
    // A measurement at `time` with its four values, arrived at `clock`: the changes it
    // causes, a silence that ended with it first.
    void Measured(double time, double clock, const std::array<float, 4>& values,
                  std::vector<AlarmChange>& changes);
    // The silence clock at `clock` without a measurement: silences that begin.
    void Tick(double clock, std::vector<AlarmChange>& changes);
    // No link to be silent (the user disconnected, or has not connected yet): the time until
    // `clock` is not silence, and counting starts again from there.
    void Hold(double clock);

  private:
    struct State {
        bool on = false;
        double since = 0;
        std::optional<double> runStart;  // of the run that may change the state
    };
    void Level(size_t index, double time, float value, std::vector<AlarmChange>& changes);

    std::vector<AlarmRule> rules_;
    std::vector<State> states_;
    std::optional<double> lastTime_;  // of the last measurement, or of the start
    double lastClock_ = 0;
};

}  // namespace quorvel
