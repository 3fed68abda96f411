/*
 * Each display refresh compares the link's measurement count with the last one seen, and turns a
 * change or the lack of one into a silent flag and whole seconds of silence.
 */
#include "control/measurement_watch.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

void MeasurementWatch::Update(bool linked, uint64_t count, double now) {
    if (!linked) {
        linked_ = false;
        silent_ = false;
        return;
    }
    if (!linked_) {  // the link went up: what came before is no measurement of this link
        linked_ = true;
        measured_ = false;
        count_ = count;
        since_ = now;
    }
    if (count != count_) {
        count_ = count;
        measured_ = true;
        since_ = now;
    }
    const double silence = now - since_;
    // For example, with the last change at 10.0 and now at 12.3, silence is 2.3, so the watch is
    // silent and shows 2 s. Before any measurement it is silent at once.
    silent_ = !measured_ || silence >= kSilentAfterSeconds;
    seconds_ = static_cast<int>(std::floor(std::max(0.0, silence)));
}

std::string MeasurementWatch::Text() const {
    return "Brak pomiarów od " + std::to_string(seconds_) + " s";
}

}  // namespace quorvel
