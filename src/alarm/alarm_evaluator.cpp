/*
 * Keeps each alarm rule's on or off state from the measurements and from a separate silence clock,
 * and reports every switch as an AlarmChange. Level decides value rules over runs of measurements.
 * Tick and Measured start and end silences from lastTime_ and lastClock_, which Measured moves on
 * only after both passes.
 */
#include "alarm/alarm_evaluator.h"

#include <charconv>
#include <cmath>
#include <string>

#include "regional/number_text.h"

namespace quorvel {
namespace {

// Times are whole milliseconds: a delay met to the millisecond is met, whatever the sum of
// seconds and fractions rounds to.
constexpr double kHalfMillisecond = 0.0005;

// A run from 10.0 to 11.9996 with a delay of 2 seconds gives 2.0001, so it is met.
bool Lasted(double from, double to, double seconds) {
    return to - from + kHalfMillisecond >= seconds;
}

}  // namespace

float AsRecorded(float value, int decimals) {
    // Infinities and NaN come back unchanged; a text that does not parse leaves `read` at the
    // original value.
    if (!std::isfinite(value)) return value;
    const std::string text = FormatFixed(value, decimals, RegionalSettings{});
    double read = value;
    std::from_chars(text.data(), text.data() + text.size(), read);
    return static_cast<float>(read);
}

AlarmEvaluator::AlarmEvaluator(std::vector<AlarmRule> rules)
    : rules_(std::move(rules)), states_(rules_.size()) {}

void AlarmEvaluator::Start(double time, double clock) {
    lastTime_ = time;
    lastClock_ = clock;
}

void AlarmEvaluator::Hold(double clock) {
    // With the last time at 100 and the clock at 5, Hold(8) gives 103 at clock 8, so a later
    // silence's start stays on measurement time.
    if (lastTime_) *lastTime_ += clock - lastClock_;
    lastClock_ = clock;
}

void AlarmEvaluator::Tick(double clock, std::vector<AlarmChange>& changes) {
    if (!lastTime_) return;
    for (size_t i = 0; i < rules_.size(); ++i) {
        const AlarmRule& rule = rules_[i];
        State& state = states_[i];
        if (rule.kind != AlarmRule::Kind::Silence || state.on) continue;
        if (!Lasted(lastClock_, clock, rule.limit)) continue;
        state.on = true;
        // With the last measurement at 100 and a limit of 5, the silence is on since 105.
        state.since = *lastTime_ + rule.limit;
        changes.push_back({i, true, state.since, false, NAN});
    }
}

void AlarmEvaluator::Measured(double time, double clock, const std::array<float, 4>& values,
                              std::vector<AlarmChange>& changes) {
    // This runs with the old last times, so a silence that began before this measurement is
    // reported before it is ended below.
    Tick(clock, changes);
    for (size_t i = 0; i < rules_.size(); ++i) {
        const AlarmRule& rule = rules_[i];
        State& state = states_[i];
        if (rule.kind != AlarmRule::Kind::Silence) {
            Level(i, time, values[static_cast<size_t>(rule.channel)], changes);
        } else if (state.on) {
            state.on = false;
            state.since = time;
            changes.push_back({i, false, time, true, NAN});
        }
    }
    lastTime_ = time;
    lastClock_ = clock;
}

void AlarmEvaluator::Level(size_t index, double time, float value,
                           std::vector<AlarmChange>& changes) {
    const AlarmRule& rule = rules_[index];
    State& state = states_[index];
    const bool up = rule.kind == AlarmRule::Kind::Above;
    // NaN is neither: it keeps the state and breaks a run.
    const bool beyond = up ? value > rule.limit : value < rule.limit;
    const bool back =
        up ? value < rule.limit - rule.hysteresis : value > rule.limit + rule.hysteresis;
    // For a rule above 12.5 with hysteresis 0.5, a value of 12.2 while the alarm is on is not
    // back, so it breaks the run and keeps the alarm on.
    const bool towards = state.on ? back : beyond;
    if (!towards) {
        state.runStart.reset();
        return;
    }
    if (!state.runStart) state.runStart = time;
    // With delay 2 and values beyond the limit at 10, 11 and 12, runStart is 10 and the switch
    // comes at 12; with delay 0 the first value beyond switches at once.
    if (!Lasted(*state.runStart, time, state.on ? rule.clearDelay : rule.delay)) return;
    state.on = !state.on;
    state.since = time;
    state.runStart.reset();
    changes.push_back({index, state.on, time, true, value});
}

}  // namespace quorvel
