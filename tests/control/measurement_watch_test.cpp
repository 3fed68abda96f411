/*
 * Drives one MeasurementWatch through a table of link states, measurement counts and clock
 * readings, and after each Update checks whether it reports silence and for how many whole
 * seconds; the watch keeps its state from row to row, so the order of the rows is the scenario.
 */
#include "control/measurement_watch.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A day of a link in steps: each row is one display refresh.
TEST(MeasurementWatch, SilentUntilTheFirstMeasurementAndAfterTwoSecondsWithout) {
    const struct {
        const char* what;
        bool linked;
        uint64_t count;
        double now;
        bool silent;
        // Checked only in rows where silent is true; for example, linked at 1.0 and read at 3.5
        // gives 3.5 − 1.0 = 2.5 s, shown as 2.
        int seconds;
    } steps[] = {
        {"not linked: nothing to say", false, 7, 0.0, false, 0},
        {"linked, the old count is no measurement", true, 7, 1.0, true, 0},
        {"still nothing", true, 7, 3.5, true, 2},
        {"the first measurement", true, 8, 4.0, false, 0},
        {"a quiet second and a half", true, 8, 5.9, false, 1},
        {"two seconds without one", true, 8, 6.0, true, 2},
        {"the port lost and waited for: still linked", true, 8, 9.0, true, 5},
        {"back, measuring", true, 9, 9.5, false, 0},
        {"disconnected", false, 9, 10.0, false, 0},
        {"connected again: silent until a new one", true, 9, 11.0, true, 0},
    };
    MeasurementWatch watch;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        watch.Update(step.linked, step.count, step.now);
        EXPECT_EQ(watch.Silent(), step.silent);
        if (step.silent) {
            EXPECT_EQ(watch.SilentSeconds(), step.seconds);
        }
    }
    // The last row reconnected at 11.0 with no new count, so the text carries 0 seconds.
    EXPECT_EQ(watch.Text(), "Brak pomiarów od 0 s");
}

}  // namespace
}  // namespace quorvel
