#pragma once

// What every panel of the options area is to the window: a frame of its own, and its keys
// of the options, read at the start and written at the end.
#include "settings/app_options.h"

class QFrame;

namespace quorvel {

class OptionsPanel {
  public:
    virtual ~OptionsPanel() = default;
    virtual QFrame* Frame() const = 0;
    virtual void Load(const AppOptions& options) = 0;
    virtual void Save(AppOptions& options) const = 0;
};

}  // namespace quorvel
