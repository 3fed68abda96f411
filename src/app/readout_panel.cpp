/*
 * Builds the four large read-only readouts and their captions on the display panel, and repaints
 * them from a measurement. The texts come from Readouts. Painting remembers what it last set
 * (colour bits, hints and field texts), so an unchanged state touches no widget. Texts formats
 * other values through a copy of the same Readouts, which leaves the panel's own state as it was.
 */
#include "app/readout_panel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "app/widget_kit.h"
#include "app/window_geometry.h"
#include "view/trend_chart.h"

namespace quorvel {

using namespace geometry;

namespace {

// The program's red of errors and alarms.
const QColor kAlarmRed(203, 29, 33);

}  // namespace

ReadoutPanel::ReadoutPanel(QWidget* window, const RegionalSettings& regional)
    : QObject(window), regional_(regional) {
    frame_ = Panel(window, "DisplayPanel", kWorkLeft, kAreaTop, kWorkWidth, kAreaHeight);
    // Index i here is channel i in fields_ and captions_, the channel number that Show, Place,
    // SetCaption and Paint take.
    const char* const names[4] = {"AdcMeasure1", "AdcMeasure2", "MathMeasure1", "MathMeasure2"};
    QFont digits = window->font();
    digits.setPixelSize(51);
    QFont captionFont = window->font();
    captionFont.setPixelSize(13);
    for (int i = 0; i < 4; ++i) {
        // All four fields start at the same top; Place moves each one into its slot.
        QLineEdit* readout = Make<QLineEdit>(frame_, names[i], kReadoutLeft, kReadoutTop,
                                             kReadoutWidth, kReadoutHeight);
        readout->setReadOnly(true);
        readout->setFont(digits);
        // Left-aligned and shown from the first character: a text wider than the field
        // loses its unit, never its leading digits or its sign.
        readout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        readout->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
        fields_[i] = readout;
        // The caption is a 17-pixel-high label kReadoutCaptionRise above its field, and Place
        // keeps that offset when it moves the pair.
        captions_[i] =
            Caption(frame_, "", kReadoutLeft, kReadoutTop - kReadoutCaptionRise, kReadoutWidth, 17);
        captions_[i]->setFont(captionFont);
    }
}

void ReadoutPanel::Show(int channel, bool shown) {
    fields_[channel]->setVisible(shown);
    captions_[channel]->setVisible(shown);
}

void ReadoutPanel::Place(int channel, int slot) {
    // A slot outside 0..3 falls back to the channel's own index, so Place(2, 7) and Place(2, 2)
    // both put channel 2 at kReadoutTop + 2 * kReadoutPitch.
    const int top = kReadoutTop + kReadoutPitch * (slot >= 0 && slot < 4 ? slot : channel);
    fields_[channel]->move(kReadoutLeft, top);
    captions_[channel]->move(kReadoutLeft, top - kReadoutCaptionRise);
}

void ReadoutPanel::SetCaption(int channel, const QString& caption) {
    captions_[channel]->setText(caption);
}

void ReadoutPanel::Paint(const MeasurementSet* m, int decimals,
                         const std::array<std::string, 4>& units, const QString& silence,
                         const std::array<QString, 4>& alarms) {
    PaintColours(m == nullptr, alarms);
    for (int i = 0; i < 4; ++i) {
        // The alarm lines come first and the silence text follows on a new line; either one is
        // used alone when the other is empty, and both empty give an empty tooltip.
        const QString hint = alarms[i].isEmpty() ? silence
                             : silence.isEmpty() ? alarms[i]
                                                 : alarms[i] + '\n' + silence;
        // A tooltip is set only when it differs from the last one painted.
        if (hint == paintedHints_[i]) continue;
        paintedHints_[i] = hint;
        fields_[i]->setToolTip(hint);
    }
    const auto texts = m != nullptr ? readouts_.Texts(*m, decimals, units, regional_)
                                    : readouts_.NoValueTexts(units);
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromStdString(texts[i]);
        // An unchanged text is not set again, so a repaint with the same value leaves the field
        // and its scroll position alone.
        if (fields_[i]->text() == text) continue;
        fields_[i]->setText(text);
        // setText leaves the cursor at the end, which would scroll a too-long text to its tail.
        fields_[i]->setCursorPosition(0);  // the number from its first character
    }
}

std::array<QString, 4> ReadoutPanel::Texts(const MeasurementSet& m,
                                           const std::array<float, 4>& values, int decimals,
                                           const std::array<std::string, 4>& units) const {
    MeasurementSet shown = m;  // the input modes, for the units
    shown.Ch1 = values[0];
    shown.Ch2 = values[1];
    shown.Fx1 = values[2];
    shown.Fx2 = values[3];
    Readouts readouts = readouts_;  // a copy: the units it remembers are the readouts' own
    const auto texts = readouts.Texts(shown, decimals, units, regional_);
    std::array<QString, 4> result;
    for (int i = 0; i < 4; ++i) result[i] = QString::fromStdString(texts[i]);
    return result;
}

void ReadoutPanel::PaintColours(bool greyed, const std::array<QString, 4>& alarms) {
    // Bit 0 means greyed and bit i+1 means channel i is in alarm. For example, greyed with alarms
    // on channels 0 and 2 gives 1 | 2 | 8 = 11.
    int colours = greyed ? 1 : 0;
    for (int i = 0; i < 4; ++i) colours |= alarms[i].isEmpty() ? 0 : 2 << i;
    // Valid values run from 0 to 31, so the initial -1 makes the first call always paint.
    if (paintedColours_ == colours) return;
    paintedColours_ = colours;
    // White on red while in alarm, whatever the line's colour; greyed, not in the line's
    // colour, without a measurement of now.
    for (int i = 0; i < 4; ++i) {
        if (!alarms[i].isEmpty()) {
            fields_[i]->setStyleSheet(
                QStringLiteral("color: white; background-color: %1").arg(kAlarmRed.name()));
            continue;
        }
        // The alarm-free colour is the chart's series colour for the same channel, so a readout
        // matches its line.
        const QColor colour = greyed ? QColor(150, 150, 150) : TrendChart::SeriesColor(i);
        fields_[i]->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    }
}

}  // namespace quorvel
