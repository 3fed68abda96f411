/*
 * Builds the program's controls at fixed pixel places and adds behaviours plain Qt widgets lack: a
 * click on any widget, a typing limit that spares text the program sets, an application-wide hint
 * switch, and a label that shortens a message by whole words. ClickFilter and HintSwitch work as
 * event filters. TypingLimit is a validator that SetWholeText finds again through the edit's
 * validator, so it can raise the allowance before setting text. ShowErrorBox and AskYesNo wrap
 * message boxes; ShowErrorBox falls back to standard error once an exit is requested.
 */
#include "app/widget_kit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <iostream>

#include "app/exit_signals.h"
#include "link/param_commands.h"

namespace quorvel {
namespace {

// Turns a left press followed by a left release inside the widget into one call. A release after
// the pointer left the widget's rectangle, or a release with no press seen, calls nothing.
class ClickFilter final : public QObject {
  public:
    ClickFilter(std::function<void()> onClick, QObject* parent)
        : QObject(parent), onClick_(std::move(onClick)) {}

  protected:
    // Returns the base result, so the event still reaches the widget and a button or edit keeps
    // its own handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            // A press of any other button clears pressed_, so a right press followed by a left
            // release is no click.
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            pressed_ = false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                widget->rect().contains(mouse->position().toPoint())) {
                onClick_();
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onClick_;
    bool pressed_ = false;
};

// What the user types or pastes passes the validator, and an edit it finds invalid is
// undone. Text the program sets passes it too, but is kept whatever the verdict; only the
// verdict would then let the user's next edit through, so SetWholeText raises the allowance
// before it sets a long text.
class TypingLimit final : public QValidator {
  public:
    TypingLimit(QLineEdit* edit, int limit) : QValidator(edit), limit_(limit) {
        // A user who shortens a long text may not lengthen it again.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            // Example: the program set 30 characters and the limit is 20. The user deletes down to
            // 25, so the allowance becomes 25 and edits up to 25 characters pass. Deleting to 15
            // gives max(20, 15) = 20.
            allowance_ = std::min(allowance_, static_cast<int>(text.size()));
        });
    }
    State validate(QString& input, int&) const override {
        // With limit 20 and allowance 30, a 31-character edit is Invalid and undone, while a
        // 30-character one passes.
        return input.size() <= std::max(limit_, allowance_) ? Acceptable : Invalid;
    }
    // Const so it can be called through the const pointer that edit->validator() returns, which is
    // why allowance_ is mutable.
    void Allow(int length) const { allowance_ = length; }

  private:
    int limit_;
    mutable int allowance_ = 0;  // the length of the last text the program set
};

