/*
 * Turns typed phone numbers into "+" and digits, and writes stored numbers back with spaces.
 * PhoneNumber::normalize returns the result of the Moroccan rules when a number claims 212 or
 * takes it as the picked code; for other countries it checks digits, leading zeros and length. The
 * picked code is one process-wide value, so the same national text can give another result after
 * the setter runs.
 */
#include "core/format/phone_number.h"

#include "core/text/text.h"

namespace {

const QString kMorocco = QStringLiteral("212");

// Handing out a reference lets the setter and the getter work on the same string.
QString& pickedCode() {
  static QString code = kMorocco;
  return code;
}

// Without white space and the usual separators: "06 12-34.56 (78)" -> "0612345678".
QString withoutSeparators(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (isWhiteSpace(c) || c == u'-' || c == u'.' || c == u'(' || c == u')') continue;
    out.append(c);
  }
  return out;
}

// The size test comes first so that digits[0] is not read from an empty text. "612345678" passes;
// "412345678" fails on its first digit.
bool isMoroccanSubscriber(const QString& digits) {
  return digits.size() == 9 && digits[0] >= u'5' && digits[0] <= u'8' && isAsciiDigits(digits);
}

}  // namespace

QString pickedCountryCode() { return pickedCode(); }

void setPickedCountryCode(const QString& code) { pickedCode() = code; }

std::optional<QString> MoroccanPhone::normalize(const QString& text) {
  QString digits = withoutSeparators(text);
  // Only one "+" goes; a second one fails the digit test. The sign is then forgotten, so
  // "+0612345678" is read here like "0612345678".
  if (digits.startsWith(u'+')) digits.remove(0, 1);
  if (!isAsciiDigits(digits)) return std::nullopt;

  // At most one prefix is removed: "00212612345678" leaves "612345678", but "002120612345678"
  // leaves ten digits and is refused below. That final nine-digit check is why the "00212" branch
  // needs no length test of its own.
  if (digits.startsWith(QLatin1String("00212")))
    digits.remove(0, 5);
  else if (digits.startsWith(kMorocco) && digits.size() == 12)
    digits.remove(0, 3);
  else if (digits.startsWith(u'0') && digits.size() == 10)
    digits.remove(0, 1);

  if (!isMoroccanSubscriber(digits)) return std::nullopt;
  return QLatin1String("+212") + digits;
}

QString MoroccanPhone::display(const QString& stored) {
  // 13 is the four characters of "+212" plus nine subscriber digits, so the slice of nine below
  // holds exactly the subscriber part.
  if (!stored.startsWith(QLatin1String("+212")) || stored.size() != 13) return stored;
  const QString national = QLatin1Char('0') + stored.right(9);
  QString out;
  // The national form has ten characters, so stepping by two gives five full pairs.
  for (qsizetype i = 0; i < national.size(); i += 2) {
    if (i > 0) out.append(QLatin1Char(' '));
    out.append(national.mid(i, 2));
  }
  return out;
}

