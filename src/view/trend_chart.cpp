#include "view/trend_chart.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

#include "regional/date_time_text.h"
#include "regional/number_text.h"
#include "view/captions.h"

namespace quorvel {
namespace {

constexpr int kLeftMargin = 46;
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 10;
constexpr int kBottomLabels = 30;
constexpr int kLegendHeight = 34;
constexpr double kSmallestRange = 1e-6;
constexpr int kFar = 1 << 20;        // beyond any plot, small enough for integer arithmetic
constexpr double kWheelStep = 1.25;  // zoom of one notch of the wheel
constexpr int kDragThreshold = 3;    // pixels a press moves before it is a drag

// Sets the pixels of the line (x0, y0)-(x1, y1), both ends included, inside `clip`. The
// part outside is cut off in floating point first, so a far-away point costs nothing.
// The pixels of a 32-bit image, reached without the image's per-line checks.
struct Pixels {
    explicit Pixels(QImage& image)
        : bits(reinterpret_cast<QRgb*>(image.bits())),
          stride(static_cast<int>(image.bytesPerLine() / sizeof(QRgb))) {}
    QRgb& At(int x, int y) const { return bits[static_cast<ptrdiff_t>(y) * stride + x]; }
    QRgb* bits;
    int stride;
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
        if (clip.contains(cx0, cy0)) image.At(cx0, cy0) = rgb;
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
    for (int y = from; y <= to; ++y) image.At(x, y) = rgb;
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

double TimeStep(double range) {
    static constexpr double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    for (double s : kSteps) {
        if (range / s <= 3.5) return s;
    }
    return 86400;
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < kLines; ++i) titles_[i] = ChannelBaseName(i);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
    setToolTip(QStringLiteral(
        "Kółko myszy nad wykresem: powiększenie osi czasu, przeciągnięcie: przesunięcie w "
        "czasie\nShift + kółko lub przeciągnięcie prawym przyciskiem: oś wartości\n"
        "Prawy klik: menu wykresu; dwuklik lub Esc: powrót na żywo"));
    liveButton_ = new QToolButton(this);
    liveButton_->setObjectName(QStringLiteral("LiveButton"));
    liveButton_->setText(QStringLiteral("Na żywo"));
    liveButton_->setToolTip(QStringLiteral("Wraca do bieżącego okna wykresu"));
    liveButton_->setCursor(Qt::ArrowCursor);
    liveButton_->hide();
    connect(liveButton_, &QToolButton::clicked, this, [this] { GoLive(); });
}

QColor TrendChart::SeriesColor(int line) {
    static const QColor kColours[kLines] = {QColor(255, 0, 0), QColor(0, 128, 0),
                                            QColor(0, 128, 255), QColor(255, 128, 0)};
    return kColours[line];
}

void TrendChart::SetRegional(const RegionalSettings& regional) {
    regional_ = regional;
    update();
}

void TrendChart::SetSeriesTitle(int line, const QString& title) {
    titles_[line] = title;
    update();
}

void TrendChart::SetSeriesActive(int line, bool active) {
    active_[line] = active;
    update();
}

void TrendChart::AddPoints(double x, const std::array<float, kLines>& values) {
    store_.Append(x, values);
    store_.DropChunksBefore(x - kHistorySeconds);
    while (!restarts_.empty() && restarts_.front() < store_.X(0))
        restarts_.erase(restarts_.begin());
    viewport_.SetHistory(store_.X(0), x);
}

void TrendChart::ClearPoints() {
    store_.Clear();
    restarts_.clear();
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
    if (maximum - minimum < kSmallestRange) {
        minimum -= 0.5;
        maximum += 0.5;
    }
    viewport_.SetUserValues({minimum, maximum});
    if (viewport_.Live()) update();
}

void TrendChart::GoLive() {
    viewport_.GoLive();
    ViewChanged();
}

void TrendChart::ShowTime(double minimum, double maximum) {
    viewport_.ShowTime({minimum, maximum});
    ViewChanged();
}

void TrendChart::ViewChanged() {
    liveButton_->setVisible(!viewport_.Live());
    update();
}

void TrendChart::UpdateTrend(double t, const MeasurementSet& m, double windowSeconds) {
    AddPoints(t, {m.Ch1, m.Ch2, m.Fx1, m.Fx2});
    const double w = windowSeconds;
    if (chartRestart_) {
        chartStart_ = t;
        chartRestart_ = false;
        SetBottomRange(chartStart_, chartStart_ + w);
    }
    const double end = chartStart_ + w;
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
    const std::optional<double> ymin = ParseFloat(minText, regional_);
    if (!ymin) return ApplyResult::MinNotANumber;
    const std::optional<double> ymax = ParseFloat(maxText, regional_);
    if (!ymax) return ApplyResult::MaxNotANumber;
    SetLeftRange(*ymin, *ymax);
    SetBottomRange(t, t + windowSeconds);
    chartRestart_ = true;
    // The new window starts empty: no line comes into it from the points before.
    if (store_.Size() > 0) restarts_.push_back(store_.X(store_.Size() - 1));
    GoLive();
    return ApplyResult::Applied;
}

QRect TrendChart::PlotRect() const {
    return QRect(kLeftMargin, kTopMargin, std::max(1, width() - kLeftMargin - kRightMargin),
                 std::max(1, height() - kTopMargin - kBottomLabels - kLegendHeight));
}

int TrendChart::MapX(double x) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& time = viewport_.Time();
    const double column = std::floor((x - time.min) * plot.width() / time.Span());
    return plot.left() + static_cast<int>(std::clamp(column, -double(kFar), double(kFar)));
}

int TrendChart::MapY(float y) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& values = viewport_.Values();
    const double row = std::round((values.max - y) * (plot.height() - 1) / values.Span());
    return plot.top() + static_cast<int>(std::clamp(row, -double(kFar), double(kFar)));
}

