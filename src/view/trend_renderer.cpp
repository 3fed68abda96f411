#include "view/trend_renderer.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "regional/date_time_text.h"
#include "regional/number_text.h"
#include "view/trend_overlay.h"

namespace quorvel {
namespace {

constexpr int kLeftMargin = 46;
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 10;
constexpr int kBottomLabels = 30;
constexpr int kLegendHeight = 34;
constexpr int kFar = 1 << 20;  // beyond any plot, small enough for integer arithmetic

// Sets the pixels of the line (x0, y0)-(x1, y1), both ends included, inside `clip`. The
// part outside is cut off in floating point first, so a far-away point costs nothing.
// The pixels of a 32-bit image, reached without the image's per-line checks.
// A line's point is a square of `weight` pixels (more than one in a picture for print).
struct Pixels {
    Pixels(QImage& image, int lineWeight)
        : bits(reinterpret_cast<QRgb*>(image.bits())),
          stride(static_cast<int>(image.bytesPerLine() / sizeof(QRgb))),
          weight(lineWeight) {}
    QRgb& At(int x, int y) const { return bits[static_cast<ptrdiff_t>(y) * stride + x]; }
    // The point at (x, y), which lies in `clip`.
    void Set(const QRect& clip, int x, int y, QRgb rgb) const {
        if (weight == 1) {
            At(x, y) = rgb;
            return;
        }
        for (int dy = 0; dy < weight && y + dy <= clip.bottom(); ++dy) {
            for (int dx = 0; dx < weight && x + dx <= clip.right(); ++dx) At(x + dx, y + dy) = rgb;
        }
    }
    QRgb* bits;
    int stride;
    int weight;
};

void DrawSegment(const Pixels& image, const QRect& clip, int x0, int y0, int x1, int y1, QRgb rgb) {
    double ax = x0, ay = y0, bx = x1, by = y1;
    // Liang-Barsky against the clip rectangle widened by one pixel.
    const double left = clip.left() - 1, right = clip.right() + 1;
    const double top = clip.top() - 1, bottom = clip.bottom() + 1;
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left, right - ax, ay - top, bottom - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
        } else {
            const double r = q[i] / p[i];
            if (p[i] < 0) {
                t0 = std::max(t0, r);
            } else {
                t1 = std::min(t1, r);
            }
        }
    }
    if (t0 > t1) return;
    int cx0 = static_cast<int>(std::lround(ax + t0 * dx));
    int cy0 = static_cast<int>(std::lround(ay + t0 * dy));
    const int cx1 = static_cast<int>(std::lround(ax + t1 * dx));
    const int cy1 = static_cast<int>(std::lround(ay + t1 * dy));
    const int sx = cx0 < cx1 ? 1 : -1;
    const int sy = cy0 < cy1 ? 1 : -1;
    const int ddx = std::abs(cx1 - cx0);
    const int ddy = -std::abs(cy1 - cy0);
    int error = ddx + ddy;
    for (;;) {
        if (clip.contains(cx0, cy0)) image.Set(clip, cx0, cy0, rgb);
        if (cx0 == cx1 && cy0 == cy1) break;
        const int e2 = 2 * error;
        if (e2 >= ddy) {
            error += ddy;
            cx0 += sx;
        }
        if (e2 <= ddx) {
            error += ddx;
            cy0 += sy;
        }
    }
}

// A vertical run of pixels, both ends included.
void DrawSpan(const Pixels& image, const QRect& clip, int x, int y0, int y1, QRgb rgb) {
    if (x < clip.left() || x > clip.right()) return;
    const int from = std::max(std::min(y0, y1), clip.top());
    const int to = std::min(std::max(y0, y1), clip.bottom());
    for (int y = from; y <= to; ++y) image.Set(clip, x, y, rgb);
}

