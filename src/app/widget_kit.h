#pragma once

#include <QColor>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

struct Rgb;

// The small kit the program's windows are built with: every control is placed by pixel, as
// the window description gives it, and named after its control so that tests can find it.

QString Text(const char* utf8);
QColor ToQColor(Rgb rgb);

template <typename Widget>
Widget* Make(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QLabel* Caption(QWidget* parent, const char* text, int x, int y, int w = 120, int h = 16);
QFrame* Panel(QWidget* parent, const char* name, int x, int y, int w, int h);
// `hint` may be nullptr: no hint.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint, int x,
                    int y, int w, int h);
// Ticked, as the window description starts every check box.
QCheckBox* Check(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 220);
QComboBox* List(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w);
QStringList Items(std::span<const char* const> items);
QStringList Digits(int from, int to);

// Calls `onClick` when the mouse is pressed and released again over `widget` with the left
// button, as a click on a label, a picture or an edit field counts.
void OnClick(QWidget* widget, std::function<void()> onClick);

// An edit field's background: a mark colour, or the window colour (nullopt).
void SetFieldColour(QLineEdit* edit, std::optional<QColor> colour);

// Limits what the user types into `edit` to `limit` characters. Unlike QLineEdit's own
// maximum length, this never cuts text the program sets with SetWholeText: a module answer
// or a stored option is shown whole, and what is shown is what a write sends back. The
// user may shorten such a text but not lengthen it.
void LimitTyping(QLineEdit* edit, int limit);
void SetWholeText(QLineEdit* edit, const QString& text);

// Shows a message in a label of fixed size: whole when it fits (on the label's lines, when
// it wraps), otherwise as many whole words as fit and "…", never a word cut in its middle;
// the whole text is then in the hint, before `hint`. A hint that is open shows the new one.
void ShowFitted(QLabel* label, const QString& text, const QString& hint = {});

// The standard error box; on an exit by a signal or the session's end, which never waits for
// a person, standard error instead.
void ShowErrorBox(const QString& text);

// The application-wide hint switch ("Pokaż podpowiedzi"): with it off no control shows its
// hint.
void SetHintsShown(bool shown);

// A Yes/No question without an owner window and without an icon; the buttons speak the
// system's language, and Enter gives `byDefault`. true for Yes.
bool AskYesNo(const QString& title, const QString& text,
              QMessageBox::StandardButton byDefault = QMessageBox::Yes);

}  // namespace quorvel
