/*
 * Feeds live measurements into the inherited store and renderer and keeps a time window that fills
 * from its start, then slides with the newest point. UpdateTrend adds the point and calls SlideTo.
 * ApplyChartSettings sets chartRestart_, so the next SlideTo anchors chartStart_ at its own t. The
 * axis setters normalise their ranges and repaint only while the view is live, so a view held on
 * the history stays still.
 */
#include "view/trend_chart.h"

#include <QMenu>
#include <algorithm>

#include "regional/number_text.h"

namespace quorvel {
namespace {

// The narrowest axis range kept: a narrower bottom range is stretched upward to this width, and a
// narrower left range is widened by one unit around its value.
constexpr double kSmallestRange = 1e-6;

}  // namespace

TrendChart::TrendChart(QWidget* parent) : TrendPlot(QStringLiteral("Na żywo"), parent) {
    renderer_.gapSeconds = kGapSeconds;
}

void TrendChart::AddPoints(double x, const std::array<float, kLines>& values) {
    store_.Append(x, values);
    store_.DropChunksBefore(x - kHistorySeconds);
    // Breaks are trimmed to the oldest point the store still holds, which is where the history now
    // begins.
    renderer_.DropBreaksBefore(store_.X(0));
    // Events may come before the first point (the recording started, then measurements).
    renderer_.marks.DropBefore(x - kHistorySeconds);
    viewport_.SetHistory(store_.X(0), x);
}

void TrendChart::ClearPoints() {
    store_.Clear();
    renderer_.ClearBreaks();
    renderer_.marks.ClearEvents();
    viewport_.ClearHistory();
    update();
}

void TrendChart::SetBottomRange(double minimum, double maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    if (maximum - minimum < kSmallestRange) maximum = minimum + kSmallestRange;
    viewport_.SetLiveTime({minimum, maximum});
    if (viewport_.Live()) update();
}

void TrendChart::SetLeftRange(double minimum, double maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    // A flat range such as 5 to 5 becomes 4.5 to 5.5, centred on the value.
    if (maximum - minimum < kSmallestRange) {
        minimum -= 0.5;
        maximum += 0.5;
    }
    viewport_.SetUserValues({minimum, maximum});
    if (viewport_.Live()) update();
}

void TrendChart::UpdateTrend(double t, const MeasurementSet& m, double windowSeconds) {
    AddPoints(t, {m.Ch1, m.Ch2, m.Fx1, m.Fx2});
    SlideTo(t, windowSeconds);
}

void TrendChart::SlideTo(double t, double windowSeconds) {
    const double w = windowSeconds;
    // Until ApplyChartSettings asks for a restart, chartStart_ stays 0, so for any later t the
    // window simply trails t.
    if (chartRestart_) {
        chartStart_ = t;
        chartRestart_ = false;
        SetBottomRange(chartStart_, chartStart_ + w);
    }
    const double end = chartStart_ + w;
    // With chartStart_ 100 and a 60 s window, t 130 shows 100 to 160 (filling) and t 170 shows 110
    // to 170 (sliding).
    if (end >= t) {
        SetBottomRange(chartStart_, end);
    } else {
        SetBottomRange(t - w, t);  // the points behind the window stay in the history
    }
    if (!viewport_.Live() && pointerInPlot_) update();  // the cursor may find a newer point
}

TrendChart::ApplyResult TrendChart::ApplyChartSettings(double t, const std::string& minText,
                                                       const std::string& maxText,
                                                       double windowSeconds) {
    // Both texts are read with the renderer's regional settings; the first that is not a number is
    // reported and nothing is changed.
    const std::optional<double> ymin = ParseFloat(minText, renderer_.regional);
    if (!ymin) return ApplyResult::MinNotANumber;
    const std::optional<double> ymax = ParseFloat(maxText, renderer_.regional);
    if (!ymax) return ApplyResult::MaxNotANumber;
    SetLeftRange(*ymin, *ymax);
    SetBottomRange(t, t + windowSeconds);
    chartRestart_ = true;
    // The new window starts empty: no line comes into it from the points before.
    if (store_.Size() > 0) renderer_.AddBreak(store_.X(store_.Size() - 1));
    GoLive();
    return ApplyResult::Applied;
}

void TrendChart::AddMenuActions(QMenu& menu) {
    QAction* stats = menu.addAction(QStringLiteral("Statystyka widoku"), this,
                                    [this](bool on) { SetStatsShown(on); });
    stats->setCheckable(true);
    stats->setChecked(StatsShown());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Otwórz zapis..."), this,
                   [this] { emit OpenRecordingRequested(); });
}

}  // namespace quorvel
