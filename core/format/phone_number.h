#pragma once

// Phone numbers: what a user types becomes one international form ("+" and digits) before it
// is stored or compared, and stored numbers are written back for screens and tickets.
// National numbers (without "+" or "00") take the dialling code the user picked last.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "l10n/message_keys.h"

// One country offered by the country pickers. Screens name it in the interface language: the
// catalogue's message `nameKey` (L10n.messages.text(key) in QML), whose French text is `name`.
struct PhoneCountry {
  QString code;              // dialling code, digits without "+"
  QString flag;              // flag emoji
  QString name;              // French name
  l10n::MessageKey nameKey;  // catalogue key of its name ("countryMorocco")
};

// The dialling code (digits without "+") that national numbers take: "212" until start-up or
// the user sets another. Interface thread only.
QString pickedCountryCode();
void setPickedCountryCode(const QString& code);

class MoroccanPhone {
 public:
  // "+212" and nine digits starting with 5 to 8, or nothing.
  static std::optional<QString> normalize(const QString& text);
  // "+212612345678" -> "06 12 34 56 78"; any other text unchanged.
  static QString display(const QString& stored);
};

class PhoneNumber {
 public:
  // The twenty countries of the pickers, Morocco first.
  static const std::vector<PhoneCountry>& countries();

  // "+" and 8 to 15 digits, or nothing when the text is not a usable number.
  static std::optional<QString> normalize(const QString& text);
  // "+33612345678" -> "+33 612345678"; Moroccan numbers as MoroccanPhone writes them.
  static QString display(const QString& stored);
  // The row of that dialling code, or Morocco's when the list lacks it.
  static const PhoneCountry& country(const QString& code);
};