class HintSwitch final : public QObject {
  public:
    bool on = true;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Swallowing the ToolTip event at the application filter stops the hint of every widget;
        // all other events go on unchanged.
        if (event->type() == QEvent::ToolTip && !on) return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ShowErrorBox(const QString& text) {
    // When an exit is under way, no modal box is opened; the text goes to standard error instead.
    if (ExitRequested()) {
        std::cerr << text.toStdString() << std::endl;
        return;
    }
    QMessageBox::critical(nullptr, Text("Quorvel Analog"), text);
}

void SetHintsShown(bool shown) {
    // Created and installed on qApp on the first call only; later calls just flip its flag. It has
    // no parent and is not deleted here.
    static HintSwitch* hints = [] {
        auto* h = new HintSwitch;
        qApp->installEventFilter(h);
        return h;
    }();
    hints->on = shown;
}

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QColor ToQColor(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QLabel* Caption(QWidget* parent, const char* text, int x, int y, int w, int h) {
    auto* label = new QLabel(Text(text), parent);
    label->setGeometry(x, y, w, h);
    return label;
}

QFrame* Panel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* panel = Make<QFrame>(parent, name, x, y, w, h);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint, int x,
                    int y, int w, int h) {
    auto* button = Make<QPushButton>(parent, name, x, y, w, h);
    button->setText(Text(caption));
    if (hint != nullptr) button->setToolTip(Text(hint));
    return button;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, int x, int y, int w) {
    // Height fixed at 18 pixels; every box starts ticked.
    auto* box = Make<QCheckBox>(parent, name, x, y, w, 18);
    box->setText(Text(caption));
    box->setChecked(true);
    return box;
}

QComboBox* List(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w) {
    // Height fixed at 21 pixels.
    auto* list = Make<QComboBox>(parent, name, x, y, w, 21);
    list->addItems(items);
    return list;
}

QStringList Items(std::span<const char* const> items) {
    QStringList list;
    for (const char* item : items) list << Text(item);
    return list;
}

QStringList Digits(int from, int to) {
    QStringList list;
    // Inclusive at both ends: Digits(1, 3) gives "1", "2", "3". When from is greater than to, the
    // list is empty.
    for (int i = from; i <= to; ++i) list << QString::number(i);
    return list;
}

void OnClick(QWidget* widget, std::function<void()> onClick) {
    // The filter is parented to the widget and goes with it. Each call adds another filter, so two
    // calls on one widget run both callbacks.
    widget->installEventFilter(new ClickFilter(std::move(onClick), widget));
}

void SetFieldColour(QLineEdit* edit, std::optional<QColor> colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base,
                     colour ? *colour : QApplication::palette().color(QPalette::Base));
    edit->setPalette(palette);
}

void LimitTyping(QLineEdit* edit, int limit) {
    edit->setValidator(new TypingLimit(edit, limit));
}

void SetWholeText(QLineEdit* edit, const QString& text) {
    // dynamic_cast finds a TypingLimit only where LimitTyping installed one; with any other
    // validator, or none, the text is set without an allowance.
    if (const auto* limit = dynamic_cast<const TypingLimit*>(edit->validator())) {
        limit->Allow(static_cast<int>(text.size()));
    }
    // The allowance is raised first, so the user's first edit of a long text is judged against its
    // length rather than the limit.
    edit->setText(text);
}

bool AskYesNo(const QString& title, const QString& text, QMessageBox::StandardButton byDefault) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(byDefault);
    return box.exec() == QMessageBox::Yes;
}

void ShowFitted(QLabel* label, const QString& text, const QString& hint) {
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const auto fits = [&](const QString& candidate) {
        // Without wrapping only the width counts; with wrapping, the height the text takes when
        // wrapped into the room.
        if (!label->wordWrap()) return metrics.horizontalAdvance(candidate) <= room.width();
        return metrics.boundingRect(room, Qt::TextWordWrap, candidate).height() <= room.height();
    };
    QString shown = text;
    QString tip = hint;
    // An empty contents rect, for example before layout, cannot be measured, so the text is shown
    // whole.
    if (!room.isEmpty() && !fits(text)) {
        const QStringList words = text.split(QLatin1Char(' '));
        shown = QStringLiteral("…");
        // Drops words from the end one at a time. "alpha beta gamma" tries "alpha beta…" and then
        // "alpha…". If even the first word with "…" does not fit, only "…" remains; n > 0 never
        // tries an empty prefix.
        for (qsizetype n = words.size() - 1; n > 0; --n) {
            const QString candidate = words.mid(0, n).join(QLatin1Char(' ')) + QStringLiteral("…");
            if (fits(candidate)) {
                shown = candidate;
                break;
            }
        }
        // The tip carries the whole text, then the hint on a new line, unless the hint is empty or
        // equal to the text.
        tip = hint.isEmpty() || hint == text ? text : text + QLatin1Char('\n') + hint;
    }
    label->setText(shown);
    // An unchanged tip returns early, so an open hint is not shown again.
    if (label->toolTip() == tip) return;
    label->setToolTip(tip);
    // A hint already open over this label is replaced at once; otherwise it would keep the old
    // text until the pointer moves.
    if (QToolTip::isVisible() && label->underMouse())
        QToolTip::showText(QCursor::pos(), tip, label);
}

}  // namespace quorvel
