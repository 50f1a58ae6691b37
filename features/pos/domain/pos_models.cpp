/*
 * Holds the arithmetic of a cart, the stored JSON form of its lines and extras, and the names of
 * payment kinds and sale errors. Line amounts build on each other: gross feeds discount, and total
 * is the difference. Reading JSON goes through field helpers that tell absent, present and wrong
 * type apart, so that a missing field takes a default while a wrong type refuses the whole object.
 * The same number reader, storedJsonNumber, serves other stored settings too. Changes to a cart
 * are made on copies, through copyWith.
 */
#include "features/pos/domain/pos_models.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/text/text.h"

namespace {

// The position of a name is the value of its enumerator, in both directions. Reordering one list
// without the other would give kinds the wrong names, and changing a text would make stored values
// that use it read as other.
constexpr std::array<const char*, 7> kPaymentKinds{"cash", "card", "transfer", "cheque", "other", "credit", "loyalty"};
// Indexed by the enumerator's value as well, so the order must stay that of SaleErrorCode.
constexpr std::array<const char*, 13> kSaleErrorCodes{
    "emptyCart",           "customerRequired", "invalidQuantity", "invalidDiscount", "insufficientPayment",
    "changeWithoutCash",   "loyaltyBalance",   "outOfStock",      "notCompleted",    "hasRefunds",
    "refundExceedsCredit", "notInAccount",     "orderNotOpen"};

Json textOrNull(const std::optional<QString>& text) { return text ? Json(*text) : Json(nullptr); }

// A number field: absent or null is absent, a JSON number within the safe range is present
// with its fraction cut toward zero, and anything else is of the wrong type.
JsonField<qint64> numberField(const Json& object, std::string_view key) {
  JsonField<qint64> field;
  const auto it = object.find(key);
  // The field is returned as it was built, which is the absent state; a null is thus handled like
  // a missing key.
  if (it == object.end() || it->is_null()) return field;
  const std::optional<qint64> number = storedJsonNumber(*it);
  if (!number) {
    field.state = JsonField<qint64>::State::wrongType;
    return field;
  }
  field.state = JsonField<qint64>::State::present;
  field.value = *number;
  return field;
}

// A level must fit an int; a larger stored number is as unreadable as a wrong type.
JsonField<int> levelField(const Json& object, std::string_view key) {
  const JsonField<qint64> number = numberField(object, key);
  JsonField<int> field;
  if (number.absent()) return field;
  // The range is tested before the cast to int, which would otherwise change the value silently.
  if (number.wrongType() || number.value < std::numeric_limits<int>::min() ||
      number.value > std::numeric_limits<int>::max()) {
    field.state = JsonField<int>::State::wrongType;
    return field;
  }
  field.state = JsonField<int>::State::present;
  field.value = int(number.value);
  return field;
}

template <class T>
bool anyWrong(const JsonField<T>& field) {
  return field.wrongType();
}

template <class T>
std::optional<T> optionalOf(const JsonField<T>& field) {
  // A wrong type gives none here, just like an absent field, so callers have to test anyWrong
  // first or the error would be lost.
  return field.present() ? std::optional<T>(field.value) : std::nullopt;
}

}  // namespace

std::optional<qint64> storedJsonNumber(const Json& value) {
  // Up to 2^53 a double holds whole numbers exactly, so 5 and 5.0 read as the same amount.
  constexpr qint64 limit = qint64(1) << 53;
  // Unsigned values come first because is_number_integer is true for them too, and one above the
  // signed range would turn negative if read as int64.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::uint64_t(limit)) return std::nullopt;
    return qint64(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < -limit || n > limit) return std::nullopt;
    return qint64(n);
  }
  if (!value.is_number_float()) return std::nullopt;
  // Cutting comes before the range test, and the cast below is reached only by values in range;
  // casting NaN or a huge double to an integer is undefined.
  const double d = std::trunc(value.get<double>());
  // NaN fails both comparisons' negation below, infinities fail the bounds.
  if (!(d >= -double(limit) && d <= double(limit))) return std::nullopt;
  return qint64(d);
}

void checkCartAmount(WideInt amount) {
  // The limit itself is allowed, on both sides of zero. The amount arrives wide so that a sum can
  // be tested before it is narrowed.
  if (amount > kMaxCartAmount || amount < -kMaxCartAmount) throw ValueRangeError("amount beyond the cart's limit");
}

// The rate is in hundredths of a percent, so 10000 is the whole base. Adding 5000 before dividing
// rounds halves up: 500 of 10 is 0.5 and gives 1, and 1250 of 999 is 124.875 and gives 125. The
// result is held between 0 and the base, so a rate above 10000 cannot take off more than there is.
qint64 percentOf(qint64 bp, qint64 base) {
  if (base <= 0) return 0;
  // |bp × base| < 2^126, so the 128-bit product and the rounding term cannot overflow.
  const WideInt raw = (WideInt(bp) * WideInt(base) + 5000) / 10000;
  if (raw < 0) return 0;
  if (raw > base) return base;
  return qint64(raw);
}

