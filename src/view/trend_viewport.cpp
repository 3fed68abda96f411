#include "view/trend_viewport.h"

#include <algorithm>

namespace quorvel {

void TrendViewport::SetHistory(double first, double last) {
    history_ = {first, last};
    haveHistory_ = true;
}

TrendViewport::Range TrendViewport::Limits() const {
    if (!haveHistory_) return liveTime_;
    return {std::min(history_.min, liveTime_.min), std::max(history_.max, liveTime_.max)};
}

TrendViewport::Range TrendViewport::Fit(Range time) const {
    const Range limits = Limits();
    const double span =
        std::clamp(time.Span(), kShortestTime, std::max(kShortestTime, limits.Span()));
    double min = time.min + (time.Span() - span) / 2;
    min = std::min(min, limits.max - span);
    min = std::max(min, limits.min);
    return {min, min + span};
}

void TrendViewport::ZoomTime(double anchor, double factor) {
    const Range view = Time();
    const Range limits = Limits();
    const double span =
        std::clamp(view.Span() * factor, kShortestTime, std::max(kShortestTime, limits.Span()));
    const double min = anchor - (anchor - view.min) * span / view.Span();
    HoldTime(Fit({min, min + span}));
}

void TrendViewport::PanTime(double seconds) {
    const Range view = Time();
    HoldTime(Fit({view.min + seconds, view.max + seconds}));
}

void TrendViewport::ZoomValues(double anchor, double factor) {
    const Range view = Values();
    const double span = std::clamp(view.Span() * factor, kSmallestValueSpan, kLargestValueSpan);
    const double min = anchor - (anchor - view.min) * span / view.Span();
    HoldValues({min, min + span});
}

void TrendViewport::PanValues(double amount) {
    const Range view = Values();
    HoldValues({view.min + amount, view.max + amount});
}

void TrendViewport::HoldTime(Range time) {
    if (live_ && time == liveTime_) return;
    if (live_) values_ = userValues_;
    time_ = time;
    live_ = false;
}

void TrendViewport::HoldValues(Range values) {
    if (live_ && values == userValues_) return;
    if (live_) time_ = liveTime_;
    values_ = values;
    live_ = false;
}

}  // namespace quorvel
