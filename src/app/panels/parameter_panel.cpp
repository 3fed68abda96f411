/*
 * Builds the parameter panel: four sub-panels for two analog inputs and two math functions,
 * switched by four checkable buttons, and a block of module rows beneath them. BuildRow makes each
 * row's caption, field and read or write buttons from the ParamField table. Clicks go to
 * ParamCommands, whose FieldOutcome comes back to refill or recolour the field. Values from the
 * link arrive through ShowParamText and SelectParamItem, and the unit and name fields are loaded
 * and saved with the options. Build must run before any other method, since commands_ and all
 * widget pointers are set only there.
 */
#include "app/panels/parameter_panel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/widget_kit.h"
#include "app/window_geometry.h"

namespace quorvel {
namespace {

using geometry::kModuleRows;
using geometry::kSubPanelRows;

constexpr int kNameLength = 50;
constexpr int kUnitLength = 7;

}  // namespace

// commands_ keeps a pointer to commands, which every button's click uses afterwards.
void ParameterPanel::Build(QWidget* window, ParamCommands& commands) {
    commands_ = &commands;
    frame_ = Panel(window, "OptionsAdcMathPanel", geometry::kOptionsLeft, geometry::kAreaTop,
                   geometry::kOptionsWidth, geometry::kAreaHeight);
    QFrame* options = frame_;
    const char* const subNames[4] = {"PanelAdc1", "PanelAdc2", "PanelMath1", "PanelMath2"};
    for (int i = 0; i < 4; ++i) {
        // All four sub-panels share one place; only the first is visible at the start.
        subPanels_[i] = Panel(options, subNames[i], 8, 9, 217, 221);
        subPanels_[i]->setVisible(i == 0);
    }
    // The columns are the label's x, the field's x, the field's width, the read button's x and the
    // write button's x, as BuildRow uses them.
    const Columns sub{8, 72, 83, 161, 186};
    for (int input = 0; input < 2; ++input) {
        QFrame* p = subPanels_[input];
        // The codes of input 2 follow those of input 1 by one, so adding k picks the input's own
        // code; the same holds for each code below.
        const int k = input;  // 0 for input 1, 1 for input 2
        // Only the panel of input 1 explains its read and write buttons.
        const bool hints = input == 0;
        // The mode list is 65 wide instead of 83, ending at 72 + 65 = 137, so the "D" button fits
        // at 138 before "R" at 161.
        BuildRow(p, ParamCode(pcMode1 + k), "Tryb pracy", kSubPanelRows[0],
                 {sub.label, sub.field, 65, sub.read, sub.write}, hints);
        QPushButton* defaults = Button(p, input == 0 ? "SpeedButton4" : "SpeedButton5", "D",
                                       "Ustaw domyślne parametry - Wejście MIN, Wejście MAX, "
                                       "Wyjście MIN, Wyjście MAX - dla danego trybu",
                                       138, kSubPanelRows[0], 22, 22);
        // input is captured by value, so each button keeps its own input after the loop ends.
        connect(defaults, &QPushButton::clicked, this, [this, input] {
            if (input == 0) {
                commands_->SpeedButton4Click();
            } else {
                commands_->SpeedButton5Click();
            }
        });
        const ParamCode codes[] = {ParamCode(pcUmin1 + k), ParamCode(pcUmax1 + k),
                                   ParamCode(pcWmin1 + k), ParamCode(pcWmax1 + k),
                                   ParamCode(pcCalib1 + k)};
        const char* const captions[] = {"Wejście MIN", "Wejście MAX", "Wyjście MIN", "Wyjście MAX",
                                        "Kalibracja"};
        // Rows 1 to 5 of kSubPanelRows, under the mode row 0.
        for (int r = 0; r < 5; ++r)
            BuildRow(p, codes[r], captions[r], kSubPanelRows[r + 1], sub, hints);
    }
    for (int function = 0; function < 2; ++function) {
        QFrame* p = subPanels_[2 + function];
        const int k = function;
        // The function panels use rows 0, 1 and 5 only, so their calibration lines up with the
        // inputs' and rows 2 to 4 stay empty.
        BuildRow(p, ParamCode(pcModem1 + k), "Funkcja", kSubPanelRows[0], sub, false);
        BuildRow(p, ParamCode(pcConstm1 + k), "Stała K", kSubPanelRows[1], sub, false);
        BuildRow(p, ParamCode(pcCalibm1 + k), "Kalibracja", kSubPanelRows[5], sub, false);
    }
    const char* const unitNames[4] = {"unit1", "unit2", "unitm1", "unitm2"};
    const char* const nameNames[4] = {"name1", "name2", "namem1", "namem2"};
    for (int i = 0; i < 4; ++i) {
        QFrame* p = subPanels_[i];
        Caption(p, "Jednostka", 8, kSubPanelRows[6] + 3, 62);
        QLineEdit* unit = Make<QLineEdit>(p, unitNames[i], 72, kSubPanelRows[6], 137, 21);
        LimitTyping(unit, kUnitLength);
        // A click or any change in the unit field clears its colour mark.
        OnClick(unit, [unit] { calib3Change(unit); });
        connect(unit, &QLineEdit::textChanged, this, [unit] { calib3Change(unit); });
        unitFields_[i] = unit;
        Caption(p, "Nazwa", 8, kSubPanelRows[7] + 3, 62);
        nameFields_[i] = Make<QLineEdit>(p, nameNames[i], 72, kSubPanelRows[7], 137, 21);
        LimitTyping(nameFields_[i], kNameLength);
        // The index is the channel 0 to 3: input 1, input 2, function 1, function 2.
        connect(nameFields_[i], &QLineEdit::textChanged, this, [this, i] { emit ChannelNamed(i); });
    }
    struct SubButton {
        const char* name;
        int x;
        const char* caption;
        const char* hint;
    };
    const SubButton subButtons[4] = {
        {"SpeedButton25", 8, "1", "Konfiguracja Wejścia analogowego 1"},
        {"SpeedButton20", 64, "2", "Konfiguracja Wejścia analogowego 2 "},
        {"SpeedButton26", 120, "1", "Konfiguracja Funkcji matematycznej 1"},
        {"SpeedButton27", 176, "2", "Konfiguracja Funkcji matematycznej 2"}};
    // A QButtonGroup is exclusive by default, so only the shown sub-panel's button stays checked.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = Button(options, subButtons[i].name, subButtons[i].caption,
                                subButtons[i].hint, subButtons[i].x, 236, 49, 24);
        b->setCheckable(true);
        b->setChecked(i == 0);
        group->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, i] { ShowSubPanel(i); });
    }
    const struct {
        ParamCode code;
        const char* caption;
    } moduleRows[] = {{pcFreq, "F pomiaru [Hz]"},
                      {pcFcon, "Filtr ciągły"},
                      {pcFavg, "Filtr uśredniający"},
                      {pcCalib3, "Kalibracja +5V"},
                      {pcUart, "F transmisji [Hz]"}};
    // The module rows sit on the options frame itself, below the sub-panels, in their own columns.
    for (int r = 0; r < 5; ++r) {
        BuildRow(options, moduleRows[r].code, moduleRows[r].caption, kModuleRows[r],
                 {16, 104, 66, 176, 204}, false);
    }
}

