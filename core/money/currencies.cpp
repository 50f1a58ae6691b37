/*
 * Holds the fixed list of currencies and two lookups over it. A dialling code is first turned into
 * a currency code by a separate small table, and that code can then be passed to byCode to get the
 * full row. The two tables are linked by nothing but the code text, so a currency code named in
 * the dialling table must also have a row in the list. Both lookups are linear scans that compare
 * whole strings.
 */
#include "core/money/currencies.h"

#include <algorithm>

namespace Currencies {

// The list is built on the first call and then shared; initialisation of a function's static is
// thread-safe in C++. Callers get a reference to constant data, so they can keep it without
// copying the rows.
const std::vector<Currency>& all() {
  // Each row is filled by position: code, flag, Arabic name, French name, Arabic symbol, French
  // symbol. All six are strings, so two swapped texts would still compile. Symbols do not identify
  // a currency: XOF and XAF share both of theirs, so rows are looked up by code.
  static const std::vector<Currency> rows = {
      {QStringLiteral("MAD"), QStringLiteral("🇲🇦"), QStringLiteral("الدرهم المغربي"), QStringLiteral("Dirham marocain"),
       QStringLiteral("درهم"), QStringLiteral("DH")},
      {QStringLiteral("DZD"), QStringLiteral("🇩🇿"), QStringLiteral("الدينار الجزائري"),
       QStringLiteral("Dinar algérien"), QStringLiteral("دج"), QStringLiteral("DA")},
      {QStringLiteral("TND"), QStringLiteral("🇹🇳"), QStringLiteral("الدينار التونسي"), QStringLiteral("Dinar tunisien"),
       QStringLiteral("د.ت"), QStringLiteral("DT")},
      {QStringLiteral("LYD"), QStringLiteral("🇱🇾"), QStringLiteral("الدينار الليبي"), QStringLiteral("Dinar libyen"),
       QStringLiteral("د.ل"), QStringLiteral("LD")},
      {QStringLiteral("MRU"), QStringLiteral("🇲🇷"), QStringLiteral("الأوقية"), QStringLiteral("Ouguiya"),
       QStringLiteral("أوقية"), QStringLiteral("UM")},
      {QStringLiteral("EGP"), QStringLiteral("🇪🇬"), QStringLiteral("الجنيه المصري"), QStringLiteral("Livre égyptienne"),
       QStringLiteral("ج.م"), QStringLiteral("E£")},
      {QStringLiteral("XOF"), QStringLiteral("🇸🇳"), QStringLiteral("فرنك غرب أفريقيا"),
       QStringLiteral("Franc CFA (Afrique de l'Ouest)"), QStringLiteral("فرنك"), QStringLiteral("FCFA")},
      {QStringLiteral("XAF"), QStringLiteral("🇨🇲"), QStringLiteral("فرنك وسط أفريقيا"),
       QStringLiteral("Franc CFA (Afrique centrale)"), QStringLiteral("فرنك"), QStringLiteral("FCFA")},
      {QStringLiteral("SAR"), QStringLiteral("🇸🇦"), QStringLiteral("الريال السعودي"), QStringLiteral("Riyal saoudien"),
       QStringLiteral("ر.س"), QStringLiteral("SAR")},
      {QStringLiteral("AED"), QStringLiteral("🇦🇪"), QStringLiteral("الدرهم الإماراتي"),
       QStringLiteral("Dirham des Émirats"), QStringLiteral("د.إ"), QStringLiteral("AED")},
      {QStringLiteral("QAR"), QStringLiteral("🇶🇦"), QStringLiteral("الريال القطري"), QStringLiteral("Riyal qatari"),
       QStringLiteral("ر.ق"), QStringLiteral("QAR")},
      {QStringLiteral("KWD"), QStringLiteral("🇰🇼"), QStringLiteral("الدينار الكويتي"),
       QStringLiteral("Dinar koweïtien"), QStringLiteral("د.ك"), QStringLiteral("KWD")},
      {QStringLiteral("BHD"), QStringLiteral("🇧🇭"), QStringLiteral("الدينار البحريني"),
       QStringLiteral("Dinar bahreïni"), QStringLiteral("د.ب"), QStringLiteral("BHD")},
      {QStringLiteral("OMR"), QStringLiteral("🇴🇲"), QStringLiteral("الريال العماني"), QStringLiteral("Rial omanais"),
       QStringLiteral("ر.ع"), QStringLiteral("OMR")},
      {QStringLiteral("JOD"), QStringLiteral("🇯🇴"), QStringLiteral("الدينار الأردني"),
       QStringLiteral("Dinar jordanien"), QStringLiteral("د.أ"), QStringLiteral("JOD")},
      {QStringLiteral("IQD"), QStringLiteral("🇮🇶"), QStringLiteral("الدينار العراقي"), QStringLiteral("Dinar irakien"),
       QStringLiteral("د.ع"), QStringLiteral("IQD")},
      {QStringLiteral("EUR"), QStringLiteral("🇪🇺"), QStringLiteral("اليورو"), QStringLiteral("Euro"),
       QStringLiteral("€"), QStringLiteral("€")},
      {QStringLiteral("USD"), QStringLiteral("🇺🇸"), QStringLiteral("الدولار الأمريكي"),
       QStringLiteral("Dollar américain"), QStringLiteral("$"), QStringLiteral("$")},
      {QStringLiteral("CAD"), QStringLiteral("🇨🇦"), QStringLiteral("الدولار الكندي"), QStringLiteral("Dollar canadien"),
       QStringLiteral("$ CA"), QStringLiteral("$ CA")},
      {QStringLiteral("GBP"), QStringLiteral("🇬🇧"), QStringLiteral("الجنيه الإسترليني"),
       QStringLiteral("Livre sterling"), QStringLiteral("£"), QStringLiteral("£")},
      {QStringLiteral("CHF"), QStringLiteral("🇨🇭"), QStringLiteral("الفرنك السويسري"), QStringLiteral("Franc suisse"),
       QStringLiteral("CHF"), QStringLiteral("CHF")},
      {QStringLiteral("TRY"), QStringLiteral("🇹🇷"), QStringLiteral("الليرة التركية"), QStringLiteral("Livre turque"),
       QStringLiteral("₺"), QStringLiteral("₺")},
  };
  return rows;
}

std::optional<Currency> byCode(const QString& code) {
  const auto& rows = all();
  // QString's == is case-sensitive and trims nothing, so "mad" and "MAD " find no row.
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const Currency& row) { return row.code == code; });
  if (it == rows.end()) return std::nullopt;
  // The caller receives a copy of the row, independent of the shared list.
  return *it;
}