double TrendChart::TimeAt(int x) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& time = viewport_.Time();
    return time.min + (x - plot.left() + 0.5) * time.Span() / plot.width();
}

double TrendChart::ValueAt(int y) const {
    const QRect plot = PlotRect();
    const TrendViewport::Range& values = viewport_.Values();
    return values.max - (y - plot.top()) * values.Span() / std::max(1, plot.height() - 1);
}

bool TrendChart::Joined(double a, double b) const {
    if (b - a > kGapSeconds) return false;
    // A restart at r separates the point at r from the next one.
    const auto restart = std::lower_bound(restarts_.begin(), restarts_.end(), a);
    return restart == restarts_.end() || *restart >= b;
}

void TrendChart::DrawLines(QImage& target, bool naive) const {
    const QRect plot = PlotRect();
    const size_t size = store_.Size();
    if (size == 0) return;
    const Pixels image(target);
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
        if (!active_[line]) continue;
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

void TrendChart::DrawAxes(QPainter& painter) const {
    const QRect plot = PlotRect();
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(plot.adjusted(-1, -1, 0, 0));
    const QFontMetrics metrics(painter.font());
    // Vertical axis.
    const TrendViewport::Range& values = viewport_.Values();
    const double yStep = NiceStep(values.Span(), 6);
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(yStep))), 0, 5);
    for (double v = std::ceil(values.min / yStep) * yStep; v <= values.max + yStep * 1e-9;
         v += yStep) {
        const int y = MapY(static_cast<float>(v));
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(Qt::black);
        const QString text = QString::fromStdString(FormatFixed(v, decimals, regional_));
        painter.drawText(QRect(0, y - 7, kLeftMargin - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         text);
    }
    // Time axis: labels of two lines.
    const TrendViewport::Range& time = viewport_.Time();
    const double tStep = TimeStep(time.Span());
    for (double t = std::ceil(time.min / tStep) * tStep; t <= time.max; t += tStep) {
        const int x = MapX(t);
        painter.setPen(QColor(225, 225, 225));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(Qt::black);
        const QString label =
            QString::fromStdString(FormatDateTime(bottomFormat_, FromLocalSeconds(t), regional_));
        const QStringList lines = label.split(QLatin1Char('\r'));
        for (int k = 0; k < lines.size(); ++k) {
            painter.drawText(
                QRect(x - 40, plot.bottom() + 3 + k * metrics.height(), 80, metrics.height()),
                Qt::AlignHCenter | Qt::AlignTop, lines[k]);
        }
    }
}

