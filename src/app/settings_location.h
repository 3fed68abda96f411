#pragma once

#include <QString>

namespace quorvel {

// Where "config.ini" lives: beside the program when its folder can be written (a build tree,
// a portable copy), so that a copy carries its settings along; otherwise (the program under
// "Program Files" or /usr/bin, a read-only share) in the user's own folder,
// %APPDATA%\Quorvel Analog on Windows and $XDG_CONFIG_HOME/quorvel-analog (by default
// ~/.config/quorvel-analog) elsewhere, which is created when missing. Native separators.
QString SettingsPath(const QString& programFolder);

}  // namespace quorvel
