/*
 * Builds the six status panels once and updates each one through its own Show method. Fixed-width
 * panels hold the connection, the rate and the recording. The last three share the remaining room
 * and stay hidden until they have text. The rate panel combines two inputs, the rate with its
 * losses and the silence, and is repainted when either one changes.
 */
#include "app/status_bar.h"

#include <QLabel>

#include "app/widget_kit.h"

namespace quorvel {

WindowStatusBar::WindowStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    // The last ones take what the others leave: never more, so none of them is squeezed.
    const int widths[6] = {180, 80, 120, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0) {
            panel->setFixedWidth(widths[i]);
        } else {
            // With the Ignored horizontal policy a long text is cut short rather than widening the
            // bar.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        // Each stretching panel gets stretch factor 1, so the three split the leftover width
        // equally.
        addWidget(panel, widths[i] > 0 ? 0 : 1);
        panels_[i] = panel;
    }
    panels_[0]->setText(Text("Rozłączony"));
    // Publishing to a broker: a word when the options are open; its hint says it all.
    panels_[3]->setObjectName(QStringLiteral("PublishStatus"));
    panels_[3]->hide();  // until publishing is switched on
    panels_[4]->setObjectName(QStringLiteral("InfluxStatus"));
    panels_[4]->hide();
    panels_[5]->setObjectName(QStringLiteral("AlarmStatus"));
    panels_[5]->setStyleSheet(QStringLiteral("color: rgb(203, 29, 33);"));
    panels_[5]->hide();
}

void WindowStatusBar::ShowAlarms(const QString& names, const QString& lines) {
    // Empty names clear the text and hide the panel, whatever the lines say.
    const QString text = names.isEmpty() ? QString() : Text("Alarm: ") + names;
    // An unchanged text and hint are not set again.
    if (panels_[5]->text() == text && panels_[5]->toolTip() == lines) return;
    panels_[5]->setText(text);
    panels_[5]->setToolTip(lines);
    panels_[5]->setVisible(!text.isEmpty());
}

void WindowStatusBar::ShowConnection(const QString& text) {
    panels_[0]->setText(text);
}

void WindowStatusBar::ShowRate(const QString& rate, const QString& lost) {
    rate_ = rate;
    lost_ = lost;
    PaintRate();
}

void WindowStatusBar::ShowSilence(const QString& silence) {
    // ShowSilence skips a repeated equal text, while ShowRate always repaints.
    if (silence == silence_) return;
    silence_ = silence;
    PaintRate();
}

void WindowStatusBar::PaintRate() {
    // The panel has room for the words; its hint has the seconds.
    panels_[1]->setText(silence_.isEmpty() ? rate_ : Text("Brak pomiarów"));
    panels_[1]->setToolTip(silence_.isEmpty() ? lost_ : silence_);
}

void WindowStatusBar::ShowRecording(const QString& text, const QString& hint) {
    panels_[2]->setText(text);
    panels_[2]->setToolTip(hint);
}

void WindowStatusBar::ShowPublishing(const QString& text, const QString& hint, bool troubled) {
    ShowOutput(panels_[3], text, hint, troubled);
}

void WindowStatusBar::ShowDatabase(const QString& text, const QString& hint, bool troubled) {
    ShowOutput(panels_[4], text, hint, troubled);
}

void WindowStatusBar::ShowOutput(QLabel* panel, const QString& text, const QString& hint,
                                 bool troubled) {
    panel->setText(text);
    panel->setToolTip(hint);
    // An empty style sheet drops the red and returns to the default colour.
    panel->setStyleSheet(troubled ? QStringLiteral("color: rgb(203, 29, 33);") : QString());
    // Visibility follows the text, so an empty text hides the panel.
    panel->setVisible(!text.isEmpty());
}

}  // namespace quorvel
