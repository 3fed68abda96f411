#pragma once

// The row of buttons under the work area: help, the readouts or the chart, the options area
// opened and closed, and one button for each options panel, which shows that panel.
#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QPushButton;
class QWidget;

namespace quorvel {

class ButtonRow final : public QObject {
  public:
    // "Wskazania" shows `readouts`, "Przebiegi" `chart`; "Opcje" calls `options`.
    ButtonRow(QWidget* window, QWidget* readouts, QWidget* chart, std::function<void()> options);

    // An options panel with its button at `x` (`glyph` its picture), hidden until chosen.
    void AddPanel(QFrame* panel, const char* button, const char* hint, const char* glyph, int x,
                  int width);
    void ShowPanel(QFrame* panel);

    bool OptionsOpen() const;
    void SetOptionsOpen(bool open);
    // The row and the panels, their tops moved by `drop` pixels up (the banner hidden).
    void Lay(int drop);

  private:
    QPushButton* AddButton(const char* name, const char* caption, const char* hint,
                           const char* glyph, int x, int width);

    QWidget* window_;
    QPushButton* options_ = nullptr;
    QButtonGroup* panelButtons_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    std::vector<std::pair<QFrame*, QPushButton*>> panels_;
};

}  // namespace quorvel
