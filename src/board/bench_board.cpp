/*
 * Keeps one record per bench from messages under a topic prefix and turns the records into tiles
 * for display. Take checks the topic's shape and creates a bench only on its measurement, status,
 * info or state message. It then hands the payload to TakeMeasurement, TakeInfo or the alarm map.
 * Messages it cannot read only raise a counter. View formats each bench in name order and hides
 * values older than kBoardStaleSeconds.
 */
#include "board/bench_board.h"

#include <charconv>
#include <cmath>

#include "json/json_text.h"
#include "link/measurement_set.h"
#include "regional/number_text.h"

namespace quorvel {
namespace {

// Accepts only a Number member whose whole text converts; "12.5x" or an empty text gives nullopt.
std::optional<double> NumberOf(const JsonObject& object, std::string_view name) {
    const auto member = object.find(name);
    if (member == object.end() || member->second.kind != JsonValue::Kind::Number)
        return std::nullopt;
    double value = 0;
    const std::string& text = member->second.text;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

void BenchBoard::Take(std::string_view topic, std::string_view payload, double now,
                      const std::string& clock, bool retained) {
    // PREFIX/BENCH/what: the bench is the level right under the prefix.
    if (topic.size() <= prefix_.size() + 1 || topic.substr(0, prefix_.size()) != prefix_ ||
        topic[prefix_.size()] != '/') {
        ++unreadable_;
        return;
    }
    const std::string_view rest = topic.substr(prefix_.size() + 1);
    const size_t slash = rest.find('/');
    // "lab/b1", with no level after the bench, and "lab//status", with an empty bench name, are
    // counted as unreadable.
    if (slash == std::string_view::npos || slash == 0) {
        ++unreadable_;
        return;
    }
    const std::string_view name = rest.substr(0, slash);
    const std::string_view what = rest.substr(slash + 1);
    auto found = benches_.find(name);
    if (found == benches_.end()) {
        // A bench is known by what it says of itself, not by a stray alarm of an old one.
        if (what != "measurement" && what != "status" && what != "info" && what != "state") return;
        found = benches_.emplace(std::string(name), Bench{}).first;
    }
    Bench& bench = found->second;
    if (what == "measurement" || what == "state") {
        // A retained measurement or state is dropped without parsing, so the bench shows no values
        // until a fresh one comes.
        if (!retained) TakeMeasurement(bench, payload, now);
    } else if (what == "status") {
        const auto link = payload == "online"    ? BenchTileView::Link::Online
                          : payload == "offline" ? BenchTileView::Link::Offline
                                                 : BenchTileView::Link::Unknown;
        // linkSince changes only when the link changes, so a repeated "online" keeps its first
        // time. Any payload other than "online" or "offline" counts as Unknown.
        if (link != bench.link) bench.linkSince = clock;
        bench.link = link;
    } else if (what == "info") {
        TakeInfo(bench, payload);
    } else if (what.substr(0, 6) == "alarm/" && what.size() > 6) {
        const std::optional<JsonObject> alarm = ParseJsonObject(payload);
        if (!alarm) {
            ++unreadable_;
            return;
        }
        const std::string rule = JsonStringMember(*alarm, "rule").value_or("");
        // Any state other than "alarm", including a missing one, clears that alarm; a missing rule
        // is stored as empty.
        if (JsonStringMember(*alarm, "state") == "alarm") {
            bench.alarms[std::string(what.substr(6))] = rule;
        } else {
            bench.alarms.erase(std::string(what.substr(6)));
        }
    }
}

void BenchBoard::TakeMeasurement(Bench& bench, std::string_view payload, double now) {
    const std::optional<JsonObject> measurement = ParseJsonObject(payload);
    if (!measurement) {
        ++unreadable_;
        return;
    }
    std::array<std::optional<double>, 4> values;
    // Each measurement replaces all four values. A missing or non-number key leaves that channel
    // empty, and View shows it as "---".
    for (size_t k = 0; k < 4; ++k) values[k] = NumberOf(*measurement, kChannelKeys[k]);
    bench.values = values;
    bench.lastAt = now;
    bench.lastTime = JsonStringMember(*measurement, "time").value_or("");
}

void BenchBoard::TakeInfo(Bench& bench, std::string_view payload) {
    const std::optional<JsonObject> info = ParseJsonObject(payload);
    // The default iterator is never compared, because !info is checked first.
    const auto channels = info ? info->find("channels") : JsonObject::const_iterator{};
    if (!info || channels == info->end()) {
        ++unreadable_;
        return;
    }
    // The channels member is parsed again from its text. When it is not an object, the loop does
    // not run and nothing is counted.
    const std::optional<JsonObject> all = ParseJsonObject(channels->second.text);
    for (size_t k = 0; all && k < 4; ++k) {
        const auto channel = all->find(kChannelKeys[k]);
        if (channel == all->end()) continue;
        const std::optional<JsonObject> one = ParseJsonObject(channel->second.text);
        if (!one) continue;
        // A channel entry without a name falls back to its key, and one without a unit clears the
        // unit.
        bench.names[k] = JsonStringMember(*one, "name").value_or(kChannelKeys[k]);
        bench.units[k] = JsonStringMember(*one, "unit").value_or("");
        if (const std::optional<uint64_t> decimals = JsonCountMember(*one, "decimals")) {
            // Decimals are capped at 6, so 9 becomes 6; an absent count keeps the previous value.
            bench.decimals[k] = static_cast<int>(std::min<uint64_t>(*decimals, 6));
        }
    }
}

std::vector<BenchTileView> BenchBoard::View(double now) const {
    std::vector<BenchTileView> tiles;
    for (const auto& [name, bench] : benches_) {
        BenchTileView tile;
        tile.name = name;
        tile.link = bench.link;
        tile.linkSince = bench.linkSince;
        for (size_t k = 0; k < 4; ++k) {
            tile.titles[k] =
                bench.names[k] + (bench.units[k].empty() ? "" : " [" + bench.units[k] + "]");
        }
        if (bench.values) {
            // Age is reported even when stale; in that case the values stay empty strings.
            tile.age = now - bench.lastAt;
            tile.lastTime = bench.lastTime;
            // Never a guess: a bench that went quiet shows no numbers.
            if (*tile.age <= kBoardStaleSeconds) {
                for (size_t k = 0; k < 4; ++k) {
                    const std::optional<double>& v = (*bench.values)[k];
                    tile.values[k] = v ? FormatFixed(*v, bench.decimals[k], regional_) : "---";
                }
            }
        }
        // The alarm map is ordered, so alarms appear sorted by name.
        for (const auto& [alarm, rule] : bench.alarms) tile.alarms.push_back(alarm + ": " + rule);
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

}  // namespace quorvel
