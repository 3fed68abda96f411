#pragma once

// The readouts panel (DisplayPanel): the four values in large type, each under its caption,
// in the slot the view panel gives it.
#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "control/readouts.h"
#include "link/measurement_set.h"
#include "regional/regional_settings.h"

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace quorvel {

class ReadoutPanel final : public QObject {
  public:
    ReadoutPanel(QWidget* window, const RegionalSettings& regional);

    QFrame* Frame() const { return frame_; }
    void Show(int channel, bool shown);
    // `slot` 0..3 from the top; outside the list (a hand-edited file) the channel's own.
    void Place(int channel, int slot);
    void SetCaption(int channel, const QString& caption);

    // The values of `m` with `decimals` and the user's units (an empty unit: the input's
    // own), or, without a measurement of now, "---" greyed with `silence` in the hint. A
    // channel with `alarms` (their lines) is red, and says them in its hint.
    void Paint(const MeasurementSet* m, int decimals, const std::array<std::string, 4>& units,
               const QString& silence, const std::array<QString, 4>& alarms);
    // The texts the readouts would show for `values` of a measurement like `m` (the cursor
    // box of the chart).
    std::array<QString, 4> Texts(const MeasurementSet& m, const std::array<float, 4>& values,
                                 int decimals, const std::array<std::string, 4>& units) const;

  private:
    void PaintColours(bool greyed, const std::array<QString, 4>& alarms);

    QFrame* frame_ = nullptr;
    std::array<QLineEdit*, 4> fields_{};
    std::array<QLabel*, 4> captions_{};
    RegionalSettings regional_;
    Readouts readouts_;
    int paintedColours_ = -1;  // greyed and the channels in alarm, as bits: -1 before the first
    std::array<QString, 4> paintedHints_;
};

}  // namespace quorvel
