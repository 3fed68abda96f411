#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <map>
#include <string>

#include "app/panels/options_panel.h"
#include "link/frame_interpreter.h"
#include "link/param_commands.h"
#include "link/param_table.h"
#include "settings/app_options.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QWidget;

namespace quorvel {

// The module panel (OptionsAdcMathPanel): the four configuration sub-panels with their
// switch buttons, the 23 parameter rows with their read, write, calibration and defaults
// buttons, and the unit and name fields of the four channels (their keys of the options).
// The module's answers land here through the field sink, from the start: the panel is there
// before the link, and is built on the link's commands.
//
// Thread safety: GUI thread only.
class ParameterPanel final : public QObject, public OptionsPanel, public ParamFieldSink {
    Q_OBJECT

  public:
    ParameterPanel() = default;

    // Builds the panel on `window`; the buttons send through `commands`.
    void Build(QWidget* window, ParamCommands& commands);
    QFrame* Frame() const override { return frame_; }
    void Load(const AppOptions& options) override;
    void Save(AppOptions& options) const override;

    // The unit fields' texts (empty: the input's own unit) and a channel's name.
    std::array<std::string, 4> Units() const;
    QString Name(int channel) const;
    std::array<QString, 4> Names() const;
    // The decimals float answers are shown with.
    void SetParamDecimals(int decimals) { decimals_ = decimals; }

    // The change-and-click handler shared by the parameter fields, the unit fields and the
    // chart limits: the field returns to the window colour.
    static void calib3Change(QLineEdit* edit);

    // ParamFieldSink.
    int ParamDecimals() const override { return decimals_; }
    void ShowParamText(ParamCode code, const std::string& text) override;
    void SelectParamItem(ParamCode code, uint32_t index) override;
    void ShowFirmware(const std::string& text) override;

  signals:
    void ChannelNamed(int channel);
    void FirmwareAnswered(const QString& text);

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
    QFrame* frame_ = nullptr;
    int decimals_ = 3;
    std::array<QFrame*, 4> subPanels_{};
    std::map<int, QLineEdit*> edits_;  // by code
    std::map<int, QComboBox*> lists_;  // by code
    std::array<QLineEdit*, 4> unitFields_{};
    std::array<QLineEdit*, 4> nameFields_{};
};

}  // namespace quorvel
