// Windows user locale. <windows.h> stays in this file.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "platform/utf16_win.h"
#include "regional/regional_settings.h"

namespace quorvel {
namespace {

std::string LocaleText(LCTYPE item, const char* fallback) {
    wchar_t buffer[128];
    // GetLocaleInfoEx returns the length with its terminating null, or 0 when it fails, as when
    // the value needs more than 128 units; 1 or less gives the fallback, and the null is left out
    // of the text.
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, buffer, 128);
    if (length <= 1) return fallback;
    return Narrow(buffer, static_cast<size_t>(length - 1));
}

}  // namespace

// Each item falls back on its own when the locale gives nothing for it.
RegionalSettings ReadUserRegionalSettings() {
    RegionalSettings settings;
    settings.decimalSeparator = LocaleText(LOCALE_SDECIMAL, ".");
    settings.shortDateFormat = LocaleText(LOCALE_SSHORTDATE, "yyyy-MM-dd");
    settings.longTimeFormat = LocaleText(LOCALE_STIMEFORMAT, "HH:mm:ss");
    settings.dateSeparator = LocaleText(LOCALE_SDATE, "-");
    settings.timeSeparator = LocaleText(LOCALE_STIME, ":");
    return settings;
}

}  // namespace quorvel
