#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "link/measurement_set.h"
#include "regional/regional_settings.h"
#include "view/trend_store.h"
#include "view/trend_viewport.h"

class QToolButton;

namespace quorvel {

// The trend chart: four lines of the measured quantities against local time, a legend below
// in the lines' colours, a fixed vertical range and a time axis labelled "dd/mm/yy" over
// "hh:mm:ss". X values are local seconds (LocalSeconds).
//
// The chart keeps the last 24 hours of points whatever its window: live, the plot is the
// window that fills, then slides; the mouse looks back through the history (the wheel zooms
// time around the pointer, a left drag pans it, shift and the wheel or a right drag do the
// same to the values), which holds the view still until "Na żywo", a double-click or Esc. A
// cursor line follows the pointer with the time and values of the nearest point.
//
// Drawing costs O(plot width), not O(points): for every pixel column each line draws the
// span between the lowest and highest of its points there and the step from the last point
// of one column to the first of the next. That is exactly the pixels of drawing every point
// (both go through DrawSegment), whatever the number of points. No step is drawn across a
// gap in time (no points while disconnected) or across a restart of the window.
class TrendChart : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kLines = TrendStore::kLines;
    static constexpr double kHistorySeconds = 86400;
    // Points further apart than this are not joined: about six display refreshes.
    static constexpr double kGapSeconds = 0.25;
    // The texts of a point's four values in the cursor box, with their units.
    using ValueTexts = std::function<std::array<QString, kLines>(const std::array<float, kLines>&)>;

    explicit TrendChart(QWidget* parent = nullptr);

    void SetRegional(const RegionalSettings& regional);
    void SetSeriesTitle(int line, const QString& title);
    QString SeriesTitle(int line) const { return titles_[line]; }
    void SetSeriesActive(int line, bool active);
    bool SeriesActive(int line) const { return active_[line]; }
    static QColor SeriesColor(int line);

    void SetValueTexts(ValueTexts texts) { valueTexts_ = std::move(texts); }

    // Point operations of the four lines together. Adding drops the chunks of points older
    // than the history keeps.
    void AddPoints(double x, const std::array<float, kLines>& values);
    void ClearPoints();
    const TrendStore& Store() const { return store_; }

    // The live axis ranges: a minimum above the maximum is swapped, a range too narrow
    // widened. The plot shows them while the view is live.
    void SetBottomRange(double minimum, double maximum);
    void SetLeftRange(double minimum, double maximum);
    // What the plot shows.
    double BottomMin() const { return viewport_.Time().min; }
    double BottomMax() const { return viewport_.Time().max; }
    double LeftMin() const { return viewport_.Values().min; }
    double LeftMax() const { return viewport_.Values().max; }
    bool Live() const { return viewport_.Live(); }
    void GoLive();
    // Holds the view on a span of the history, as zooming and panning do.
    void ShowTime(double minimum, double maximum);
    void SetBottomLabelFormat(const QString& format) { bottomFormat_ = format.toStdString(); }

    // The chart step of the display refresh at local time t: adds a point to each line,
    // then fills the window or slides it.
    void UpdateTrend(double t, const MeasurementSet& m, double windowSeconds);
    enum class ApplyResult { Applied, MinNotANumber, MaxNotANumber };
    // New vertical range from the texts of chmin and chmax; restarts the window at t. The
    // history stays, behind the new window.
    ApplyResult ApplyChartSettings(double t, const std::string& minText, const std::string& maxText,
                                   double windowSeconds);

    // The whole chart into `image` (the widget's size), without the cursor; `naive` draws
    // every point instead of the per-column extremes, for comparing the two.
    void Render(QImage& image, bool naive = false) const;
    QImage Picture() const;
    // The picture into a PNG file; ".png" is added to a name without an extension. False
    // when it cannot be written.
    bool SavePictureTo(QString path) const;
    QRect PlotRect() const;
    // The time and value at a pixel of the plot.
    double TimeAt(int x) const;
    double ValueAt(int y) const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void DrawLines(QImage& image, bool naive) const;
    void DrawAxes(QPainter& painter) const;
    void DrawLegend(QPainter& painter) const;
    void DrawCursor(QPainter& painter) const;
    // Whether the step from a point at time a to the next at time b is drawn.
    bool Joined(double a, double b) const;
    int MapX(double x) const;
    int MapY(float y) const;
    void ViewChanged();
    void ShowMenu(const QPoint& at);
    void SavePicture();

    RegionalSettings regional_;
    std::array<QString, kLines> titles_;
    std::array<bool, kLines> active_{true, true, true, true};
    TrendStore store_;
    TrendViewport viewport_;
    std::vector<double> restarts_;  // times at which the window was restarted
    std::string bottomFormat_ = "dd/mm/yy\rhh:mm:ss";
    bool chartRestart_ = false;
    double chartStart_ = 0;
    ValueTexts valueTexts_;
    QToolButton* liveButton_ = nullptr;
    // The pointer: over the plot for the cursor, and the button of a drag.
    bool pointerInPlot_ = false;
    QPoint pointer_;
    Qt::MouseButton dragButton_ = Qt::NoButton;
    QPoint dragStart_;
    QPoint dragLast_;
    bool dragged_ = false;
};

}  // namespace quorvel
