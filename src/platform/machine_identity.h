#pragma once

// Who runs the program, on which machine: for naming a bench that was given none, and for the
// seal of a recording and the audit of what was done.
#include <string>

namespace quorvel {

// The host's name, UTF-8; "quorvel" when the system will not tell it.
std::string HostName();
// The name the user logged in with, UTF-8; "?" when the system will not tell it.
std::string UserName();
// The user's own settings folder, UTF-8, whoever runs which copy of the program:
// %APPDATA%\Quorvel Analog on Windows, $XDG_CONFIG_HOME/quorvel-analog (by default
// ~/.config/quorvel-analog) elsewhere. Not made here.
std::string UserSettingsFolder();

}  // namespace quorvel
