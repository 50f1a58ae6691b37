/*
 * Filters what is typed into the phone and identifier fields and keeps the country of a phone
 * field. Names and flags are looked up on each read from the stored dialling code, so a single
 * signal refreshes everything shown.
 */
#include "shared/widgets/tv_fields.h"

#include "core/format/phone_number.h"
#include "core/text/text.h"
#include "core/validation/validators.h"
#include "l10n/qml/l10n.h"

namespace tv_fields {

QString filterPhone(const QString& previous, const QString& next) {
  QString kept;
  kept.reserve(next.size());
  for (const QChar c : next) {
    // Compared by range and not with isDigit, which would also accept the digits of other scripts.
    if ((c >= u'0' && c <= u'9') || c == u'+' || isWhiteSpace(c)) kept.append(c);
  }
  // Measured after filtering, so a long paste full of dashes may still fit. With 20 characters
  // present, a 21st leaves the field as it was; with 5 present, a paste making 30 keeps the first
  // 20.
  if (kept.size() <= kPhoneMaxLength) return kept;
  // A full field refuses the edit; a longer paste is cut to the limit.
  return previous.size() >= kPhoneMaxLength ? previous : kept.left(kPhoneMaxLength);
}

bool identifierLooksLikeEmail(const QString& text) {
  for (const QChar c : text) {
    if (c == u'@' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  }
  return false;
}

QString countryName(const PhoneCountry& country) { return L10n::instance().catalogue().text(country.nameKey); }

}  // namespace tv_fields

int TvFields::passwordStrength(const QString& text) const { return int(Validators::strength(text)); }

TvPhoneCountry::TvPhoneCountry(QObject* parent)
    : QObject(parent), code_(PhoneNumber::country(pickedCountryCode()).code) {
  // The code stays the same when the language changes, but the names must be read again.
  connect(&L10n::instance(), &L10n::languageChanged, this, &TvPhoneCountry::countryChanged);
}

QString TvPhoneCountry::flag() const { return PhoneNumber::country(code_).flag; }

QString TvPhoneCountry::name() const { return tv_fields::countryName(PhoneNumber::country(code_)); }

QVariantList TvPhoneCountry::countries() const {
  QVariantList list;
  for (const PhoneCountry& c : PhoneNumber::countries()) {
    list.append(QVariantMap{
        {QStringLiteral("code"), c.code},
        {QStringLiteral("label"),
         c.flag + QStringLiteral("  ") + tv_fields::countryName(c) + QStringLiteral("  +") + c.code},
    });
  }
  return list;
}

void TvPhoneCountry::pick(const QString& code) {
  const QString chosen = PhoneNumber::country(code).code;
  // Stored before the signals, so handlers already see the new choice.
  setPickedCountryCode(chosen);
  if (chosen != code_) {
    code_ = chosen;
    emit countryChanged();
  }
  // Sent even when the same country is picked again, unlike countryChanged.
  emit picked(chosen);
}
