/*
 * Checks how Readouts builds the four display strings from a MeasurementSet, a decimal count, four
 * unit overrides and the regional settings, and how it remembers units between calls; also checks
 * how RecordingState combines the recorder's text with the link facts into a status and a reason.
 */
#include "control/readouts.h"

#include <gtest/gtest.h>

#include "control/recording_state.h"

namespace quorvel {
namespace {

TEST(Readouts, UnitsFollowTheInputModes) {
    const RegionalSettings polish = RegionalSettings::Polish();
    Readouts readouts;
    // The values fill Ch1, Ch2, Fx1 and Fx2, then the two input modes: mode 0 reads as V and mode
    // 1 as mA, while both Fx readouts get the placeholder unit.
    MeasurementSet m{4.99f, 12.5f, 12.5f, -2.7f, 0, 1, {}};
    EXPECT_EQ(
        readouts.Texts(m, 3, {}, polish),
        (std::array<std::string, 4>{"4,990 [V]", "12,500 [mA]", "12,500 [...]", "-2,700 [...]"}));
    m.Ch1Mode = 3;
    m.Ch2Mode = 5;  // no unit of its own: the one before stays
    // With 0 decimals, 4.99 rounds to 5 and 12.5 to 13.
    EXPECT_EQ(readouts.Texts(m, 0, {}, polish)[0], "5 [%]");
    EXPECT_EQ(readouts.Texts(m, 0, {}, polish)[1], "13 [mA]");
    // A non-empty override replaces its readout's unit; an empty one leaves the mode's unit or the
    // placeholder.
    EXPECT_EQ(readouts.Texts(m, 0, {"bar", "", "", "m/s"}, polish),
              (std::array<std::string, 4>{"5 [bar]", "13 [mA]", "13 [...]", "-3 [m/s]"}));
}

TEST(Readouts, ModeOutsideTheListBeforeAnyUnitShowsNone) {
    Readouts readouts;
    const MeasurementSet m{1, 2, 3, 4, 6, 7, {}};
    // Modes 6 and 7 have no unit and none was seen before, so the brackets stay empty.
    EXPECT_EQ(readouts.Texts(m, 1, {}, RegionalSettings::Polish())[0], "1,0 []");
}

// No number while none comes: no unit is guessed before the input's mode is known, and the
// unit of a 4~20mA input once it is.
TEST(Readouts, NoNumberWhileNoMeasurementComes) {
    Readouts readouts;
    EXPECT_EQ(readouts.NoValueTexts({}),
              (std::array<std::string, 4>{"---", "---", "--- [...]", "--- [...]"}));
    EXPECT_EQ(readouts.NoValueTexts({"bar", "", "", ""})[0], "--- [bar]");
    // Modes 2 and 1 both read as mA, and the later NoValueTexts calls remember that.
    readouts.Texts({1, 2, 3, 4, 2, 1, {}}, 2, {}, RegionalSettings::Polish());
    EXPECT_EQ(readouts.NoValueTexts({})[0], "--- [mA]");
    EXPECT_EQ(readouts.NoValueTexts({})[1], "--- [mA]");
}

TEST(RecordingState, ActiveOnlyWhileRecordsAreWritten) {
    const struct {
        const char* recorder;
        LinkFacts link;
        const char* status;
        // The recorder's text passes through only while the first link flag is set and the other
        // two are clear; otherwise the status becomes the waiting text and a reason is set.
        bool reason;
    } cases[] = {
        {"Zapis: niektywny", {true, false, false}, "Zapis: niektywny", false},
        {"Zapis: aktywny", {true, false, false}, "Zapis: aktywny", false},
        {"Zapis: błąd zapisu", {true, false, false}, "Zapis: błąd zapisu", false},
        {"Zapis: aktywny", {false, false, false}, "Zapis: oczekuje", true},  // disconnected
        {"Zapis: aktywny", {false, true, false}, "Zapis: oczekuje", true},   // port lost
        {"Zapis: aktywny", {true, false, true}, "Zapis: oczekuje", true},    // silent module
    };
    for (const auto& c : cases) {
        const RecordingStateView view = RecordingState(c.recorder, c.link);
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(view.reason.empty(), !c.reason) << c.status;
    }
}

}  // namespace
}  // namespace quorvel
