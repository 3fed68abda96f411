#pragma once

// The lab's benches as their topics at the broker tell them: one tile of facts for each bench
// publishing under a prefix (PREFIX/BENCH/measurement, status, info, alarm/NAME, state).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regional/regional_settings.h"

namespace quorvel {

// Measurements older than this are no longer shown: the readouts' own rule.
inline constexpr double kBoardStaleSeconds = 2.0;

// One bench as the board shows it at a moment.
struct BenchTileView {
    std::string name;                   // its topic level under the prefix
    std::array<std::string, 4> titles;  // the values' names, with their units
    // The values with the bench's decimals; all empty when none came for kBoardStaleSeconds.
    std::array<std::string, 4> values;
    enum class Link { Unknown, Online, Offline } link = Link::Unknown;
    std::string linkSince;      // the board's clock when the bench last went online or offline
    std::optional<double> age;  // seconds since its last measurement came; none before one
    std::string lastTime;       // the last measurement's own time, as it carries it
    std::vector<std::string> alarms;  // the rules in alarm: "name: rule"
};

// Thread safety: none; the subscriber keeps one under its lock.
class BenchBoard {
  public:
    // The benches under `prefix`; values in the user's number form.
    BenchBoard(RegionalSettings regional, std::string prefix)
        : regional_(std::move(regional)), prefix_(std::move(prefix)) {}

    // Takes a message of `topic` (the whole topic: PREFIX/BENCH/...), come at `now` (steady
    // seconds) and `clock` (the board's wall clock, as text). A topic it does not know, or a
    // payload it cannot read, changes nothing. `retained`: the broker kept it from before
    // the board subscribed; a measurement kept so is old, and shows no values.
    void Take(std::string_view topic, std::string_view payload, double now,
              const std::string& clock, bool retained = false);
    // Every bench, sorted by name, as at `now`.
    std::vector<BenchTileView> View(double now) const;
    // Messages it could not read.
    uint64_t Unreadable() const { return unreadable_; }

  private:
    struct Bench {
        std::array<std::string, 4> names{"in1", "in2", "fx1", "fx2"};
        std::array<std::string, 4> units;
        std::array<int, 4> decimals{2, 2, 2, 2};
        std::optional<std::array<std::optional<double>, 4>> values;
        double lastAt = 0;
        std::string lastTime;
        BenchTileView::Link link = BenchTileView::Link::Unknown;
        std::string linkSince;
        std::map<std::string, std::string> alarms;  // name -> rule, while in alarm
    };
    void TakeMeasurement(Bench& bench, std::string_view payload, double now);
    void TakeInfo(Bench& bench, std::string_view payload);

    RegionalSettings regional_;
    std::string prefix_;
    std::map<std::string, Bench, std::less<>> benches_;
    uint64_t unreadable_ = 0;
};

}  // namespace quorvel
