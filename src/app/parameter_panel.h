#pragma once

#include <QObject>
#include <array>
#include <map>

#include "link/frame_interpreter.h"
#include "link/param_commands.h"
#include "link/param_table.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

namespace quorvel {

// The module panel (OptionsAdcMathPanel): the four configuration sub-panels with their
// switch buttons, the 23 parameter rows with their read, write, calibration and defaults
// buttons, and the unit and name fields of the four channels. The module's answers land
// here through the field sink.
//
// Thread safety: GUI thread only.
class ParameterPanel final : public QObject, public ParamFieldSink {
  public:
    explicit ParameterPanel(QObject* parent = nullptr) : QObject(parent) {}

    // Builds the panel's controls on `panel`; the buttons send through `commands`. The
    // firmware answer goes to `firmware`, float answers take the decimals of `decimals`.
    void Build(QFrame* panel, ParamCommands& commands, QLabel* firmware, QComboBox* decimals);

    QLineEdit* UnitField(int channel) const { return unitFields_[channel]; }
    QLineEdit* NameField(int channel) const { return nameFields_[channel]; }

    // The change-and-click handler shared by the parameter fields, the unit fields and the
    // chart limits: the field returns to the window colour.
    static void calib3Change(QLineEdit* edit);

    // ParamFieldSink.
    int ParamDecimals() const override;
    void ShowParamText(ParamCode code, const std::string& text) override;
    void SelectParamItem(ParamCode code, uint32_t index) override;
    void ShowFirmware(const std::string& text) override;

  private:
    struct Columns {
        int label, field, fieldWidth, read, write;
    };
    void BuildRow(QWidget* panel, ParamCode code, const char* caption, int y,
                  const Columns& columns, bool hints);
    void ShowSubPanel(int index);
    void ReadButtonClick(const ParamField& field);
    void WriteButtonClick(const ParamField& field);
    void PaintFieldOutcome(QLineEdit* edit, const FieldOutcome& outcome);

    ParamCommands* commands_ = nullptr;
    QLabel* firmware_ = nullptr;
    QComboBox* decimals_ = nullptr;
    std::array<QFrame*, 4> subPanels_{};
    std::map<int, QLineEdit*> edits_;  // by code
    std::map<int, QComboBox*> lists_;  // by code
    std::array<QLineEdit*, 4> unitFields_{};
    std::array<QLineEdit*, 4> nameFields_{};
};

}  // namespace quorvel