void ParameterPanel::BuildRow(QWidget* panel, ParamCode code, const char* caption, int y,
                              const Columns& c, bool hints) {
    // The code must be in the ParamField table; the result is dereferenced without a check.
    const ParamField& field = *FindParamField(code);
    Caption(panel, caption, c.label, y + 3, c.field - c.label - 2);
    if (field.kind == FieldKind::List) {
        // List fields go into lists_ and text fields into edits_, both keyed by code, so each code
        // has exactly one widget.
        lists_[field.code] = List(panel, field.name, Items(field.items), c.field, y, c.fieldWidth);
    } else {
        auto* edit = Make<QLineEdit>(panel, field.name, c.field, y, c.fieldWidth, 21);
        LimitTyping(edit, field.maxLength);
        edits_[field.code] = edit;
        connect(edit, &QLineEdit::textEdited, this, [edit] { calib3Change(edit); });
        OnClick(edit, [edit] { calib3Change(edit); });
    }
    // A field without a read button is a calibration row: one 48-wide write button at the read
    // column, "K" for the function rows and "Kal." otherwise.
    const bool calibration = field.readButton == nullptr;
    if (!calibration) {
        QPushButton* read = Button(panel, field.readButton, "R",
                                   hints ? "Odczytaj parametr" : nullptr, c.read, y, 23, 22);
        // field is held by reference in the lambda, so it must refer to the table entry, not a
        // copy.
        connect(read, &QPushButton::clicked, this, [this, &field] { ReadButtonClick(field); });
    }
    const bool function = field.code == pcCalibm1 || field.code == pcCalibm2;
    QPushButton* write =
        calibration ? Button(panel, field.writeButton, function ? "K" : "Kal.",
                             function ? "Oblicz stałą K" : "Wykonaj kalibrację", c.read, y, 48, 22)
                    : Button(panel, field.writeButton, "W", hints ? "Zapisz parametr" : nullptr,
                             c.write, y, 23, 22);
    connect(write, &QPushButton::clicked, this, [this, &field] { WriteButtonClick(field); });
}