qint64 CartLine::gross() const { return Qty::value(qtyMilli, unitPrice); }

// discountValue is a rate or an amount depending on discountIsPercent. On a gross of 2000, a value
// of 500 takes off 100 as a rate and 500 as an amount. An amount above the gross is cut to it, and
// a gross of 0 or less gets no discount.
qint64 CartLine::discount() const {
  if (discountValue < 1) return 0;
  const qint64 base = gross();
  if (discountIsPercent) return percentOf(discountValue, base);
  if (base <= 0) return 0;
  return discountValue > base ? base : discountValue;
}

// As the discount lies between 0 and a positive gross, the total of such a line cannot fall below
// 0. A negative gross passes through unchanged.
qint64 CartLine::total() const { return gross() - discount(); }

CartLine CartLine::copyWith(const CartLineChanges& changes) const {
  CartLine line = *this;
  if (changes.qtyMilli) line.qtyMilli = *changes.qtyMilli;
  if (changes.unitPrice) line.unitPrice = *changes.unitPrice;
  if (changes.discountValue) line.discountValue = *changes.discountValue;
  if (changes.discountIsPercent) line.discountIsPercent = *changes.discountIsPercent;
  // An unset note in the changes means keep the current one, so removing it takes a flag of its
  // own. The flag wins when both are given.
  if (changes.clearNote)
    line.note.reset();
  else if (changes.note)
    line.note = changes.note;
  if (changes.priceLevel) line.priceLevel = *changes.priceLevel;
  if (changes.levelPicked) line.levelPicked = *changes.levelPicked;
  return line;
}

// These keys are the ones fromJson looks up; renaming one needs the same change there, and lines
// already stored would lose that field.
Json CartLine::toJson() const {
  Json json = Json::object();
  json["key"] = key;
  json["productId"] = textOrNull(productId);
  json["name"] = name;
  json["qty"] = qtyMilli;
  json["price"] = unitPrice;
  json["unit"] = productUnitName(unit);
  json["tax"] = taxRateBp;
  json["incl"] = priceIncludesTax;
  json["image"] = textOrNull(imagePath);
  json["disc"] = discountValue;
  json["discPct"] = discountIsPercent;
  json["note"] = textOrNull(note);
  json["level"] = priceLevel;
  json["levelPicked"] = levelPicked;
  return json;
}

std::optional<CartLine> CartLine::fromJson(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  const auto key = jsonString(map, "key");
  const auto productId = jsonString(map, "productId");
  const auto name = jsonString(map, "name");
  const auto qty = numberField(map, "qty");
  const auto price = numberField(map, "price");
  const auto unit = jsonString(map, "unit");
  const auto tax = numberField(map, "tax");
  const auto incl = jsonBool(map, "incl");
  const auto image = jsonString(map, "image");
  const auto disc = numberField(map, "disc");
  const auto discPct = jsonBool(map, "discPct");
  const auto note = jsonString(map, "note");
  const auto level = levelField(map, "level");
  const auto levelPicked = jsonBool(map, "levelPicked");
  // These four have no sensible default, so absent, null and wrong type all refuse the line.
  if (!key.present() || !name.present() || !qty.present() || !price.present()) return std::nullopt;
  // The remaining fields may be missing but not malformed. This must stand before the values are
  // taken, since valueOr and optionalOf are not where errors get reported.
  if (anyWrong(productId) || anyWrong(unit) || anyWrong(tax) || anyWrong(incl) || anyWrong(image) || anyWrong(disc) ||
      anyWrong(discPct) || anyWrong(note) || anyWrong(level) || anyWrong(levelPicked))
    return std::nullopt;

  CartLine line;
  line.key = key.value;
  line.productId = optionalOf(productId);
  line.name = name.value;
  line.qtyMilli = qty.value;
  line.unitPrice = price.value;
  line.unit = parseProductUnit(optionalOf(unit));
  line.taxRateBp = tax.valueOr(0);
  // A line stored without this key reads as priced with tax included, and one without a level as
  // level 1.
  line.priceIncludesTax = incl.valueOr(true);
  line.imagePath = optionalOf(image);
  line.discountValue = disc.valueOr(0);
  line.discountIsPercent = discPct.valueOr(false);
  line.note = optionalOf(note);
  line.priceLevel = level.valueOr(1);
  line.levelPicked = levelPicked.valueOr(false);
  return line;
}

// The name decides: an id or phone without a name, or a name of blanks, does not count as a
// customer.
bool CartExtras::hasCustomer() const { return customerName && !trimWhiteSpace(*customerName).isEmpty(); }

