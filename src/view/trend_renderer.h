#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "regional/regional_settings.h"
#include "trend/trend_store.h"
#include "view/trend_marks.h"
#include "view/trend_viewport.h"

class QPainter;

namespace quorvel {

// Draws a store of points through a viewport into an image: the plot with its four lines,
// the axes, the legend below in the lines' colours, and on request the cursor at a pixel.
// One drawing serves the live chart, the recording viewer and the saved picture.
//
// Drawing costs O(plot width), not O(points): for every pixel column each line draws the
// span between the lowest and highest of its points there and the step from the last point
// of one column to the first of the next. That is exactly the pixels of drawing every point
// (both go through the same segment drawing), whatever the number of points. No step is
// drawn across a gap in time or across a break (the window restarted, the recording
// stopped).
class TrendRenderer {
  public:
    static constexpr int kLines = TrendStore::kLines;
    // The texts of a point's four values in the cursor box, with their units.
    using ValueTexts = std::function<std::array<QString, kLines>(const std::array<float, kLines>&)>;
    // The text of a point's time in the cursor box.
    using TimeText = std::function<QString(double x)>;

    TrendRenderer(const TrendStore& store, const TrendViewport& viewport)
        : store_(store), viewport_(viewport) {}

    static QColor SeriesColor(int line);

    // What is drawn and how.
    RegionalSettings regional;
    std::array<QString, kLines> titles;
    std::array<bool, kLines> active{true, true, true, true};
    std::string bottomFormat = "dd/mm/yy\rhh:mm:ss";
    bool numberAxis = false;  // x is a record number, not a time
    // Points further apart than this are not joined.
    double gapSeconds = std::numeric_limits<double>::infinity();
    ValueTexts valueTexts;
    TimeText timeText;
    // A point's time of day, when it is to be shown otherwise than to the millisecond.
    TimeText clockText;
    // The alarms' limits and spans and the events' flags.
    TrendMarks marks;
    // Pixels of the image to one of the screen's: a picture for print is drawn at 3, its
    // margins, labels and lines as on the screen, only finer.
    int scale = 1;

    // Times at which the lines break: a point at such a time is not joined to the next.
    // Kept sorted.
    void AddBreak(double x) { breaks_.push_back(x); }
    void DropBreaksBefore(double x);
    void ClearBreaks() { breaks_.clear(); }

    void SetSize(QSize size) { size_ = size; }
    QSize Size() const { return size_; }
    QRect PlotRect() const;
    int MapX(double x) const;
    int MapY(float y) const;
    double TimeAt(int x) const;
    double ValueAt(int y) const;

    // The whole chart into `image` (Size()), without the cursor; `naive` draws every point
    // instead of the per-column extremes, for comparing the two.
    void Render(QImage& image, const QFont& font, const QColor& background,
                bool naive = false) const;
    // A point's time and values as the cursor box shows them, and one value of a line (a
    // figure of the view) in its line's form.
    QString TimeTextOf(double x) const;
    std::array<QString, kLines> ValueTextsOf(const std::array<float, kLines>& values) const;
    QString ValueTextOf(int line, double value) const;
    // A line's title in the legend, marked " ▲" when all its visible points lie above the
    // vertical range and " ▼" when below.
    QString LegendText(int line) const;
    // A point's time of day to the millisecond; its number on a number axis.
    QString ClockTextOf(double x) const;

    // The cursor line on the point nearest to the pixel column x, with its box.
    // `keepClear`: what the cursor's box must not cover (the other boxes, a button over the
    // plot). Returns where its box went.
    QRect DrawCursor(QPainter& painter, int x, const std::vector<QRect>& keepClear = {}) const;

  private:
    void DrawLines(QImage& image, bool naive) const;
    void DrawAxes(QPainter& painter) const;
    void DrawLegend(QPainter& painter) const;
    // Whether the step from a point at time a to the next at time b is drawn.
    bool Joined(double a, double b) const;

    const TrendStore& store_;
    const TrendViewport& viewport_;
    QSize size_{385, 402};
    std::vector<double> breaks_;
};

}  // namespace quorvel
