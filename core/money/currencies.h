#pragma once

// The 22 supported currencies and the currency of a telephone dialling code.

#include <QtCore/QString>

#include <optional>
#include <vector>

// One supported currency.
struct Currency {
  QString code;      // ISO 4217 code, such as "MAD"
  QString flag;      // the country's flag emoji
  QString nameAr;    // name on Arabic screens
  QString nameFr;    // name in the other languages
  QString symbolAr;  // symbol on Arabic screens
  QString symbolFr;  // symbol in the other languages

  bool operator==(const Currency&) const = default;
};

namespace Currencies {

// The 22 rows in their fixed order (MAD first); one constant list for the whole run.
const std::vector<Currency>& all();

// The first row whose code equals `code` exactly (case counts), or nothing.
std::optional<Currency> byCode(const QString& code);

// The currency code of a dialling code (digits without "+", compared exactly); "MAD" for any
// code not in the table.
QString forPhoneCode(const QString& diallingCode);

}  // namespace Currencies
