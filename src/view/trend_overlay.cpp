/*
 * Lays out and paints the text boxes drawn over a plot, namely the view's statistics and the
 * readout of markers A and B, and turns durations and figures into text with the renderer's
 * regional settings. FigureRows and MarkerRows build BoxRows whose rows carry a series index.
 * BoxSize measures the rows and DrawBox paints them, both from the same ColumnWidths, so a box
 * sized with the painter's font fits what is drawn in it. DrawMarkerLines gives each marker a
 * dashed line and a one-row label box.
 */
#include "view/trend_overlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "regional/number_text.h"

namespace quorvel {
namespace {

constexpr int kPad = 4;
constexpr int kColumnGap = 8;

// The widths of the columns of the rows of several cells.
std::vector<int> ColumnWidths(const QFontMetrics& metrics, const BoxRows& rows) {
    std::vector<int> widths;
    for (const BoxRow& row : rows) {
        // Single-cell rows are headings: they set no column width, and BoxSize lets them widen the
        // box instead.
        if (row.cells.size() < 2) continue;
        // Rows may differ in cell count; the widths grow to the longest row, new columns starting
        // at 0.
        widths.resize(std::max<size_t>(widths.size(), row.cells.size()), 0);
        for (qsizetype k = 0; k < row.cells.size(); ++k) {
            widths[k] = std::max(widths[k], metrics.horizontalAdvance(row.cells[k]));
        }
    }
    return widths;
}

QString Number(const TrendRenderer& renderer, double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals, renderer.regional));
}

}  // namespace

QSize BoxSize(const QFontMetrics& metrics, const BoxRows& rows) {
    const std::vector<int> widths = ColumnWidths(metrics, rows);
    int width = 0;
    for (int w : widths) width += w;
    // Columns of 30, 50 and 40 pixels give 120 plus two gaps of 8, so 136, and 144 with the
    // padding.
    if (!widths.empty()) width += kColumnGap * static_cast<int>(widths.size() - 1);
    for (const BoxRow& row : rows) {
        if (row.cells.size() == 1) width = std::max(width, metrics.horizontalAdvance(row.cells[0]));
    }
    return {width + 2 * kPad, static_cast<int>(rows.size()) * metrics.height() + 2 * kPad};
}

void DrawBox(QPainter& painter, const QRect& box, const BoxRows& rows) {
    const QFontMetrics metrics(painter.font());
    const std::vector<int> widths = ColumnWidths(metrics, rows);
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    // Text drawn at a point sits on that baseline, so the first row's baseline is one ascent below
    // the top padding.
    int y = box.top() + kPad + metrics.ascent();
    for (const BoxRow& row : rows) {
        // A negative series marks a heading row, drawn in black.
        painter.setPen(row.series < 0 ? QColor(Qt::black) : TrendRenderer::SeriesColor(row.series));
        int x = box.left() + kPad;
        for (qsizetype k = 0; k < row.cells.size(); ++k) {
            // A single cell gets no column width, so it starts at the left padding and may run
            // across all columns.
            const int width = row.cells.size() == 1 ? 0 : widths[k];
            // The first column is left-aligned and the others right-aligned: a 32-pixel text in a
            // 50-pixel column is drawn 18 pixels in.
            const int shift = k == 0 ? 0 : width - metrics.horizontalAdvance(row.cells[k]);
            painter.drawText(x + shift, y, row.cells[k]);
            x += width + kColumnGap;
        }
        y += metrics.height();
    }
}

QString DurationText(const TrendRenderer& renderer, double seconds) {
    // On a number axis x counts records, so 12 reads "12 rek.".
    if (renderer.numberAxis) {
        return QStringLiteral("%1 rek.").arg(Number(renderer, seconds, 0));
    }
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const double whole = std::abs(seconds);
    // Under a minute only seconds are given, with three decimals: 7.25 gives "7.250 s" with the
    // regional separator.
    if (whole < 60) return sign + Number(renderer, whole, 3) + QStringLiteral(" s");
    const auto total = static_cast<long long>(std::floor(whole));
    const long long hours = total / 3600;
    const long long minutes = total % 3600 / 60;
    const double rest = whole - static_cast<double>(hours * 3600 + minutes * 60);
    if (hours == 0) {
        return sign + QStringLiteral("%1 min %2 s")
                          .arg(minutes)
                          .arg(Number(renderer, rest, 3).rightJustified(6, QLatin1Char('0')));
    }
    // From an hour on, seconds are whole and minutes and seconds take two digits: 3725.8 gives "1
    // h 02 min 05 s".
    return sign + QStringLiteral("%1 h %2 min %3 s")
                      .arg(hours)
                      .arg(minutes, 2, 10, QLatin1Char('0'))
                      .arg(static_cast<int>(rest), 2, 10, QLatin1Char('0'));
}

