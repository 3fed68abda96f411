#pragma once

#include <QString>
#include <array>
#include <string>

#include "link/measurement_set.h"
#include "view/trend_plot.h"

namespace quorvel {

// The trend chart: four lines of the measured quantities against local time, a legend below
// in the lines' colours, a fixed vertical range and a time axis labelled "dd/mm/yy" over
// "hh:mm:ss". X values are local seconds (LocalSeconds).
//
// The chart keeps the last 24 hours of points whatever its window: live, the plot is the
// window that fills, then slides; looking back through the history (TrendPlot) holds the
// view still until "Na żywo". A gap in time (no points while disconnected) or a restart of
// the window is not joined by a line.
class TrendChart : public TrendPlot {
    Q_OBJECT

  public:
    static constexpr double kHistorySeconds = 86400;
    // Points further apart than this are not joined: the silence after which the readouts
    // say that no measurement comes. The slowest module rate (1 Hz) stays one line.
    static constexpr double kGapSeconds = 2.0;

    explicit TrendChart(QWidget* parent = nullptr);

    // Point operations of the four lines together. Adding drops the chunks of points older
    // than the history keeps.
    void AddPoints(double x, const std::array<float, kLines>& values);
    void ClearPoints();

    // The live axis ranges: a minimum above the maximum is swapped, a range too narrow
    // widened. The plot shows them while the view is live.
    void SetBottomRange(double minimum, double maximum);
    void SetLeftRange(double minimum, double maximum);

    // A point of each line at local time t, then the window filled or slid to t.
    void UpdateTrend(double t, const MeasurementSet& m, double windowSeconds);
    // The same step without a point, while no measurement comes: the window goes on
    // filling or sliding over a gap.
    void SlideTo(double t, double windowSeconds);
    enum class ApplyResult { Applied, MinNotANumber, MaxNotANumber };
    // New vertical range from the texts of chmin and chmax; restarts the window at t. The
    // history stays, behind the new window.
    ApplyResult ApplyChartSettings(double t, const std::string& minText, const std::string& maxText,
                                   double windowSeconds);

  signals:
    // "Otwórz zapis..." in the menu.
    void OpenRecordingRequested();

  protected:
    void AddMenuActions(QMenu& menu) override;

  private:
    bool chartRestart_ = false;
    double chartStart_ = 0;
};

}  // namespace quorvel
