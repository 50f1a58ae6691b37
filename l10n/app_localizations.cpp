/*
 * Finds the catalogue of a locale's language and words its plural messages. One constant table
 * ties each language code to a function that makes the catalogue; the support check, loading and
 * the list of own locales all read it, so they cannot disagree. Loading goes through the lookup
 * function, which throws for a language outside the table. Script and country play no part in the
 * choice and appear only in the error text.
 */
#include "l10n/app_localizations.h"

#include <array>

namespace {

using Factory = std::unique_ptr<AppLocalizations> (*)();

struct Implementation {
  QStringView code;
  QLocale::Language language;
  Factory make;
};

// Gives the constructors of the different catalogue classes one signature, so that a plain
// function pointer can stand in the constant table.
template <class T>
std::unique_ptr<AppLocalizations> make() {
  return std::make_unique<T>();
}

// In the order the codes are compared, which is also the order of the catalogue's own locales.
constexpr std::array<Implementation, 6> kImplementations{{
    {u"ar", QLocale::Arabic, &make<AppLocalizationsAr>},
    {u"en", QLocale::English, &make<AppLocalizationsEn>},
    {u"es", QLocale::Spanish, &make<AppLocalizationsEs>},
    {u"fr", QLocale::French, &make<AppLocalizationsFr>},
    {u"it", QLocale::Italian, &make<AppLocalizationsIt>},
    {u"tr", QLocale::Turkish, &make<AppLocalizationsTr>},
}};

// Compares the language code alone, so "fr_CA" finds the "fr" entry. The result points into the
// static table and stays valid; it is null when the language has no entry.
const Implementation* implementationFor(const QLocale& locale) {
  const QString code = QLocale::languageToCode(locale.language());
  for (const Implementation& implementation : kImplementations) {
    if (code == implementation.code) return &implementation;
  }
  return nullptr;
}

// The language code, then the script when it is not the language's usual one, then the country,
// each after an underscore: "de_DE", "zh_Hant_TW".
QString localeName(const QLocale& locale) {
  QString name = QLocale::languageToCode(locale.language());
  // A locale made from the language alone carries its usual script: Serbian in Latin script
  // differs from it and gives "sr_Latn_RS", while "de_DE" shows no script.
  if (locale.script() != QLocale::AnyScript && locale.script() != QLocale(locale.language()).script()) {
    name += QLatin1Char('_') + QLocale::scriptToCode(locale.script());
  }
  if (locale.territory() != QLocale::AnyTerritory)
    name += QLatin1Char('_') + QLocale::territoryToCode(locale.territory());
  return name;
}

}  // namespace

const AppLocalizations::AppLocalizationsDelegate AppLocalizations::delegate{};

bool AppLocalizations::AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
  return implementationFor(locale) != nullptr;
}

std::unique_ptr<AppLocalizations> AppLocalizations::AppLocalizationsDelegate::load(const QLocale& locale) const {
  return lookupAppLocalizations(locale);
}

bool AppLocalizations::AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const { return false; }

QList<QLocale> AppLocalizations::supportedLocales() {
  QList<QLocale> locales;
  for (const Implementation& implementation : kImplementations) locales.append(QLocale(implementation.language));
  return locales;
}

AppLocalizations::~AppLocalizations() = default;

// The index is not checked: it must lie within the plural table of this language.
QString AppLocalizations::pluralAt(int index, qint64 count) const {
  const l10n::PluralForms& forms = table_->plural[index];
  unsigned available = 0;
  for (int i = 0; i < l10n::kPluralCategoryCount; ++i) {
    // An empty piece list marks an absent form. Bit i stands for category i, the layout
    // pluralFormBit uses.
    if (forms.forms[i].count > 0) available |= 1u << i;
  }
  const l10n::PluralCategory form = l10n::pluralForm(localeCode(), count, available);
  // QString::number ignores the default locale, so the digits stay ASCII and ungrouped. The
  // argument list only views this string, which must therefore outlive the call to assemble.
  const QString number = QString::number(count);
  const QStringView args[] = {number};
  return l10n::assemble(forms.forms[static_cast<int>(form)], args, 1);
}

UnsupportedLocaleError::UnsupportedLocaleError(const QString& message) : std::invalid_argument(message.toStdString()) {}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
  if (const Implementation* implementation = implementationFor(locale)) return implementation->make();
  throw UnsupportedLocaleError(
      QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + localeName(locale) +
      QStringLiteral("\". The fault most likely lies with TALVORIN's message catalogue generator: please report it "
                     "with the steps that reproduce it and the catalogue files and build options the catalogue was "
                     "generated with."));
}
