#pragma once

// What a plot shows of the alarms and the events: each rule's limit as a dashed line in its
// channel's colour, the time an alarm was on shaded, and each event as a flag at its time,
// whose text is the hint over the flag.
#include <QString>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "alarm/event_line.h"

class QPainter;

namespace quorvel {

class TrendRenderer;

class TrendMarks {
  public:
    struct Limit {
        int line = 0;
        double value = 0;
        QString name;
    };
    struct Span {
        double from = 0;
        double to = std::numeric_limits<double>::infinity();  // while it lasts
    };
    struct Flag {
        double x = 0;
        bool alarm = false;  // an alarm's beginning: a red flag
        QString text;
    };

    void SetLimits(std::vector<Limit> limits) { limits_ = std::move(limits); }
    // An event at x: its flag, and for an alarm's beginning or end the shaded span of the
    // rule `name`. Events come in time order.
    void AddEvent(double x, EventKind kind, const std::string& name, QString text);
    // Flags and spans before x go (a live chart's history moved on); limits stay.
    void DropBefore(double x);
    void ClearEvents();

    const std::vector<Flag>& Flags() const { return flags_; }
    const std::vector<Span>& Spans() const { return spans_; }

    // The shading, under the lines; the limits and the flags, over them.
    void DrawUnder(QPainter& painter, const TrendRenderer& renderer) const;
    void DrawOver(QPainter& painter, const TrendRenderer& renderer) const;
    // The text of the flag under the pointer at pixel column x of a plot, if one is there.
    std::optional<QString> FlagNear(const TrendRenderer& renderer, int x) const;

  private:
    std::vector<Limit> limits_;
    std::vector<Span> spans_;
    std::vector<Flag> flags_;
    std::map<std::string, size_t> open_;  // a rule's span that has not ended
};

// An event as its flag's hint says it: "08:00:02 alarm-on goraco 3,00: alarm: in1>2", the
// parts that are empty left out.
QString EventFlagText(const QString& time, const QString& token, const QString& name,
                      const QString& value, const QString& text);

}  // namespace quorvel
