/*
 * Backs the currency settings: it shows and changes the dialling country, the currency and the
 * symbol written after amounts. Attaching a database starts load(), which reads the currency code
 * alone, since the symbol and the country live in process-wide values. The pick methods and
 * setSymbol() update those values at once and queue the database write without waiting for it.
 * Most getters compute their text on demand, so changed is what makes a view read them again.
 */
#include "features/home/application/currency/currency_settings_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/format/phone_number.h"
#include "core/money/money.h"
#include "l10n/app_localizations.h"

CurrencySettingsState::CurrencySettingsState(QObject* parent)
    : QObject(parent), symbolField_(currentCurrencySymbol()) {}

void CurrencySettingsState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first database stays for the life of the card; a later container does not replace it.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !db_) attach(ref->read(appDatabaseProvider));
  emit changed();
}

void CurrencySettingsState::attach(std::shared_ptr<AppDatabase> database) {
  db_ = std::move(database);
  runDetached(load());
}

void CurrencySettingsState::setInterfaceLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

QCoro::Task<void> CurrencySettingsState::load() {
  QPointer<CurrencySettingsState> self(this);
  auto read = db_->readSetting(QStringLiteral("currency.code"));
  const std::optional<QString> stored = co_await read;
  if (!self) co_return;
  // A stored code is taken as it is, even one missing from the table: "XYZ" then shows the
  // fallback flag and a dash.
  code_ = stored ? *stored : Currencies::forPhoneCode(pickedCountryCode());
  emit changed();
}

QString CurrencySettingsState::countryCode() const { return PhoneNumber::country(pickedCountryCode()).code; }
QString CurrencySettingsState::countryFlag() const { return PhoneNumber::country(pickedCountryCode()).flag; }
QString CurrencySettingsState::countryNameKey() const {
  return PhoneNumber::country(pickedCountryCode()).nameKey.toString();
}

QString CurrencySettingsState::currencyFlag() const {
  const std::optional<Currency> c = Currencies::byCode(code_);
  return c ? c->flag : QStringLiteral("💱");
}

QString CurrencySettingsState::currencyLine() const {
  const std::optional<Currency> c = Currencies::byCode(code_);
  if (!c) return QStringLiteral("—");
  return c->code + QStringLiteral(" · ") + (language_ == u"ar" ? c->nameAr : c->nameFr);
}

QString CurrencySettingsState::symbolHint() const { return MoneyFormatter(language_).symbol(); }

QString CurrencySettingsState::example() const {
  // The amount is in hundredths, so 123450 reads 1 234,50.
  return lookupAppLocalizations(QLocale(language_))->currencyExample(MoneyFormatter(language_).format(qint64(123450)));
}

QVariantList CurrencySettingsState::countries() const {
  QVariantList out;
  const QString picked = pickedCountryCode();
  for (const PhoneCountry& c : PhoneNumber::countries())
    out << QVariantMap{{QStringLiteral("code"), c.code},
                       {QStringLiteral("flag"), c.flag},
                       {QStringLiteral("nameKey"), c.nameKey.toString()},
                       {QStringLiteral("selected"), c.code == picked}};
  return out;
}

void CurrencySettingsState::pickCountry(const QString& code) {
  if (!db_ || code.isEmpty()) return;
  // Only the dialling country moves. code_ stays, even when load() had derived it from the former
  // country.
  setPickedCountryCode(code);
  runDetached(db_->writeSetting(QStringLiteral("phone.country.picked"), code));
  emit changed();
}

QString CurrencySettingsState::symbolFor(const Currency& currency, const QString& language) {
  // With an empty symbol the formatter uses its own for the language, DH in French and درهم in
  // Arabic, so the dirham follows a later language change. Other currencies keep the symbol of the
  // language they were picked in.
  if (currency.code == u"MAD") return {};
  return language == u"ar" ? currency.symbolAr : currency.symbolFr;
}

void CurrencySettingsState::pickCurrency(const QString& code) {
  const std::optional<Currency> c = Currencies::byCode(code);
  if (!db_ || !c) return;
  const QString symbol = symbolFor(*c, language_);
  runDetached(db_->writeSetting(QStringLiteral("currency.code"), c->code));
  setSymbol(symbol);
  code_ = c->code;
  symbolField_ = symbol;
  // setSymbol() does not emit this signal, so typing is not pushed back into the field; a pick has
  // to emit it for the field to show the new symbol.
  emit symbolFieldChanged();
  // setSymbol() has already emitted changed, but while code_ was still the old one, so listeners
  // need this second signal.
  emit changed();
}

void CurrencySettingsState::setSymbol(const QString& text) {
  if (!db_) return;
  // The cut comes before the trim, so outer spaces use up the eight characters. The field keeps
  // them, which lets a user type the space in "F CFA" before the next letter.
  const QString trimmed = text.left(kSymbolMaxLength).trimmed();
  symbolField_ = text.left(kSymbolMaxLength);
  setCurrentCurrencySymbol(trimmed);
  // The writes run in order on the database worker: the last keystroke is the one kept.
  runDetached(db_->writeSetting(QStringLiteral("currency.symbol"), trimmed));
  emit changed();
}

std::vector<Currency> CurrencySettingsState::matching(const QString& search) {
  const QString query = search.trimmed().toLower();
  std::vector<Currency> out;
  for (const Currency& c : Currencies::all()) {
    // A blank search matches the whole table. Codes are lowered as well, so "usd" finds USD.
    if (query.isEmpty() || c.code.toLower().contains(query) || c.nameFr.toLower().contains(query) ||
        c.nameAr.contains(search.trimmed()))
      out.push_back(c);
  }
  return out;
}

QVariantList CurrencySettingsState::currencies(const QString& search) const {
  QVariantList out;
  for (const Currency& c : matching(search))
    out << QVariantMap{{QStringLiteral("code"), c.code},
                       {QStringLiteral("flag"), c.flag},
                       {QStringLiteral("name"), language_ == u"ar" ? c.nameAr : c.nameFr},
                       {QStringLiteral("selected"), c.code == code_}};
  return out;
}