void TrendChart::DrawLegend(QPainter& painter) const {
    const QRect plot = PlotRect();
    const QFontMetrics metrics(painter.font());
    const int top = plot.bottom() + kBottomLabels + 4;
    int x = plot.left();
    int row = 0;
    for (int line = 0; line < kLines; ++line) {
        const int width = metrics.horizontalAdvance(titles_[line]) + 14;
        if (x + width > this->width() && x > plot.left()) {
            x = plot.left();
            ++row;
        }
        QColor colour = SeriesColor(line);
        if (!active_[line]) colour.setAlpha(90);  // a hidden line: its title faded
        painter.setPen(colour);
        painter.drawText(QPoint(x, top + row * (metrics.height() + 2) + metrics.ascent()),
                         titles_[line]);
        x += width;
    }
}

void TrendChart::Render(QImage& image, bool naive) const {
    image.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        painter.setFont(font());
        painter.fillRect(PlotRect(), Qt::white);
        DrawAxes(painter);
        DrawLegend(painter);
    }
    DrawLines(image, naive);
}

QImage TrendChart::Picture() const {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    return image;
}

void TrendChart::DrawCursor(QPainter& painter) const {
    const QRect plot = PlotRect();
    if (!pointerInPlot_ || store_.Size() == 0 || dragButton_ != Qt::NoButton) return;
    const size_t i = store_.Nearest(TimeAt(pointer_.x()));
    const int x = MapX(store_.X(i));
    if (x < plot.left() || x > plot.right()) return;
    painter.setPen(QColor(90, 90, 90));
    painter.drawLine(x, plot.top(), x, plot.bottom());

    const LocalDateTime when = FromLocalSeconds(store_.X(i));
    QStringList lines{QString::fromStdString(FormatShortDate(when, regional_) + " " +
                                             FormatLongTime(when, regional_))};
    std::array<float, kLines> values;
    for (int line = 0; line < kLines; ++line) values[line] = store_.Y(line, i);
    std::array<QString, kLines> texts;
    if (valueTexts_) {
        texts = valueTexts_(values);
    } else {
        for (int line = 0; line < kLines; ++line) {
            texts[line] = QString::fromStdString(FormatFixed(values[line], 2, regional_));
        }
    }
    std::vector<int> shown;
    for (int line = 0; line < kLines; ++line) {
        if (!active_[line]) continue;
        shown.push_back(line);
        lines.append(texts[line]);
    }
    const QFontMetrics metrics(painter.font());
    int width = 0;
    for (const QString& text : lines) width = std::max(width, metrics.horizontalAdvance(text));
    const int pad = 4;
    QRect box(0, plot.top() + pad, width + 2 * pad, lines.size() * metrics.height() + 2 * pad);
    // Beside the line, on the side with room.
    box.moveLeft(x + 6 + box.width() <= plot.right() ? x + 6 : x - 6 - box.width());
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    for (int k = 0; k < lines.size(); ++k) {
        painter.setPen(k == 0 ? QColor(Qt::black) : SeriesColor(shown[k - 1]));
        painter.drawText(box.left() + pad,
                         box.top() + pad + k * metrics.height() + metrics.ascent(), lines[k]);
    }
}

void TrendChart::paintEvent(QPaintEvent*) {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    {
        QPainter painter(&image);
        painter.setFont(font());
        DrawCursor(painter);
    }
    QPainter(this).drawImage(0, 0, image);
}

