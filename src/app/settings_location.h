#pragma once

#include <QString>

namespace quorvel {

// Where "config.ini" lives: beside the program when its folder can be written (a build tree,
// a portable copy), so that a copy carries its settings along; otherwise (the program under
// "Program Files", an installed copy, a read-only share) in the user's own folder,
// %APPDATA%\Quorvel Analog on Windows and $XDG_CONFIG_HOME/quorvel-analog (by default
// ~/.config/quorvel-analog) elsewhere, which is created when missing. Native separators.
// Settings that an administrator put beside a program the user cannot write to are the
// start of the user's own: copied into the user's folder when there are none there yet.
QString SettingsPath(const QString& programFolder);
// An installed copy: a program in a "bin" folder beside "share/doc/quorvel-analog" (the
// package's /usr/bin, an install prefix), or beside the Windows installer's Uninstall.exe.
// It never writes beside itself, whoever runs it: root can write /usr/bin, an administrator
// Program Files, and an uninstall or a purge would leave the settings there.
bool InstalledCopy(const QString& programFolder);
// The same, told whether the program's folder can be written.
QString SettingsPath(const QString& programFolder, bool programFolderWritable);

}  // namespace quorvel