// Round steps for the axes: 1, 2 or 5 times a power of ten.
double NiceStep(double range, int ticks) {
    const double raw = range / std::max(ticks, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

// Round steps of time with at most `labels` of them on the axis.
double TimeStep(double range, double labels) {
    static constexpr double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    for (double s : kSteps) {
        if (range / s <= labels) return s;
    }
    return 86400 * std::ceil(range / 86400 / labels);  // recordings of many days
}

}  // namespace

QColor TrendRenderer::SeriesColor(int line) {
    static const QColor kColours[kLines] = {QColor(255, 0, 0), QColor(0, 128, 0),
                                            QColor(0, 128, 255), QColor(255, 128, 0)};
    return kColours[line];
}

void TrendRenderer::DropBreaksBefore(double x) {
    breaks_.erase(breaks_.begin(), std::lower_bound(breaks_.begin(), breaks_.end(), x));
}

QRect TrendRenderer::PlotRect() const {
    return QRect(
        kLeftMargin * scale, kTopMargin * scale,
        std::max(1, size_.width() - (kLeftMargin + kRightMargin) * scale),
        std::max(1, size_.height() - (kTopMargin + kBottomLabels + kLegendHeight) * scale));
}

int TrendRenderer::MapX(double x) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& time = viewport_.Time();
    const double column = std::floor((x - time.min) * plot.width() / time.Span());
    return plot.left() + static_cast<int>(std::clamp(column, -double(kFar), double(kFar)));
}

int TrendRenderer::MapY(float y) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& values = viewport_.Values();
    const double row = std::round((values.max - y) * (plot.height() - 1) / values.Span());
    return plot.top() + static_cast<int>(std::clamp(row, -double(kFar), double(kFar)));
}

double TrendRenderer::TimeAt(int x) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& time = viewport_.Time();
    return time.min + (x - plot.left() + 0.5) * time.Span() / plot.width();
}

double TrendRenderer::ValueAt(int y) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& values = viewport_.Values();
    return values.max - (y - plot.top()) * values.Span() / std::max(1, plot.height() - 1);
}

bool TrendRenderer::Joined(double a, double b) const {
    if (b - a > gapSeconds) return false;
    // A restart at r separates the point at r from the next one.
    const auto restart = std::lower_bound(breaks_.begin(), breaks_.end(), a);
    return restart == breaks_.end() || *restart >= b;
}

void TrendRenderer::DrawLines(QImage& target, bool naive) const {
    const QRect plot = PlotRect();
    const size_t size = store_.Size();
    if (size == 0) return;
    const Pixels image(target, scale);
    const double xMin = viewport_.Time().min;
    const double xMax = viewport_.Time().max;
    // The visible points, with one neighbour on each side for the lines that leave.
    const size_t begin = store_.LowerBound(xMin);
    size_t end = store_.LowerBound(xMax);
    while (end < size && store_.X(end) <= xMax) ++end;
    const size_t from = begin > 0 ? begin - 1 : 0;
    const size_t to = std::min(size, end + 1);

    // The points of each pixel column, found once for the four lines: column k is at x
    // columns[k].x and holds the points [columns[k].first, columns[k + 1].first).
    struct Column {
        int x;
        size_t first;
    };
    std::vector<Column> columns;
    if (!naive) {
        // Points come at a nearly even rate: the search for a column's end starts where the
        // rate puts it, so it reads the points near the answer only.
        const double visibleSeconds = store_.X(to - 1) - store_.X(from);
        const double rate = visibleSeconds > 0 ? (to - from - 1) / visibleSeconds : 0;
        for (size_t i = from; i < to;) {
            const int column = MapX(store_.X(i));
            const double bound = xMin + (column + 1 - plot.left()) * (xMax - xMin) / plot.width();
            const double ahead = std::clamp((bound - store_.X(i)) * rate - 1, 0.0, double(to - i));
            size_t start = i + static_cast<size_t>(ahead);
            store_.PrefetchTime(start + 3 * (start - i));  // three columns on
            if (start > i && store_.X(start - 1) >= bound) start = i;
            size_t j = std::min(to, store_.LowerBoundFrom(bound, start));
            while (j < to && MapX(store_.X(j)) == column) ++j;
            while (j > i + 1 && MapX(store_.X(j - 1)) > column) --j;
            if (j <= i) j = i + 1;
            columns.push_back({column, i});
            i = j;
        }
        columns.push_back({0, to});
    }

    for (int line = 0; line < kLines; ++line) {
        if (!active[line]) continue;
        const QRgb rgb = SeriesColor(line).rgb();
        bool havePrevious = false;
        int px = 0, py = 0;
        double previousTime = 0;
        if (naive) {
            for (size_t i = from; i < to; ++i) {
                const float v = store_.Y(line, i);
                if (!std::isfinite(v)) continue;
                const int x = MapX(store_.X(i));
                const int y = MapY(v);
                const bool joined = havePrevious && Joined(previousTime, store_.X(i));
                if (joined) {
                    DrawSegment(image, plot, px, py, x, y, rgb);
                } else {
                    DrawSpan(image, plot, x, y, y, rgb);  // a point alone is still seen
                }
                havePrevious = true;
                px = x;
                py = y;
                previousTime = store_.X(i);
            }
            continue;
        }
        constexpr size_t kAhead = 4;  // columns read ahead
        for (size_t k = 0; k < kAhead && k < columns.size(); ++k) {
            store_.Prefetch(line, columns[k].first);
        }
        for (size_t k = 0; k + 1 < columns.size(); ++k) {
            if (k + kAhead < columns.size()) store_.Prefetch(line, columns[k + kAhead].first);
            const size_t j = columns[k + 1].first;
            size_t first = columns[k].first;
            while (first < j && !std::isfinite(store_.Y(line, first))) ++first;
            if (first == j) continue;
            size_t last = j - 1;
            while (!std::isfinite(store_.Y(line, last))) --last;
            float low = 0, high = 0;
            store_.MinMax(line, first, last + 1, low, high);
            const int column = columns[k].x;
            if (havePrevious && Joined(previousTime, store_.X(first))) {
                DrawSegment(image, plot, px, py, column, MapY(store_.Y(line, first)), rgb);
            }
            DrawSpan(image, plot, column, MapY(low), MapY(high), rgb);
            havePrevious = true;
            px = column;
            py = MapY(store_.Y(line, last));
            previousTime = store_.X(last);
        }
    }
}

