#pragma once

// The view panel (OptionsViewPanel): which values are shown and where, the banner and the
// hints, the decimals, the chart's time window and value range, and two of the module's
// actions that live here.
#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "app/panels/options_panel.h"
#include "control/device_link.h"
#include "settings/app_options.h"
#include "view/trend_chart.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QWidget;

namespace quorvel {

class ViewPanel final : public QObject, public OptionsPanel {
    Q_OBJECT

  public:
    ViewPanel(QWidget* window, DeviceLink& link);

    QFrame* Frame() const override { return frame_; }
    void Load(const AppOptions& options) override;
    void Save(AppOptions& options) const override;

    bool Shown(int channel) const;
    int Slot(int channel) const;
    bool BannerShown() const;
    // The decimals of the readouts and the records, and of the module's parameters.
    int Decimals() const;
    int ParamDecimals() const;
    double ChartWindowSeconds() const;
    std::string ChartMin() const;
    std::string ChartMax() const;
    // A limit that is no number is marked on its field.
    void MarkChartLimits(TrendChart::ApplyResult result);
    void SetShowCaption(int channel, const QString& caption);
    QString ShowCaption(int channel) const;

  signals:
    void ShownChanged(int channel);
    void SlotChanged(int channel, int slot);
    void BannerToggled();
    void DecimalsChanged(int decimals);
    void ParamDecimalsChanged(int decimals);
    // "OK" beside the chart's range.
    void ChartApplied();

  private:
    void ChartTimeChange();

    DeviceLink& link_;
    QFrame* frame_ = nullptr;
    std::array<QCheckBox*, 4> showOptions_{};
    std::array<QLabel*, 4> showCaptions_{};
    std::array<QComboBox*, 4> positions_{};
    QCheckBox* ShowBaner = nullptr;
    QCheckBox* ShowHint = nullptr;
    QComboBox* DecimalPoint1ComboBox = nullptr;
    QComboBox* DecimalPoint2ComboBox = nullptr;
    QTimeEdit* ChartTime = nullptr;
    QLineEdit* chmin = nullptr;
    QLineEdit* chmax = nullptr;
};

}  // namespace quorvel
