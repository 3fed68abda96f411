#pragma once

// The "more" panel (OptionsMorePanel): what the producer offers, and below it the publishing
// of the measurements to the lab's broker.
#include <QObject>
#include <functional>

#include "app/panels/options_panel.h"
#include "app/panels/publish_panel.h"
#include "control/device_link.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace quorvel {

class MorePanel final : public QObject, public OptionsPanel {
  public:
    // `info` and `tell` as the publishing panel takes them.
    MorePanel(QWidget* window, DeviceLink& link, std::function<PublishInfo()> info,
              std::function<void(const QString&)> tell);

    QFrame* Frame() const override { return frame_; }
    void Load(const AppOptions& options) override { publish_->Load(options); }
    void Save(AppOptions& options) const override { publish_->Save(options); }
    PublishPanel& Publishing() { return *publish_; }

  private:
    void MoreItemChange();

    QFrame* frame_ = nullptr;
    QComboBox* MoreItem = nullptr;
    QPlainTextEdit* MoreMemo = nullptr;
    QLabel* MoreImage = nullptr;
    PublishPanel* publish_ = nullptr;
};

}  // namespace quorvel
