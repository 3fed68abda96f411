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

namespace {

// `view` scaled to `span` around `anchor`, which keeps its place in it.
TrendViewport::Range Zoomed(const TrendViewport::Range& view, double anchor, double span) {
    const double min = anchor - (anchor - view.min) * span / view.Span();
    return {min, min + span};
}

}  // namespace

double TrendViewport::TimeSpan(double span) const {
    return std::clamp(span, kShortestTime, std::max(kShortestTime, Limits().Span()));
}

TrendViewport::Range TrendViewport::Fit(Range time) const {
    const Range limits = Limits();
    const double span = TimeSpan(time.Span());
    double min = time.min + (time.Span() - span) / 2;
    min = std::min(min, limits.max - span);
    min = std::max(min, limits.min);
    return {min, min + span};
}

void TrendViewport::ZoomTime(double anchor, double factor) {
    ShowTime(Zoomed(Time(), anchor, TimeSpan(Time().Span() * factor)));
}

void TrendViewport::PanTime(double seconds) {
    ShowTime({Time().min + seconds, Time().max + seconds});
}

void TrendViewport::ZoomValues(double anchor, double factor) {
    const double span = std::clamp(Values().Span() * factor, kSmallestValueSpan, kLargestValueSpan);
    Hold(Time(), Zoomed(Values(), anchor, span));
}

void TrendViewport::PanValues(double amount) {
    Hold(Time(), {Values().min + amount, Values().max + amount});
}

void TrendViewport::Hold(Range time, Range values) {
    if (live_ && time == liveTime_ && values == userValues_) return;
    time_ = time;
    values_ = values;
    live_ = false;
}

}  // namespace quorvel
