/*
 * Turns the user's alarm rule texts into AlarmRule values, or into an error that quotes the rule.
 * ParseAlarmRule splits NAME:CONDITION[,OPTIONS] at the first colon and the first comma and reads
 * numbers through ReadNumber. It fills the rule only when every part is accepted. ParseAlarmRules
 * runs it over a list and adds a check that names are unique across rules.
 */
#include "alarm/alarm_rule.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

#include "link/measurement_set.h"

namespace quorvel {

namespace {

// A number as a rule writes it: with a point, whole, finite.
std::optional<double> ReadNumber(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: empty text, a leading blank or '+', trailing characters
    // such as "2s", and the "inf" or "nan" that from_chars accepts are all refused.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

AlarmRuleParse ParseAlarmRule(const std::string& text) {
    AlarmRuleParse parse;
    // Returns a copy with only the error set, so `rule` stays empty on every refusal.
    const auto refuse = [&](const std::string& why) {
        parse.error = "alarm rule \"" + text + "\": " + why;
        return parse;
    };
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return refuse("expected NAME:CHANNEL>LIMIT");
    AlarmRule rule;
    rule.name = text.substr(0, colon);
    if (rule.name.empty()) return refuse("no name before ':'");
    for (char c : rule.name) {
        if (!IsNameCharacter(c)) return refuse("a name has only letters, digits, - and _");
    }
    rule.text = text.substr(colon + 1);
    // `body`, `condition`, the options and the keys kept in `seen` are views into rule.text, which
    // must not change until the end.
    const std::string_view body = rule.text;
    const size_t comma = std::min(body.find(','), body.size());
    const std::string_view condition = body.substr(0, comma);
    // The first '<' or '>' splits the channel from the limit, so "in1>>3" or "in1<=3" leaves ">3"
    // or "=3", which is not a number.
    const size_t compare = condition.find_first_of("<>");
    if (compare == std::string_view::npos) return refuse("expected CHANNEL>LIMIT or CHANNEL<LIMIT");
    const std::string_view subject = condition.substr(0, compare);
    const bool above = condition[compare] == '>';
    const std::optional<double> limit = ReadNumber(condition.substr(compare + 1));
    if (!limit) return refuse("the limit is not a number (a point before the decimals)");
    rule.limit = *limit;
    if (subject == "silence") {
        if (!above) return refuse("silence takes > and its seconds");
        if (rule.limit <= 0) return refuse("silence lasts more than 0 seconds");
        rule.kind = AlarmRule::Kind::Silence;
    } else {
        rule.kind = above ? AlarmRule::Kind::Above : AlarmRule::Kind::Below;
        rule.channel = -1;
        for (int i = 0; i < 4; ++i) {
            // The channel is the index of the matching one of the four kChannelKeys; an empty or
            // unknown subject leaves -1 and is refused.
            if (subject == kChannelKeys[i]) rule.channel = i;
        }
        if (rule.channel < 0) return refuse("the channel is in1, in2, fx1, fx2 or silence");
    }
    std::string_view options = body.substr(std::min(comma + 1, body.size()));
    std::set<std::string_view> seen;
    // `comma` does not change inside the loop, so this test only says whether there are options at
    // all; a trailing comma gives an empty key, which is refused as unknown.
    while (comma < body.size()) {
        const size_t end = std::min(options.find(','), options.size());
        const std::string_view option = options.substr(0, end);
        const size_t equals = option.find('=');
        const std::string_view key = option.substr(0, equals);
        // This check runs before the key is judged, so "latch,latch" and "delay=1,delay=2" are
        // both refused as given twice.
        if (!seen.insert(key).second) return refuse(std::string(key) + " is given twice");
        // latch takes no value: "latch=1" is refused as unknown, and so is "delay" without '='.
        if (key == "latch" && equals == std::string_view::npos) {
            rule.latch = true;
        } else if ((key == "hysteresis" || key == "delay" || key == "clear-delay") &&
                   equals != std::string_view::npos) {
            const std::optional<double> value = ReadNumber(option.substr(equals + 1));
            if (!value || *value < 0) {
                return refuse(std::string(key) + " is a number of 0 or more, with a point");
            }
            (key == "hysteresis" ? rule.hysteresis
             : key == "delay"    ? rule.delay
                                 : rule.clearDelay) = *value;
        } else {
            return refuse("unknown option \"" + std::string(option) +
                          "\" (hysteresis=H, delay=S, clear-delay=S, latch)");
        }
        if (end == options.size()) break;
        options.remove_prefix(end + 1);
    }
    // A silence rule may carry latch and nothing else: "x:silence>5,latch" passes, while
    // "x:silence>5,latch,delay=1" is refused.
    if (rule.kind == AlarmRule::Kind::Silence && !seen.empty() &&
        !(seen.size() == 1 && rule.latch)) {
        return refuse("silence takes no hysteresis or delays");
    }
    parse.rule = rule;
    return parse;
}

AlarmRulesParse ParseAlarmRules(const std::vector<std::string>& texts) {
    AlarmRulesParse parse;
    std::set<std::string> names;
    for (const std::string& text : texts) {
        AlarmRuleParse one = ParseAlarmRule(text);
        // Stops at the first refusal; rules taken before it stay in `rules`, so the error, not the
        // vector, tells whether the set was accepted.
        if (!one.rule) {
            parse.error = one.error;
            return parse;
        }
        // Names compare byte for byte, so "Hot" and "hot" are two different names.
        if (!names.insert(one.rule->name).second) {
            parse.error = "alarm rule \"" + text + "\": the name " + one.rule->name +
                          " is taken by another rule";
            return parse;
        }
        parse.rules.push_back(std::move(*one.rule));
    }
    return parse;
}

}  // namespace quorvel
