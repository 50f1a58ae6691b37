#pragma once

// Qt's own texts and formats in the interface language: the default locale (Qt.locale() and
// the standard controls) and Qt's translations of its dialogs, menus and buttons, read from the
// system's Qt translations (Debian's qt6-translations-l10n). A language without translations
// there keeps Qt's English texts.

#include <QtCore/QString>

namespace l10n {

// Switches to the language ("ar", "fr"…); nothing happens for the language already in use.
// True when Qt's texts or locale changed. Interface thread, once the application exists.
bool applyQtLanguage(const QString& languageCode);

}  // namespace l10n
