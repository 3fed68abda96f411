/*
 * Builds the row of buttons along the bottom of the window and wires each one. Help opens the
 * manual. Two checkable buttons share one exclusive group and swap the readouts frame with the
 * chart frame. The options button is checkable and calls the given callback. Each panel added
 * later gets a checkable button in a second group that shows only its own frame. AddButton records
 * every button in buttons_, so Lay can move the whole row, and panels_ pairs each frame with its
 * button for ShowPanel and Lay.
 */
#include "app/button_row.h"

#include <QButtonGroup>
#include <QFrame>
#include <QPushButton>

#include "app/artwork.h"
#include "app/help_document.h"
#include "app/widget_kit.h"
#include "app/window_geometry.h"

namespace quorvel {

using namespace geometry;

ButtonRow::ButtonRow(QWidget* window, QWidget* readouts, QWidget* chart,
                     std::function<void()> options)
    : QObject(window), window_(window) {
    // The x values leave 6-pixel gaps: help runs from 8 to 52, readouts from 58 to 170, chart from
    // 176 to 288, and options starts at 294.
    QPushButton* help = AddButton("HelpButton", "", "Pomoc programu", "help", 8, 44);
    QPushButton* readoutsButton =
        AddButton("DisplayButton", "Wskazania", "Okno ze wskazaniami", "display", 58, 112);
    QPushButton* chartButton =
        AddButton("ChartButton", "Przebiegi", "Okno z wykresami", "chart", 176, 112);
    options_ = AddButton("OptionsButton", "Opcje >>", "Konfiguracja urządzenia i programu",
                         "options", 294, 107);
    connect(help, &QPushButton::clicked, this, ShowHelpDocument);
    // A QButtonGroup is exclusive by default, so checking one view button unchecks the other; the
    // clicked handlers below do the actual showing and hiding.
    auto* views = new QButtonGroup(this);
    for (QPushButton* b : {readoutsButton, chartButton}) {
        b->setCheckable(true);
        views->addButton(b);
    }
    // Readouts start checked, which matches the chart frame that ChartPanel creates hidden.
    readoutsButton->setChecked(true);
    connect(readoutsButton, &QPushButton::clicked, this, [readouts, chart] {
        readouts->show();
        chart->hide();
    });
    connect(chartButton, &QPushButton::clicked, this, [readouts, chart] {
        chart->show();
        readouts->hide();
    });
    options_->setCheckable(true);
    connect(options_, &QPushButton::clicked, this, std::move(options));
    // Empty here; AddPanel fills it, so the panel buttons form an exclusive set separate from the
    // view pair.
    panelButtons_ = new QButtonGroup(this);
}

// Every button gets the row's fixed top and height and a 24-pixel glyph, and is appended to
// buttons_ so that Lay moves it and AddPanel can chain the Tab order from it.
QPushButton* ButtonRow::AddButton(const char* name, const char* caption, const char* hint,
                                  const char* glyph, int x, int width) {
    QPushButton* b =
        Button(window_, name, caption, hint, x, kButtonRowTop, width, kButtonRowHeight);
    b->setIcon(ButtonGlyph(QString::fromLatin1(glyph)));
    b->setIconSize(QSize(24, 24));
    buttons_.push_back(b);
    return b;
}

void ButtonRow::AddPanel(QFrame* panel, const char* button, const char* hint, const char* glyph,
                         int x, int width) {
    // The constructor has already made four buttons, so buttons_ is never empty here.
    QWidget* before = buttons_.back();
    QPushButton* b = AddButton(button, "", hint, glyph, x, width);
    // Tab goes along the row before it goes into the panels, which were made first.
    QWidget::setTabOrder(before, b);
    b->setCheckable(true);
    panelButtons_->addButton(b);
    connect(b, &QPushButton::clicked, this, [this, panel] { ShowPanel(panel); });
    panel->hide();
    panels_.emplace_back(panel, b);
}

// Shows the given frame, hides every other one, and checks the frame's button. A frame that is not
// in panels_ leaves every panel hidden and no button checked.
void ButtonRow::ShowPanel(QFrame* panel) {
    for (const auto& [frame, button] : panels_) {
        frame->setVisible(frame == panel);
        if (frame == panel) button->setChecked(true);
    }
}

bool ButtonRow::OptionsOpen() const {
    return options_->isChecked();
}

// A click only toggles the checked state, so the caption is set here to follow it: "Opcje <<"
// while open.
void ButtonRow::SetOptionsOpen(bool open) {
    options_->setChecked(open);
    options_->setText(Text(open ? "Opcje <<" : "Opcje >>"));
}

// Only y changes: the buttons go to kButtonRowTop - drop and the panels to kAreaTop - drop, so a
// drop of 0 puts them back.
void ButtonRow::Lay(int drop) {
    for (QAbstractButton* b : buttons_) b->move(b->x(), kButtonRowTop - drop);
    for (const auto& entry : panels_) entry.first->move(entry.first->x(), kAreaTop - drop);
}

}  // namespace quorvel
