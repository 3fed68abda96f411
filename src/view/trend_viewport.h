#pragma once

namespace quorvel {

// Which part of the chart's history the plot shows. Live, the view is the window the display
// refresh sets (filling, then sliding) over the user's vertical range. Zooming or panning
// either axis holds the view still where the user leaves it, while new points still go into
// the history; GoLive returns to the live window and the user's range.
//
// Time is limited to the history (the points kept, and the live window): a view is at least
// a second long and at most the whole history, and never leaves it. Values are not limited
// but by a smallest and a largest span.
class TrendViewport {
  public:
    struct Range {
        double min = 0;
        double max = 1;
        double Span() const { return max - min; }
        bool operator==(const Range&) const = default;
    };
    static constexpr double kShortestTime = 1.0;  // seconds
    static constexpr double kSmallestValueSpan = 1e-6;
    static constexpr double kLargestValueSpan = 1e12;

    bool Live() const { return live_; }
    const Range& Time() const { return live_ ? liveTime_ : time_; }
    const Range& Values() const { return live_ ? userValues_ : values_; }

    // The live window and the user's vertical range (the chart's settings).
    void SetLiveTime(Range time) { liveTime_ = time; }
    void SetUserValues(Range values) { userValues_ = values; }
    // The times of the oldest and newest point kept; with no points the live window alone
    // is the history.
    void SetHistory(double first, double last);
    void ClearHistory() { haveHistory_ = false; }

    // Holds the view on a span of time, brought inside the limits.
    void ShowTime(Range time) { Hold(Fit(time), Values()); }
    // factor below 1 zooms in; the anchor (a time or a value) stays where it is on the plot.
    void ZoomTime(double anchor, double factor);
    void PanTime(double seconds);
    void ZoomValues(double anchor, double factor);
    void PanValues(double amount);
    void GoLive() { live_ = true; }

  private:
    Range Limits() const;
    // A time span brought to at least a second and at most the history.
    double TimeSpan(double span) const;
    // At least a second and at most the history long, and inside it: moved back in, never
    // squeezed.
    Range Fit(Range time) const;
    // The view held on these ranges, unless they are the live view.
    void Hold(Range time, Range values);

    bool live_ = true;
    Range liveTime_{0, 10};
    Range userValues_{0, 1};
    Range time_;
    Range values_;
    bool haveHistory_ = false;
    Range history_;
};

}  // namespace quorvel
