#pragma once

// The window's settings file ("config.ini"): read at the start, written at the end by the
// first window of that file only.
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "regional/regional_settings.h"
#include "settings/app_options.h"
#include "settings/profile_file.h"

class QLockFile;

namespace quorvel {

class WindowSettings {
  public:
    // `errorBox` says what went wrong with the file.
    WindowSettings(std::string path, const RegionalSettings& regional,
                   std::function<void(const QString&)> errorBox);
    ~WindowSettings();

    // The options in the file, or the defaults when it cannot be read (said). Takes the file
    // for this window, when no other window of it was there first (said otherwise).
    AppOptions Load();
    // False when the file was not written: another window's, too large, or not writable
    // (said). Each option changed since it was read goes to the user's audit log.
    bool Save(const AppOptions& options);

  private:
    void AuditChanges(const AppOptions& options);

    std::string path_;
    RegionalSettings regional_;
    std::function<void(const QString&)> errorBox_;
    std::unique_ptr<QLockFile> lock_;
    bool owned_ = true;              // no other window of this settings file was there first
    ProfileFile::KeyValues loaded_;  // the options as read, or as saved last
};

// Where a window last at `topLeft` comes back: there, or onto the primary screen when no
// screen is there any more (a monitor gone since the last exit).
QPoint OnAScreen(QPoint topLeft);

}  // namespace quorvel
