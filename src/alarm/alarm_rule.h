#pragma once

// The rules of the alarms: a channel's value above or below a limit, or the link silent, as
// the user writes them ("hot:in1>12.5,hysteresis=0.5,delay=2").
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct AlarmRule {
    enum class Kind { Above, Below, Silence };

    std::string name;
    Kind kind = Kind::Above;
    int channel = 0;        // 0..3: in1, in2, fx1, fx2 (not for silence)
    double limit = 0;       // the limit, or the seconds of silence
    double hysteresis = 0;  // how far back past the limit a value must come to be back
    double delay = 0;       // seconds the condition holds before the alarm begins
    double clearDelay = 0;  // seconds the value is back before the alarm ends
    bool latch = false;     // stays on until acknowledged (the window)
    std::string text;       // the rule as written after its name, e.g. "in1>12.5,delay=2"
};

struct AlarmRuleParse {
    std::optional<AlarmRule> rule;
    std::string error;  // why it is refused, quoting the rule
};

// One rule: NAME:CHANNEL>LIMIT or NAME:CHANNEL<LIMIT, then comma-separated hysteresis=H,
// delay=S, clear-delay=S, latch; or NAME:silence>S. Numbers with a point in every locale.
AlarmRuleParse ParseAlarmRule(const std::string& text);

struct AlarmRulesParse {
    std::vector<AlarmRule> rules;
    std::string error;  // the first refusal, empty when all are taken
};

// A set of rules: each as ParseAlarmRule takes it, the names unique.
AlarmRulesParse ParseAlarmRules(const std::vector<std::string>& texts);

}  // namespace quorvel