void TrendRenderer::DrawAxes(QPainter& painter) const {
    const QRect plot = PlotRect();
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(plot.adjusted(-1, -1, 0, 0));
    const QFontMetrics metrics(painter.font());
    // Vertical axis.
    const TrendViewport::Range& values = viewport_.Values();
    const double yStep = NiceStep(values.Span(), std::max(6, plot.height() / (60 * scale)));
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(yStep))), 0, 5);
    for (double v = std::ceil(values.min / yStep) * yStep; v <= values.max + yStep * 1e-9;
         v += yStep) {
        const int y = MapY(static_cast<float>(v));
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(Qt::black);
        const QString text = QString::fromStdString(FormatFixed(v, decimals, regional));
        painter.drawText(QRect(0, y - 7 * scale, (kLeftMargin - 4) * scale, 14 * scale),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    // Time axis: labels of two lines, or record numbers.
    const TrendViewport::Range& time = viewport_.Time();
    // A label of two lines takes about 94 pixels: three and a half on the live chart.
    const double labels = std::max(1.0, plot.width() / (94.0 * scale));
    const double tStep = numberAxis ? NiceStep(time.Span(), static_cast<int>(labels))
                                    : TimeStep(time.Span(), labels);
    for (double t = std::ceil(time.min / tStep) * tStep; t <= time.max; t += tStep) {
        const int x = MapX(t);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(Qt::black);
        const QString label = numberAxis ? QString::fromStdString(FormatFixed(t, 0, regional))
                                         : QString::fromStdString(FormatDateTime(
                                               bottomFormat, FromLocalSeconds(t), regional));
        const QStringList lines = label.split(QLatin1Char('\r'));
        for (int k = 0; k < lines.size(); ++k) {
            // Centred under its line, but never past the widget's edges: a label at the
            // right end is drawn whole, a little to the left.
            const int width = std::max(80 * scale, metrics.horizontalAdvance(lines[k]) + 2);
            QRect place(x - width / 2, plot.bottom() + 3 * scale + k * metrics.height(), width,
                        metrics.height());
            if (place.right() >= size_.width()) place.moveRight(size_.width() - 1);
            if (place.left() < 0) place.moveLeft(0);
            painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop, lines[k]);
        }
    }
}

QString TrendRenderer::LegendText(int line) const {
    // A line whose visible points all lie outside the vertical range is not drawn at all:
    // the legend says where it is.
    const size_t begin = store_.LowerBound(viewport_.Time().min);
    size_t end = store_.LowerBound(viewport_.Time().max);
    while (end < store_.Size() && store_.X(end) <= viewport_.Time().max) ++end;
    float low = 0, high = 0;
    if (!active[line] || !store_.MinMax(line, begin, end, low, high)) return titles[line];
    if (low > viewport_.Values().max) return titles[line] + QStringLiteral(" ▲");
    if (high < viewport_.Values().min) return titles[line] + QStringLiteral(" ▼");
    return titles[line];
}

