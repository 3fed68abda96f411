#include "control/measurement_fan_out.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

MeasurementSet Measurement(float ch1) {
    return {ch1, 0, 0, 0, 0, 0, {}};
}

// Consumers get each measurement in the order they were added; one that goes, or comes,
// during a delivery changes nothing of the delivery under way for the others.
TEST(MeasurementFanOut, InOrderWhileConsumersComeAndGo) {
    MeasurementFanOut fanOut;
    std::string seen;
    const auto mark = [&](char c) { return [&seen, c](const MeasurementSet&) { seen += c; }; };
    fanOut.Add(mark('a'));
    MeasurementFanOut::Id b = 0;
    MeasurementFanOut::Id c = 0;
    b = fanOut.Add([&](const MeasurementSet& m) {
        seen += 'b';
        if (m.Ch1 == 1) {
            fanOut.Remove(c);  // c gets nothing of this one
            fanOut.Add(mark('d'));
            fanOut.Remove(b);  // nor b any more
        }
    });
    c = fanOut.Add(mark('c'));
    fanOut.Deliver(Measurement(0));
    fanOut.Deliver(Measurement(1));
    fanOut.Deliver(Measurement(2));
    EXPECT_EQ(seen,
              "abc"
              "ab"
              "ad");
    {
        const FanOutConsumer scoped(fanOut, mark('s'));
        fanOut.Deliver(Measurement(3));
    }
    fanOut.Deliver(Measurement(4));
    EXPECT_EQ(seen,
              "abcabad"
              "ads"
              "ad");
}

// The last measurement of a run (quorvel-cli record --frames) reaches every consumer, the
// ones added after the one that ended the run too; nothing after it reaches any.
TEST(MeasurementFanOut, StopAfterThisEndsTheDeliveriesAfterIt) {
    MeasurementFanOut fanOut;
    int recorded = 0;
    int published = 0;
    fanOut.Add([&](const MeasurementSet&) { ++recorded; });
    fanOut.Add([&](const MeasurementSet&) {
        if (recorded == 2) fanOut.StopAfterThis();
    });
    fanOut.Add([&](const MeasurementSet&) { ++published; });
    for (int i = 0; i < 5; ++i) fanOut.Deliver(Measurement(static_cast<float>(i)));
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(published, 2);
}

}  // namespace
}  // namespace quorvel
