#pragma once

// The chart panel (ChartPanel): the live chart of every measurement, in place of the
// readouts when "Przebiegi" is chosen.
#include <QObject>
#include <vector>

#include "alarm/alarm_rule.h"
#include "alarm/event_line.h"
#include "link/measurement_set.h"
#include "regional/regional_settings.h"

class QFrame;
class QWidget;

namespace quorvel {

class TrendChart;

class ChartPanel final : public QObject {
  public:
    ChartPanel(QWidget* window, const RegionalSettings& regional);

    QFrame* Frame() const { return frame_; }
    TrendChart& Chart() const { return *chart_; }
    // A point of each line, at the time the measurement was read.
    void Measured(const MeasurementSet& m);
    // Each value rule's limit as a dashed line in its channel's colour.
    void ShowRules(const std::vector<AlarmRule>& rules);
    // An event as a flag with its text for a hint (the value as the recording writes it);
    // an alarm's beginning and end shade the time it was on.
    void ShowEvent(const RecordingEvent& event, const EventLineFormat& format);

  private:
    RegionalSettings regional_;
    QFrame* frame_ = nullptr;
    TrendChart* chart_ = nullptr;
};

}  // namespace quorvel
