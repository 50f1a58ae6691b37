/*
 * Converts between what is typed or stored about customers and what is shown: form values, account
 * entries, debt adjustments, reminder addresses, loyalty points and multipliers. The functions
 * keep no state and touch no database; wording comes from the translations passed in, or goes back
 * as a message key. Amounts are whole centimes and discounts whole hundredths of a percent, so
 * both share one parser and one formatter. A form is filled by customerFormStart and read back by
 * customerFormResult, while the adjustment's preview and its final check parse the same text under
 * the same limits.
 */
#include "features/pos/application/customers/customer_texts.h"

#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cmath>

#include "core/money/money.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"

namespace {

const QString kJoin = QStringLiteral("  ·  ");
const QString kDot = QStringLiteral(" · ");

// Text that cannot be read counts as zero, like an empty field. Callers that need a real amount
// must refuse zero themselves.
qint64 amountOrZero(const QString& text) { return MoneyInput::parseCentimes(text).value_or(0); }

}  // namespace

CustomerFormValues customerFormStart(const std::optional<Customer>& customer, const QString& initialName, bool canDebt,
                                     bool canDiscount) {
  CustomerFormValues v;
  v.canDebt = canDebt;
  v.canDiscount = canDiscount;
  v.name = customer ? customer->name : initialName;
  v.phone = customer ? customer->phone.value_or(QString()) : QString();
  // Below 1 the field stays empty instead of showing a zero; customerFormResult reads an empty
  // field back as 0.
  if (customer && customer->openingDebt >= 1) v.openingDebt = MoneyInput::format(customer->openingDebt);
  if (customer && customer->discountBp >= 1) v.discount = MoneyInput::format(customer->discountBp);
  v.priceLevel = customer ? customer->priceLevel : 1;
  return v;
}

// A value the user has no right to change is taken from the stored customer, whatever the form
// holds, or is 0 for a new one. The price level is then left unset instead.
std::optional<CustomerInput> customerFormResult(const CustomerFormValues& values,
                                                const std::optional<Customer>& customer, bool confirmed) {
  CustomerInput input;
  input.name = trimWhiteSpace(values.name);
  input.phone = values.phone;
  input.openingDebt = values.canDebt ? amountOrZero(values.openingDebt) : (customer ? customer->openingDebt : 0);
  // Capped at 10000, which is 100 %: a typed 150 parses to 15000 and becomes 10000.
  input.discountBp = values.canDiscount ? std::clamp<qint64>(amountOrZero(values.discount), 0, 10000)
                                        : (customer ? customer->discountBp : 0);
  if (values.canDiscount) input.priceLevel = values.priceLevel < 1 ? 1 : values.priceLevel;
  // A cancelled form and a name of white space alone give the same empty answer, so the caller
  // cannot tell them apart.
  if (!confirmed || input.name.isEmpty()) return std::nullopt;
  return input;
}

QString customerSubtitle(const AppLocalizations& l, const Customer& customer) {
  QStringList parts;
  if (customer.phone && !customer.phone->isEmpty()) parts << *customer.phone;
  if (customer.discountBp > 0) parts << u'-' + MoneyInput::format(customer.discountBp) + QStringLiteral(" %");
  if (customer.priceLevel > 1) parts << l.priceLevelN(customer.priceLevel);
  return parts.join(kJoin);
}

QString customerEntryLabel(const AppLocalizations& l, const CustomerEntry& entry) {
  // Tested first: an adjustment that adds to the debt has a debit too, and would otherwise be
  // labelled as an opening debt or a credit purchase.
  if (entry.isAdjust) return entry.debit >= 1 ? l.debtAdjustAdded() : l.debtAdjustReduced();
  if (!entry.ref && entry.debit >= 1) return l.openingDebt();
  // A credit with a reference is a refund; without one it falls through to the payment below.
  if (entry.ref && entry.credit >= 1) return l.refundTitle() + kDot + entry.label.value_or(QString());
  if (entry.debit < 1) return l.historyPayment() + kDot + entry.method.value_or(QString());
  return l.historyCredit() + kDot + entry.label.value_or(QString());
}

QString customerEntryAmount(const MoneyFormatter& money, const CustomerEntry& entry) {
  if (entry.debit >= 1) return u'+' + money.format(entry.debit);
  return u'-' + money.format(entry.credit);
}

// Keeps ASCII digits only, then turns a ten-digit local number into its international form: 06
// 12-34 56 78 becomes 0612345678, then 212612345678. Other lengths pass unchanged.
QString reminderDigits(const QString& phone) {
  QString digits;
  for (const QChar c : phone)
    if (c >= u'0' && c <= u'9') digits.append(c);
  if (digits.size() == 10 && digits.startsWith(u'0')) digits = QStringLiteral("212") + digits.mid(1);
  return digits;
}