// Compares the whole code, not a prefix: "2120" does not match "212" and gets the fallback.
// Several codes may lead to one currency, as 221, 223 and 225 all do to XOF, but a dialling code
// must appear once, since the first match wins.
QString forPhoneCode(const QString& diallingCode) {
  struct Entry {
    const char* diallingCode;
    const char* currencyCode;
  };
  // Plain character pointers let the table be a compile-time constant. Some listed currencies,
  // such as XAF and CAD, have no entry here, so no dialling code leads to them; "1" gives USD.
  static constexpr Entry kTable[] = {
      {"212", "MAD"}, {"213", "DZD"}, {"216", "TND"}, {"218", "LYD"}, {"222", "MRU"}, {"221", "XOF"}, {"223", "XOF"},
      {"225", "XOF"}, {"20", "EGP"},  {"966", "SAR"}, {"971", "AED"}, {"974", "QAR"}, {"33", "EUR"},  {"32", "EUR"},
      {"34", "EUR"},  {"39", "EUR"},  {"49", "EUR"},  {"31", "EUR"},  {"44", "GBP"},  {"1", "USD"},
  };
  for (const Entry& entry : kTable)
    if (diallingCode == QLatin1String(entry.diallingCode)) return QString::fromLatin1(entry.currencyCode);
  // The fallback also covers empty text and a code typed with its plus sign: "+33" gives MAD, not
  // EUR.
  return QStringLiteral("MAD");
}

}  // namespace Currencies