// Row order matters: country() falls back to the first row, and display() takes the first code
// that matches. No code here is the beginning of another, so at most one row can match a number; a
// new code that breaks this would make the order decide.
const std::vector<PhoneCountry>& PhoneNumber::countries() {
  static const std::vector<PhoneCountry> rows = {
      {QStringLiteral("212"), QStringLiteral("🇲🇦"), QStringLiteral("Maroc"), l10n::MessageKey("countryMorocco")},
      {QStringLiteral("213"), QStringLiteral("🇩🇿"), QStringLiteral("Algérie"), l10n::MessageKey("countryAlgeria")},
      {QStringLiteral("216"), QStringLiteral("🇹🇳"), QStringLiteral("Tunisie"), l10n::MessageKey("countryTunisia")},
      {QStringLiteral("218"), QStringLiteral("🇱🇾"), QStringLiteral("Libye"), l10n::MessageKey("countryLibya")},
      {QStringLiteral("222"), QStringLiteral("🇲🇷"), QStringLiteral("Mauritanie"),
       l10n::MessageKey("countryMauritania")},
      {QStringLiteral("221"), QStringLiteral("🇸🇳"), QStringLiteral("Sénégal"), l10n::MessageKey("countrySenegal")},
      {QStringLiteral("223"), QStringLiteral("🇲🇱"), QStringLiteral("Mali"), l10n::MessageKey("countryMali")},
      {QStringLiteral("225"), QStringLiteral("🇨🇮"), QStringLiteral("Côte d'Ivoire"),
       l10n::MessageKey("countryIvoryCoast")},
      {QStringLiteral("20"), QStringLiteral("🇪🇬"), QStringLiteral("Égypte"), l10n::MessageKey("countryEgypt")},
      {QStringLiteral("966"), QStringLiteral("🇸🇦"), QStringLiteral("Arabie saoudite"),
       l10n::MessageKey("countrySaudiArabia")},
      {QStringLiteral("971"), QStringLiteral("🇦🇪"), QStringLiteral("Émirats"), l10n::MessageKey("countryEmirates")},
      {QStringLiteral("974"), QStringLiteral("🇶🇦"), QStringLiteral("Qatar"), l10n::MessageKey("countryQatar")},
      {QStringLiteral("33"), QStringLiteral("🇫🇷"), QStringLiteral("France"), l10n::MessageKey("countryFrance")},
      {QStringLiteral("32"), QStringLiteral("🇧🇪"), QStringLiteral("Belgique"), l10n::MessageKey("countryBelgium")},
      {QStringLiteral("34"), QStringLiteral("🇪🇸"), QStringLiteral("Espagne"), l10n::MessageKey("countrySpain")},
      {QStringLiteral("39"), QStringLiteral("🇮🇹"), QStringLiteral("Italie"), l10n::MessageKey("countryItaly")},
      {QStringLiteral("49"), QStringLiteral("🇩🇪"), QStringLiteral("Allemagne"), l10n::MessageKey("countryGermany")},
      {QStringLiteral("31"), QStringLiteral("🇳🇱"), QStringLiteral("Pays-Bas"), l10n::MessageKey("countryNetherlands")},
      {QStringLiteral("44"), QStringLiteral("🇬🇧"), QStringLiteral("Royaume-Uni"),
       l10n::MessageKey("countryUnitedKingdom")},
      {QStringLiteral("1"), QStringLiteral("🇨🇦"), QStringLiteral("Canada / USA"), l10n::MessageKey("countryCanadaUsa")},
  };
  return rows;
}

std::optional<QString> PhoneNumber::normalize(const QString& text) {
  // Worked out from the untouched text because two separate branches below return it: a number
  // that claims 212, and a national number while Morocco is picked.
  const std::optional<QString> moroccan = MoroccanPhone::normalize(text);

  QString digits = withoutSeparators(text);
  bool international = true;
  // "+" and "00" exclude each other, so "+00212612345678" keeps its zeros and is refused by the
  // leading-zero test.
  if (digits.startsWith(u'+'))
    digits.remove(0, 1);
  else if (digits.startsWith(QLatin1String("00")))
    digits.remove(0, 2);
  else
    international = false;
  if (!isAsciiDigits(digits)) return std::nullopt;

  if (international) {
    // A number that claims Morocco must be a valid Moroccan one.
    if (digits.startsWith(kMorocco)) return moroccan;
    // No dialling code starts with 0: "+06…" is a national number typed after a stray "+".
    if (digits.startsWith(u'0')) return std::nullopt;
    // The limits count the dialling code but not the "+". Seven digits, as in "+1234567", are too
    // few; 15 is the longest number E.164 allows.
    if (digits.size() < 8 || digits.size() > 15) return std::nullopt;
    return QLatin1Char('+') + digits;
  }

  const QString code = pickedCountryCode();
  if (code == kMorocco) return moroccan;
  // A picked code that is not a dialling code (a damaged setting) must not make up numbers.
  if (!isAsciiDigits(code) || code.startsWith(u'0')) return std::nullopt;
  // Drops a single trunk zero before the code is put in front: with "33" picked, "0612345678"
  // becomes "+33612345678".
  if (digits.startsWith(u'0')) digits.remove(0, 1);
  // Both limits are needed. With "33", "123456" gives 2 + 6 = 8 digits and passes; with "1" the
  // same text gives only 7 and is refused, although it has its six national digits.
  const qsizetype total = code.size() + digits.size();
  if (digits.size() < 6 || total < 8 || total > 15) return std::nullopt;
  return QLatin1Char('+') + code + digits;
}

QString PhoneNumber::display(const QString& stored) {
  // Must come before the loop, whose "212" row would otherwise give "+212 612345678" instead of
  // the national form.
  if (stored.startsWith(QLatin1String("+212"))) return MoroccanPhone::display(stored);
  for (const PhoneCountry& row : countries()) {
    const QString prefix = QLatin1Char('+') + row.code;
    if (stored.startsWith(prefix)) return prefix + QLatin1Char(' ') + stored.mid(prefix.size());
  }
  // A code outside the list, as in "+999123", leaves the text as it was stored.
  return stored;
}

const PhoneCountry& PhoneNumber::country(const QString& code) {
  for (const PhoneCountry& row : countries())
    if (row.code == code) return row;
  // An unknown code still gives a valid reference, which relies on the list having at least one
  // row.
  return countries().front();
}
