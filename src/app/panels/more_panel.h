#pragma once

// The "more" panel (OptionsMorePanel): what the producer offers, or the user's audit log with
// its verdict, and below it the database and the publishing of the measurements to the lab's
// broker.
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

class DatabasePanel;

class MorePanel final : public QObject, public OptionsPanel {
  public:
    // `info` and `tell` as the publishing panel takes them.
    MorePanel(QWidget* window, DeviceLink& link, std::function<PublishInfo()> info,
              std::function<void(const QString&)> tell);

    QFrame* Frame() const override { return frame_; }
    // The broker first: the database's points take its bench's name.
    void Load(const AppOptions& options) override;
    void Save(AppOptions& options) const override;
    PublishPanel& Publishing() { return *publish_; }
    DatabasePanel& Database() { return *database_; }
    // The once-a-second state lines of both outputs.
    void Tick();
    // At the exit: what waits for the broker and the database, with no measurement to come.
    void Finish();

  private:
    void MoreItemChange();

    QFrame* frame_ = nullptr;
    QComboBox* MoreItem = nullptr;
    QPlainTextEdit* MoreMemo = nullptr;
    QLabel* MoreImage = nullptr;
    PublishPanel* publish_ = nullptr;
    DatabasePanel* database_ = nullptr;
};

}  // namespace quorvel