void TrendChart::resizeEvent(QResizeEvent*) {
    const QRect plot = PlotRect();
    liveButton_->adjustSize();
    liveButton_->move(plot.right() - liveButton_->width() - 4, plot.top() + 4);
}

// ---- Looking through the history ---------------------------------------------------------

bool TrendChart::event(QEvent* event) {
    // The hint on how to look around is for the axes and the legend: over the plot the
    // cursor's box speaks.
    if (event->type() == QEvent::ToolTip &&
        PlotRect().contains(static_cast<QHelpEvent*>(event)->pos())) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void TrendChart::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    // Some systems turn shift and the wheel into a sideways wheel.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (!PlotRect().contains(at) || delta == 0) {
        event->ignore();
        return;
    }
    const double factor = std::pow(kWheelStep, -delta / 120.0);  // forward zooms in
    if (event->modifiers() & Qt::ShiftModifier) {
        viewport_.ZoomValues(ValueAt(at.y()), factor);
    } else {
        viewport_.ZoomTime(TimeAt(at.x()), factor);
    }
    ViewChanged();
    event->accept();
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    if (!PlotRect().contains(event->position().toPoint())) return;
    dragButton_ = event->button();
    dragStart_ = dragLast_ = event->position().toPoint();
    dragged_ = false;
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    pointer_ = at;
    pointerInPlot_ = PlotRect().contains(at);
    if (dragButton_ != Qt::NoButton) {
        if ((at - dragStart_).manhattanLength() >= kDragThreshold) dragged_ = true;
        if (dragged_) {
            const QRect plot = PlotRect();
            const QPoint step = at - dragLast_;
            if (dragButton_ == Qt::LeftButton) {
                viewport_.PanTime(-step.x() * viewport_.Time().Span() / plot.width());
            } else {
                viewport_.PanValues(step.y() * viewport_.Values().Span() /
                                    std::max(1, plot.height() - 1));
            }
            dragLast_ = at;
            ViewChanged();
            return;
        }
    }
    update();
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != dragButton_) return;
    const bool click = !dragged_;
    const Qt::MouseButton button = dragButton_;
    dragButton_ = Qt::NoButton;
    dragged_ = false;
    // A right click that did not drag opens the menu.
    if (button == Qt::RightButton && click) ShowMenu(event->globalPosition().toPoint());
    update();
}

void TrendChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) GoLive();
}

void TrendChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !viewport_.Live()) {
        GoLive();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TrendChart::leaveEvent(QEvent*) {
    pointerInPlot_ = false;
    update();
}

void TrendChart::contextMenuEvent(QContextMenuEvent* event) {
    // Over the plot the mouse's menu comes with the release of a right click that did not
    // drag (a right drag moves the values); elsewhere it comes as the system sends it.
    if (event->reason() != QContextMenuEvent::Mouse || !PlotRect().contains(event->pos())) {
        ShowMenu(event->globalPos());
    }
}

void TrendChart::ShowMenu(const QPoint& at) {
    QMenu menu(this);
    QAction* live = menu.addAction(QStringLiteral("Na żywo"), this, [this] { GoLive(); });
    live->setEnabled(!viewport_.Live());
    menu.addAction(QStringLiteral("Zapisz obraz wykresu..."), this, [this] { SavePicture(); });
    menu.addAction(QStringLiteral("Kopiuj obraz"), this,
                   [this] { QApplication::clipboard()->setImage(Picture()); });
    menu.exec(at);
}

void TrendChart::SavePicture() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz obraz wykresu"),
                                                      QStringLiteral("wykres.png"),
                                                      QStringLiteral("Obraz PNG (*.png)"));
    if (path.isEmpty()) return;
    if (!SavePictureTo(path)) {
        QMessageBox::warning(this, QStringLiteral("Quorvel Analog"),
                             QStringLiteral("Nie można zapisać obrazu wykresu do pliku %1.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
}

bool TrendChart::SavePictureTo(QString path) const {
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    return Picture().save(path, "PNG");
}

}  // namespace quorvel
