/*
 * Holds what a plot draws of alarms and events: a flag for every event, a shaded span for each
 * time an alarm rule was on, and the rules' limit lines. AddEvent pairs an alarm's start and end
 * by rule name through open_, which maps a name to the index of its unfinished span in spans_.
 * DropBefore trims the oldest flags and spans and shifts those indices to match. Painting is split
 * into DrawUnder for the shading and DrawOver for limits and flags, with pixels taken from the
 * renderer's mapping.
 */
#include "view/trend_marks.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "view/trend_renderer.h"

namespace quorvel {
namespace {

const QColor kAlarmShade(255, 214, 214);
const QColor kAlarmFlag(203, 29, 33);
const QColor kEventFlag(70, 70, 70);
constexpr int kFlagWidth = 7;
constexpr int kFlagHeight = 6;

}  // namespace

void TrendMarks::AddEvent(double x, EventKind kind, const std::string& name, QString text) {
    const bool alarmOn = kind == EventKind::AlarmOn;
    // A second AlarmOn for a rule whose span is still open adds only a flag; the span keeps its
    // first start.
    if (alarmOn && !open_.contains(name)) {
        open_[name] = spans_.size();
        spans_.push_back({x, std::numeric_limits<double>::infinity()});
    } else if (kind == EventKind::AlarmOff) {
        // An AlarmOff with no open span for its name still gets a flag but ends no shading.
        if (const auto open = open_.find(name); open != open_.end()) {
            spans_[open->second].to = x;
            open_.erase(open);
        }
    }
    flags_.push_back({x, alarmOn, std::move(text)});
}

void TrendMarks::DropBefore(double x) {
    const auto firstFlag =
        std::find_if(flags_.begin(), flags_.end(), [x](const Flag& flag) { return flag.x >= x; });
    flags_.erase(flags_.begin(), firstFlag);
    // A span goes when it has ended before x; the open ones are counted from the first kept.
    size_t dropped = 0;
    while (dropped < spans_.size() && spans_[dropped].to < x) ++dropped;
    if (dropped == 0) return;
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<std::ptrdiff_t>(dropped));
    // Open spans are never among those dropped, so each stored index falls by the count removed;
    // index 5 with 2 spans dropped becomes 3.
    for (auto& [name, index] : open_) index -= dropped;
}

void TrendMarks::ClearEvents() {
    spans_.clear();
    flags_.clear();
    open_.clear();
}

void TrendMarks::DrawUnder(QPainter& painter, const TrendRenderer& renderer) const {
    const QRect plot = renderer.PlotRect();
    for (const Span& span : spans_) {
        const int left = std::max(plot.left(), renderer.MapX(span.from));
        const int right =
            std::isinf(span.to) ? plot.right() : std::min(plot.right(), renderer.MapX(span.to));
        if (right < left) continue;
        painter.fillRect(QRect(left, plot.top(), right - left + 1, plot.height()), kAlarmShade);
    }
}

void TrendMarks::DrawOver(QPainter& painter, const TrendRenderer& renderer) const {
    const QRect plot = renderer.PlotRect();
    painter.save();
    painter.setClipRect(plot);
    for (const Limit& limit : limits_) {
        if (!renderer.active[limit.line]) continue;
        const int y = renderer.MapY(static_cast<float>(limit.value));
        if (y < plot.top() || y > plot.bottom()) continue;
        painter.setPen(QPen(TrendRenderer::SeriesColor(limit.line), 1, Qt::DashLine));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.drawText(QRect(plot.left(), y - painter.fontMetrics().height() - 1,
                               plot.width() - 4, painter.fontMetrics().height()),
                         Qt::AlignRight | Qt::AlignBottom, limit.name);
    }
    for (const Flag& flag : flags_) {
        const int x = renderer.MapX(flag.x);
        if (x < plot.left() || x > plot.right()) continue;
        const QColor colour = flag.alarm ? kAlarmFlag : kEventFlag;
        painter.setPen(QPen(colour, 1, Qt::DotLine));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        const QPoint pennant[] = {{x, plot.top()},
                                  {x + kFlagWidth, plot.top() + kFlagHeight / 2},
                                  {x, plot.top() + kFlagHeight}};
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(pennant, 3);
    }
    painter.restore();
}

std::optional<QString> TrendMarks::FlagNear(const TrendRenderer& renderer, int x) const {
    // The flags nearest to the pointer, all of those drawn on one column.
    std::optional<int> column;
    // Starting the distance above the flag width means a flag counts only when its pennant's
    // centre (its column plus 3 pixels) lies within 7 pixels of x; a flag at pixel 100 matches x
    // from 96 to 110.
    int distance = kFlagWidth + 1;
    for (const Flag& flag : flags_) {
        const int at = renderer.MapX(flag.x);
        if (std::abs(at + kFlagWidth / 2 - x) < distance) {
            distance = std::abs(at + kFlagWidth / 2 - x);
            column = at;
        }
    }
    if (!column) return std::nullopt;
    QStringList texts;
    for (const Flag& flag : flags_) {
        // Every flag mapped to the chosen column is listed, one per line, in the order stored.
        if (renderer.MapX(flag.x) == *column) texts << flag.text;
    }
    return texts.join(QLatin1Char('\n'));
}

QString EventFlagText(const QString& time, const QString& token, const QString& name,
                      const QString& value, const QString& text) {
    // Empty name and value are left out, and ": text" is added only when there is text; "08:00:02"
    // and "start" alone give "08:00:02 start".
    QStringList head{time, token};
    if (!name.isEmpty()) head << name;
    if (!value.isEmpty()) head << value;
    const QString joined = head.join(QLatin1Char(' '));
    return text.isEmpty() ? joined : joined + QStringLiteral(": ") + text;
}

}  // namespace quorvel
