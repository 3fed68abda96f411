#pragma once

// The chart panel (ChartPanel): the live chart of every measurement, in place of the
// readouts when "Przebiegi" is chosen.
#include <QObject>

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

  private:
    QFrame* frame_ = nullptr;
    TrendChart* chart_ = nullptr;
};

}  // namespace quorvel
