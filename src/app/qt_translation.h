#pragma once

#include <QLocale>

namespace quorvel {

// Loads Qt's own texts (the buttons of message boxes, the file dialog, the context menus of
// edit fields) in the language of `locale`, so the standard dialogs speak the system's
// language. Looks in Qt's translations folder, then in "translations" beside the program
// (where a Windows deployment puts them). false when no translation was found.
bool InstallQtTranslation(const QLocale& locale);

}  // namespace quorvel