// Follows the rules of a line's discount, applied to the subtotal: a fixed 5000 on 3000 gives
// 3000. percentOf covers a subtotal of 0 or less itself, so the percent branch can come first.
qint64 CartExtras::discountFor(qint64 subtotal) const {
  if (discountIsPercent) return percentOf(discountValue, subtotal);
  if (subtotal <= 0 || discountValue < 0) return 0;
  return discountValue > subtotal ? subtotal : discountValue;
}

CartExtras CartExtras::copyWith(const CartExtrasChanges& changes) const {
  CartExtras extras = *this;
  if (changes.discountValue) extras.discountValue = *changes.discountValue;
  if (changes.discountIsPercent) extras.discountIsPercent = *changes.discountIsPercent;
  // The order and table fields can be set or replaced here, but an unset change leaves them as
  // they are.
  if (changes.orderId) extras.orderId = changes.orderId;
  if (changes.tableId) extras.tableId = changes.tableId;
  if (changes.tableName) extras.tableName = changes.tableName;
  // The price level goes back to 1 along with the customer, so the next buyer does not inherit it.
  // Customer fields and a level given in the same changes are ignored.
  if (changes.clearCustomer) {
    extras.customerId.reset();
    extras.customerName.reset();
    extras.customerPhone.reset();
    extras.priceLevel = 1;
  } else {
    if (changes.customerId) extras.customerId = changes.customerId;
    if (changes.customerName) extras.customerName = changes.customerName;
    if (changes.customerPhone) extras.customerPhone = changes.customerPhone;
    if (changes.priceLevel) extras.priceLevel = *changes.priceLevel;
  }
  if (changes.clearSeller)
    extras.sellerName.reset();
  else if (changes.sellerName)
    extras.sellerName = changes.sellerName;
  if (changes.clearNote)
    extras.note.reset();
  else if (changes.note)
    extras.note = changes.note;
  return extras;
}

// The order and table fields are not written, so extras read back from this JSON have them unset.
Json CartExtras::toJson() const {
  Json json = Json::object();
  json["disc"] = discountValue;
  json["discPct"] = discountIsPercent;
  json["customerId"] = textOrNull(customerId);
  json["customerName"] = textOrNull(customerName);
  json["customerPhone"] = textOrNull(customerPhone);
  json["seller"] = textOrNull(sellerName);
  json["note"] = textOrNull(note);
  json["level"] = priceLevel;
  return json;
}

std::optional<CartExtras> CartExtras::fromJson(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  const auto disc = numberField(map, "disc");
  const auto discPct = jsonBool(map, "discPct");
  const auto customerId = jsonString(map, "customerId");
  const auto customerName = jsonString(map, "customerName");
  const auto customerPhone = jsonString(map, "customerPhone");
  const auto seller = jsonString(map, "seller");
  const auto note = jsonString(map, "note");
  const auto level = levelField(map, "level");
  // No field is required: an empty object reads as no discount, no customer and level 1, while a
  // single wrong type refuses everything.
  if (anyWrong(disc) || anyWrong(discPct) || anyWrong(customerId) || anyWrong(customerName) ||
      anyWrong(customerPhone) || anyWrong(seller) || anyWrong(note) || anyWrong(level))
    return std::nullopt;

  CartExtras extras;
  extras.discountValue = disc.valueOr(0);
  extras.discountIsPercent = discPct.valueOr(false);
  extras.customerId = optionalOf(customerId);
  extras.customerName = optionalOf(customerName);
  extras.customerPhone = optionalOf(customerPhone);
  extras.sellerName = optionalOf(seller);
  extras.note = optionalOf(note);
  extras.priceLevel = level.valueOr(1);
  return extras;
}

// at() throws for a value outside the list instead of reading past its end.
QString paymentKindName(PaymentKind kind) { return QString::fromLatin1(kPaymentKinds.at(std::size_t(kind))); }

// The match is exact, letter case included. No name and an unknown name both give other, so this
// does not fail on stored text.
PaymentKind parsePaymentKind(const std::optional<QString>& name) {
  if (name)
    for (std::size_t i = 0; i < kPaymentKinds.size(); ++i)
      if (*name == QLatin1String(kPaymentKinds[i])) return PaymentKind(i);
  return PaymentKind::other;
}

QString toString(PaymentKind kind) { return QStringLiteral("PaymentKind.") + paymentKindName(kind); }

QString saleErrorCodeName(SaleErrorCode code) { return QString::fromLatin1(kSaleErrorCodes.at(std::size_t(code))); }

QString toString(SaleErrorCode code) { return QStringLiteral("SaleErrorCode.") + saleErrorCodeName(code); }

// The leading :: is needed because the member toString hides the free functions of that name
// inside the class. The base gets the same text that toString builds, so what() and toString()
// agree.
SaleException::SaleException(SaleErrorCode code)
    : CodedException(code, (QStringLiteral("SaleException(") + ::toString(code) + QLatin1Char(')')).toStdString()) {}

QString SaleException::toString() const {
  return QStringLiteral("SaleException(") + ::toString(code()) + QLatin1Char(')');
}