void ParameterPanel::ShowSubPanel(int index) {
    for (int i = 0; i < 4; ++i) subPanels_[i]->setVisible(i == index);
}

void ParameterPanel::ReadButtonClick(const ParamField& field) {
    const FieldOutcome outcome = commands_->ReadButtonClick(field);
    // A list field has no entry in edits_, so its outcome is dropped here.
    if (const auto edit = edits_.find(field.code); edit != edits_.end()) {
        PaintFieldOutcome(edit->second, outcome);
    }
}

void ParameterPanel::WriteButtonClick(const ParamField& field) {
    if (field.kind == FieldKind::List) {
        // A list's write paints nothing back; the outcome is not looked at.
        commands_->WriteListButtonClick(field, lists_[field.code]->currentIndex());
        return;
    }
    QLineEdit* edit = edits_[field.code];
    PaintFieldOutcome(edit, commands_->WriteButtonClick(field, edit->text().toStdString()));
}

void ParameterPanel::PaintFieldOutcome(QLineEdit* edit, const FieldOutcome& outcome) {
    // New text clears the colour first, so the mark below applies to the text as now shown.
    if (outcome.text) {
        SetWholeText(edit, QString::fromStdString(*outcome.text));
        calib3Change(edit);
    }
    // Without a mark, the colour stays as it was set before.
    if (!outcome.mark) return;
    switch (*outcome.mark) {
        // Window gives back the field's default colour.
        case FieldMark::Window:
            SetFieldColour(edit, std::nullopt);
            break;
        case FieldMark::NotANumber:
            SetFieldColour(edit, ToQColor(kNotANumberColour));
            break;
        case FieldMark::Clamped:
            SetFieldColour(edit, ToQColor(kClampedColour));
            break;
    }
}

// Any field's colour mark is cleared; the text is left alone.
void ParameterPanel::calib3Change(QLineEdit* edit) {
    SetFieldColour(edit, std::nullopt);
}

void ParameterPanel::Load(const AppOptions& o) {
    for (int i = 0; i < 4; ++i) SetWholeText(unitFields_[i], QString::fromStdString(o.units[i]));
    for (int i = 0; i < 4; ++i) SetWholeText(nameFields_[i], QString::fromStdString(o.names[i]));
    for (int i = 0; i < 4; ++i) emit ChannelNamed(i);  // also a name that was already so
}

void ParameterPanel::Save(AppOptions& o) const {
    for (int i = 0; i < 4; ++i) o.units[i] = unitFields_[i]->text().toStdString();
    for (int i = 0; i < 4; ++i) o.names[i] = nameFields_[i]->text().toStdString();
}

std::array<std::string, 4> ParameterPanel::Units() const {
    std::array<std::string, 4> units;
    for (int i = 0; i < 4; ++i) units[i] = unitFields_[i]->text().toStdString();
    return units;
}

QString ParameterPanel::Name(int channel) const {
    return nameFields_[channel]->text();
}

std::array<QString, 4> ParameterPanel::Names() const {
    std::array<QString, 4> names;
    for (int i = 0; i < 4; ++i) names[i] = Name(i);
    return names;
}

void ParameterPanel::ShowParamText(ParamCode code, const std::string& text) {
    if (const auto edit = edits_.find(code); edit != edits_.end()) {
        SetWholeText(edit->second, QString::fromStdString(text));
        edit->second->setCursorPosition(0);  // a number wider than the field: its first digits
        // A value from the module drops any earlier mark of the field.
        SetFieldColour(edit->second, std::nullopt);
    }
}

void ParameterPanel::SelectParamItem(ParamCode code, uint32_t index) {
    if (const auto list = lists_.find(code); list != lists_.end()) {
        list->second->setCurrentIndex(
            index < static_cast<uint32_t>(list->second->count()) ? static_cast<int>(index) : -1);
    }
}

void ParameterPanel::ShowFirmware(const std::string& text) {
    // The panel keeps no firmware text; it passes it on to whoever shows it.
    emit FirmwareAnswered(QString::fromStdString(text));
}

}  // namespace quorvel