LineFigureTexts FigureTexts(const TrendRenderer& renderer, int line,
                            const TrendStore::LineStats& stats, const TrendStore& store) {
    LineFigureTexts texts;
    texts.count = Number(renderer, static_cast<double>(stats.count), 0);
    // With no values only the count is filled; the other texts stay empty.
    if (stats.count == 0) return texts;
    texts.min = renderer.ValueTextOf(line, stats.min);
    texts.max = renderer.ValueTextOf(line, stats.max);
    texts.minAt = renderer.ClockTextOf(store.X(stats.minAt));
    texts.maxAt = renderer.ClockTextOf(store.X(stats.maxAt));
    texts.mean = renderer.ValueTextOf(line, stats.mean);
    texts.deviation = renderer.ValueTextOf(line, stats.StandardDeviation());
    return texts;
}

QStringList SpanTexts(const TrendRenderer& renderer, const SpanStats& span) {
    return {renderer.TimeTextOf(span.from), renderer.TimeTextOf(span.to),
            DurationText(renderer, span.to - span.from)};
}

BoxRows FigureRows(const TrendRenderer& renderer, const SpanStats& span, const TrendStore& store) {
    const QStringList texts = SpanTexts(renderer, span);
    BoxRows rows{{{QStringLiteral("Statystyka widoku, %1").arg(texts[2])}},
                 {{QStringLiteral("%1 – %2").arg(texts[0], texts[1])}}};
    for (int line = 0; line < TrendRenderer::kLines; ++line) {
        if (!renderer.active[line]) continue;
        const LineFigureTexts f = FigureTexts(renderer, line, span.lines[line], store);
        // A shown series with no values in the view gets one row saying so; its empty third cell
        // keeps the three-column layout.
        if (span.lines[line].count == 0) {
            rows.push_back(
                {{QStringLiteral("n 0"), QStringLiteral("brak wartości"), QString()}, line});
            continue;
        }
        // Otherwise three rows per shown series: count, mean and deviation, then min and max, each
        // with the time the store gives for its index.
        rows.push_back({{QStringLiteral("n %1").arg(f.count), QStringLiteral("śr. ") + f.mean,
                         QStringLiteral("σ ") + f.deviation},
                        line});
        rows.push_back({{QStringLiteral("min"), f.min, f.minAt}, line});
        rows.push_back({{QStringLiteral("max"), f.max, f.maxAt}, line});
    }
    return rows;
}

BoxRows MarkerRows(const TrendRenderer& renderer, const TrendMarkers::Reading& reading) {
    BoxRows rows{{{QStringLiteral("Δt ") + DurationText(renderer, reading.dt)}},
                 {{QString(), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B − A")}}};
    const auto a = renderer.ValueTextsOf(reading.a);
    const auto b = renderer.ValueTextsOf(reading.b);
    const auto difference = renderer.ValueTextsOf(reading.difference);
    for (int line = 0; line < TrendRenderer::kLines; ++line) {
        if (!renderer.active[line]) continue;
        rows.push_back({{QString(), a[line], b[line], difference[line]}, line});
    }
    return rows;
}

void DrawMarkerLines(QPainter& painter, const TrendRenderer& renderer, const TrendStore& store,
                     const TrendMarkers& markers) {
    const QRect plot = renderer.PlotRect();
    const QFontMetrics metrics(painter.font());
    // A marker whose point is empty is skipped, as is one whose line falls outside the plot.
    const std::array<std::pair<QString, std::optional<size_t>>, 2> lines{
        {{QStringLiteral("A"), markers.PointA(store)},
         {QStringLiteral("B"), markers.PointB(store)}}};
    for (size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k].second) continue;
        const double x = store.X(*lines[k].second);
        const int px = renderer.MapX(x);
        if (px < plot.left() || px > plot.right()) continue;
        painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
        painter.drawLine(px, plot.top(), px, plot.bottom());
        // A's label a line above B's, so that two markers close together stay readable.
        const BoxRows rows{{{lines[k].first + QLatin1Char(' ') + renderer.ClockTextOf(x)}}};
        const QSize size = BoxSize(metrics, rows);
        QRect label(QPoint(px + 3, plot.bottom() - (2 - static_cast<int>(k)) * size.height()),
                    size);
        // A label that would pass the plot's right edge is moved to the left of the line, ending 3
        // pixels before it.
        if (label.right() > plot.right()) label.moveRight(px - 3);
        DrawBox(painter, label, rows);
    }
}

}  // namespace quorvel