// Gives no address unless the base is https with a host and no user name or password, and the
// recipient is digits alone. The result is rebuilt from host, port and path, so a query or
// fragment in the base is dropped.
std::optional<QUrl> reminderUrl(const QString& base, const QString& digits, const QString& text) {
  const QUrl root(base.trimmed(), QUrl::StrictMode);
  if (!root.isValid() || root.scheme() != QStringLiteral("https") || root.host().isEmpty() ||
      !root.userInfo().isEmpty())
    return std::nullopt;
  if (digits.isEmpty()) return std::nullopt;
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(root.host());
  if (root.port() != -1) url.setPort(root.port());
  // Trailing slashes go first, so a base with or without one gives a single slash before the
  // digits.
  QString path = root.path();
  while (path.endsWith(u'/')) path.chop(1);
  url.setPath(path + u'/' + digits);
  // Encoded before it goes in: QUrlQuery would leave "+", "&" and the like as they are.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
  url.setQuery(query);
  return url;
}

std::variant<DebtAdjustment, l10n::MessageKey> checkDebtAdjust(bool add, const QString& amountText,
                                                               const QString& reason, qint64 debt) {
  const qint64 amount = amountOrZero(amountText);
  if (amount <= 0) return l10n::MessageKey("errorAmount");
  // Reducing by exactly the debt passes and leaves 0; one centime more is refused.
  if (!add && amount > debt) return l10n::MessageKey("debtAdjustTooMuch");
  return DebtAdjustment{add ? amount : -amount, trimWhiteSpace(reason)};
}

// Empty for an unreadable or zero amount and for a result below zero; a result of 0 is a valid
// preview.
std::optional<qint64> debtAfterPreview(bool add, const QString& amountText, qint64 debt) {
  const qint64 amount = amountOrZero(amountText);
  if (amount <= 0) return std::nullopt;
  const qint64 after = add ? debt + amount : debt - amount;
  if (after < 0) return std::nullopt;
  return after;
}

std::optional<qint64> pointValueFromTyped(const QString& text) {
  const std::optional<qint64> v = MoneyInput::parseCentimes(text);
  if (!v || *v < 1) return std::nullopt;
  // Half away from zero; v is positive.
  const qint64 perPoint = (*v + 50) / 100;
  // A typed 1,50 is 150 centimes and gives (150 + 50) / 100 = 2. Anything under 0,50 rounds to 0
  // and is raised to 1.
  return std::clamp<qint64>(perPoint, 1, qint64(1) << 30);
}

QString multiplierText(qint64 multiplierPct) {
  const bool negative = multiplierPct < 0;
  // The sign is taken off first because the remainder of a negative number is negative: -150 % 100
  // is -50, which would put a second minus after the comma.
  const qint64 m = negative ? -multiplierPct : multiplierPct;
  QString text = QString::number(m / 100);
  if (const qint64 cents = m % 100) {
    // Padding to two digits keeps 105 as 1,05 and not 1,5; trailing zeros then go, so 150 reads
    // 1,5, while 200 has no decimals at all.
    QString decimals = QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
    while (decimals.endsWith(u'0')) decimals.chop(1);
    text += u',' + decimals;
  }
  return negative ? u'-' + text : text;
}

QString loyaltyMoveLabel(const AppLocalizations& l, const LoyaltyMove& move) {
  if (move.kind == QStringLiteral("earn")) return l.loyaltyEarned();
  if (move.kind == QStringLiteral("redeem")) return l.loyaltyUsed();
  if (move.kind == QStringLiteral("refund")) return l.loyaltyRefund();
  if (move.kind == QStringLiteral("cancel")) return l.loyaltyCancel();
  if (move.kind == QStringLiteral("expire")) return l.loyaltyExpired();
  // Reached for any other kind: its own note is shown when it has one, the general adjustment
  // label otherwise.
  if (move.note && !move.note->isEmpty()) return *move.note;
  return l.loyaltyAdjust();
}

// Only the plus has to be added, since a negative number brings its own minus; zero stays bare.
QString signedPoints(qint64 points) { return points >= 1 ? u'+' + QString::number(points) : QString::number(points); }

bool isCardCode(const QString& code) {
  if (code.size() != 13) return false;
  // Compares with 0 to 9 directly, because QChar::isDigit would also accept digits of other
  // scripts.
  return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
