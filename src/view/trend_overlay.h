#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "trend/span_stats.h"
#include "trend/trend_markers.h"
#include "view/trend_renderer.h"

class QFontMetrics;
class QPainter;

namespace quorvel {

// What is drawn over a plot besides its lines: boxes of texts (the cursor's, the markers',
// the figures of the view) and the two markers' lines.

// A row of a box: its cells stand in columns (the first to the left, the others to the
// right); a row of one cell spans the box. In a line's colour, or black for series -1.
struct BoxRow {
    QStringList cells;
    int series = -1;
};
using BoxRows = std::vector<BoxRow>;

QSize BoxSize(const QFontMetrics& metrics, const BoxRows& rows);
// The rows in a white box of BoxSize at `box`'s top left.
void DrawBox(QPainter& painter, const QRect& box, const BoxRows& rows);

// A length of time as a person reads it: "12,340 s", "5 min 03,000 s", "2 h 05 min 03 s"; a
// number of records on a number axis.
QString DurationText(const TrendRenderer& renderer, double seconds);

// The figures of one line in the view, as texts in its values' form.
struct LineFigureTexts {
    QString count, min, minAt, max, maxAt, mean, deviation;
};
LineFigureTexts FigureTexts(const TrendRenderer& renderer, int line,
                            const TrendStore::LineStats& stats, const TrendStore& store);
// The span's own texts: its start, its end and its length.
QStringList SpanTexts(const TrendRenderer& renderer, const SpanStats& span);

// The figures of the view as a box: the span, then three rows for each shown line.
BoxRows FigureRows(const TrendRenderer& renderer, const SpanStats& span, const TrendStore& store);
// The markers' box: the time from A to B, then each shown line's values at A and B and the
// difference.
BoxRows MarkerRows(const TrendRenderer& renderer, const TrendMarkers::Reading& reading);
// The markers' lines, each with its letter and its point's time at the foot of the plot.
void DrawMarkerLines(QPainter& painter, const TrendRenderer& renderer, const TrendStore& store,
                     const TrendMarkers& markers);

}  // namespace quorvel
