/*
 * Formats the four readouts, each with a unit. A unit field filled in by the user wins. Otherwise
 * the two inputs follow the mode of the last measurement, and the other two show "...".
 */
#include "control/readouts.h"

#include "regional/number_text.h"

namespace quorvel {
namespace {

void FollowMode(std::string& unit, uint8_t mode) {
    // The mode indexes this table, so modes 1 and 2 both give mA. A mode of 4 or more leaves the
    // last known unit in place.
    static constexpr const char* kUnits[] = {"V", "mA", "mA", "%"};
    if (mode < 4) unit = kUnits[mode];
}

}  // namespace

std::array<std::string, 4> Readouts::Texts(const MeasurementSet& m, int decimals,
                                           const std::array<std::string, 4>& unitFields,
                                           const RegionalSettings& regional) {
    // The modes are stored before the units are taken, so NoValueTexts later shows the units of
    // the last measurement.
    FollowMode(defaultUnit1_, m.Ch1Mode);
    FollowMode(defaultUnit2_, m.Ch2Mode);
    const std::array<std::string, 4> units = Units(unitFields);
    const std::array<float, 4> values = {m.Ch1, m.Ch2, m.Fx1, m.Fx2};
    std::array<std::string, 4> texts;
    for (size_t i = 0; i < 4; ++i) {
        texts[i] = FormatFixed(values[i], decimals, regional) + " [" + units[i] + "]";
    }
    return texts;
}

std::array<std::string, 4> Readouts::NoValueTexts(
    const std::array<std::string, 4>& unitFields) const {
    std::array<std::string, 4> texts = Units(unitFields);
    // An empty unit shows just "---", without brackets.
    for (std::string& text : texts) text = text.empty() ? "---" : "--- [" + text + "]";
    return texts;
}

std::array<std::string, 4> Readouts::Units(const std::array<std::string, 4>& unitFields) const {
    // An input's mode is not known before its first measurement: no unit is guessed.
    const std::array<std::string, 4> defaults = {defaultUnit1_, defaultUnit2_, "...", "..."};
    std::array<std::string, 4> units;
    for (size_t i = 0; i < 4; ++i) units[i] = unitFields[i].empty() ? defaults[i] : unitFields[i];
    return units;
}

}  // namespace quorvel