void TrendRenderer::DrawLegend(QPainter& painter) const {
    const QRect plot = PlotRect();
    const QFontMetrics metrics(painter.font());
    const int top = plot.bottom() + (kBottomLabels + 4) * scale;
    int x = plot.left();
    int row = 0;
    for (int line = 0; line < kLines; ++line) {
        const QString text = LegendText(line);
        const int width = metrics.horizontalAdvance(text) + 14 * scale;
        if (x + width > size_.width() && x > plot.left()) {
            x = plot.left();
            ++row;
        }
        QColor colour = SeriesColor(line);
        if (!active[line]) colour.setAlpha(90);  // a hidden line: its title faded
        painter.setPen(colour);
        painter.drawText(QPoint(x, top + row * (metrics.height() + 2 * scale) + metrics.ascent()),
                         text);
        x += width;
    }
}

void TrendRenderer::Render(QImage& image, const QFont& font, const QColor& background,
                           bool naive) const {
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.fillRect(PlotRect(), Qt::white);
        marks.DrawUnder(painter, *this);
        DrawAxes(painter);
        DrawLegend(painter);
    }
    DrawLines(image, naive);
    QPainter painter(&image);
    painter.setFont(font);
    marks.DrawOver(painter, *this);
}

QString TrendRenderer::TimeTextOf(double x) const {
    if (timeText) return timeText(x);
    if (numberAxis) return QString::fromStdString(FormatFixed(x, 0, regional));
    const LocalDateTime when = FromLocalSeconds(x);
    return QString::fromStdString(FormatShortDate(when, regional) + " " +
                                  FormatLongTime(when, regional));
}

std::array<QString, TrendRenderer::kLines> TrendRenderer::ValueTextsOf(
    const std::array<float, kLines>& values) const {
    if (valueTexts) return valueTexts(values);
    std::array<QString, kLines> texts;
    for (int line = 0; line < kLines; ++line) {
        texts[line] = QString::fromStdString(FormatFixed(values[line], 2, regional));
    }
    return texts;
}

QString TrendRenderer::ValueTextOf(int line, double value) const {
    std::array<float, kLines> values{};
    values[line] = static_cast<float>(value);
    return ValueTextsOf(values)[line];
}

QString TrendRenderer::ClockTextOf(double x) const {
    if (clockText) return clockText(x);
    if (numberAxis) return QString::fromStdString(FormatFixed(x, 0, regional));
    return QString::fromStdString(FormatLongTimeWithMilliseconds(FromLocalSeconds(x), regional));
}

QRect TrendRenderer::DrawCursor(QPainter& painter, int pointerX,
                                const std::vector<QRect>& keepClear) const {
    const QRect plot = PlotRect();
    if (store_.Size() == 0) return {};
    const size_t i = store_.Nearest(TimeAt(pointerX));
    const int x = MapX(store_.X(i));
    if (x < plot.left() || x > plot.right()) return {};
    painter.setPen(QColor(90, 90, 90));
    painter.drawLine(x, plot.top(), x, plot.bottom());

    BoxRows rows{{{TimeTextOf(store_.X(i))}}};
    std::array<float, kLines> values;
    for (int line = 0; line < kLines; ++line) values[line] = store_.Y(line, i);
    const std::array<QString, kLines> texts = ValueTextsOf(values);
    for (int line = 0; line < kLines; ++line) {
        if (active[line]) rows.push_back({{texts[line]}, line});
    }
    const int pad = 4;
    QRect box(QPoint(0, plot.top() + pad), BoxSize(QFontMetrics(painter.font()), rows));
    // Beside the line, on the side with room, and below everything it must not cover (the
    // other boxes, the button); where that leaves no room, on the line's other side; where
    // neither has room, right of all of them.
    const auto place = [&](int left) {
        box.moveLeft(left);
        box.moveTop(plot.top() + pad);
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRect& other : keepClear) {
                if (!other.isEmpty() && box.intersects(other)) {
                    box.moveTop(other.bottom() + pad);
                    moved = true;
                }
            }
        }
        return box.bottom() <= plot.bottom() && box.left() >= plot.left() &&
               box.right() <= plot.right();
    };
    const int rightOfLine = x + 6;
    const int leftOfLine = x - 6 - box.width();
    int rightOfAll = plot.left() + pad;
    for (const QRect& other : keepClear) rightOfAll = std::max(rightOfAll, other.right() + pad);
    const bool right = rightOfLine + box.width() <= plot.right();
    if (!place(right ? rightOfLine : leftOfLine) && !place(right ? leftOfLine : rightOfLine) &&
        !place(rightOfAll)) {
        place(right ? rightOfLine : leftOfLine);  // no room anywhere: below the others
    }
    DrawBox(painter, box, rows);
    return box;
}

}  // namespace quorvel
