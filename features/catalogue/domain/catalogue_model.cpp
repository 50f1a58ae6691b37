/*
 * Reads and writes the catalogue's JSON and holds the rules for slugs and order states. Each
 * fromJson takes its fields through the small helpers at the top, which separate a missing value,
 * which mostly gets a default, from one of the wrong kind, which mostly throws CloudReplyError.
 * Pages and status answers read their orders through OnlineOrder::fromJson, which in turn reads
 * the lines. Nothing here touches the network, and the only shared state is constant tables and
 * patterns built on first use.
 */
#include "features/catalogue/domain/catalogue_model.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <unordered_map>

#include "core/sync/http_sync_api.h"
#include "l10n/site_address.h"

namespace {

// Only builds the error, the caller throws it; for the key "id" it reads: catalogue reply: "id" is
// not a text.
CloudReplyError wrongKind(const char* key, const char* what) {
  return CloudReplyError(std::string("catalogue reply: \"") + key + "\" is not " + what);
}

// An explicit null counts the same as a missing key.
bool absent(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null();
}

// A JSON number truncated to a whole number; a value of another kind is an error.
std::optional<qint64> number(const Json& object, const char* key) {
  if (absent(object, key)) return std::nullopt;
  const Json& value = object[key];
  // Whole numbers are taken directly, so large ones do not lose digits by passing through a
  // double.
  if (const std::optional<qint64> whole = jsonAsInt(value)) return whole;
  if (value.is_number_float()) {
    const double truncated = std::trunc(value.get<double>());
    // The bound lies just under the qint64 limit of about 9.22e18, so the cast cannot overflow; a
    // larger value falls through to the error.
    if (std::fabs(truncated) < 9.0e18) return static_cast<qint64>(truncated);
  }
  throw wrongKind(key, "a number");
}

std::optional<QString> text(const Json& object, const char* key) {
  const JsonField<QString> field = jsonString(object, key);
  if (field.wrongType()) throw wrongKind(key, "a text");
  if (field.absent()) return std::nullopt;
  return field.value;
}

// A missing key or another kind of value gives false without an error, so flags are more lenient
// than texts and numbers.
bool isTrue(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Not the opposite of isTrue: for a missing key both are false. That lets a flag be on by default.
bool isFalse(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && !it->get<bool>();
}

// Keys are lower case because suggest lowers the name before looking up. The replacements may hold
// only a-z and dashes, since they go straight into a slug.
const std::unordered_map<char32_t, const char*>& replacements() {
  static const std::unordered_map<char32_t, const char*> table = {
      // Latin
      {U'à', "a"},
      {U'â', "a"},
      {U'ä', "a"},
      {U'á', "a"},
      {U'ã', "a"},
      {U'å', "a"},
      {U'ç', "c"},
      {U'é', "e"},
      {U'è', "e"},
      {U'ê', "e"},
      {U'ë', "e"},
      {U'î', "i"},
      {U'ï', "i"},
      {U'í', "i"},
      {U'ì', "i"},
      {U'ı', "i"},
      {U'ñ', "n"},
      {U'ô', "o"},
      {U'ö', "o"},
      {U'ó', "o"},
      {U'ò', "o"},
      {U'õ', "o"},
      {U'û', "u"},
      {U'ü', "u"},
      {U'ú', "u"},
      {U'ù', "u"},
      {U'ğ', "g"},
      {U'ş', "s"},
      {U'œ', "oe"},
      {U'æ', "ae"},
      {U'ß', "ss"},
      {U'&', "-"},
      // Arabic
      {U'ا', "a"},
      {U'أ', "a"},
      {U'إ', "i"},
      {U'آ', "a"},
      {U'ب', "b"},
      {U'ت', "t"},
      {U'ث', "th"},
      {U'ج', "j"},
      {U'ح', "h"},
      {U'خ', "kh"},
      {U'د', "d"},
      {U'ذ', "d"},
      {U'ر', "r"},
      {U'ز', "z"},
      {U'س', "s"},
      {U'ش', "ch"},
      {U'ص', "s"},
      {U'ض', "d"},
      {U'ط', "t"},
      {U'ظ', "d"},
      {U'ع', "a"},
      {U'غ', "gh"},
      {U'ف', "f"},
      {U'ق', "q"},
      {U'ك', "k"},
      {U'ل', "l"},
      {U'م', "m"},
      {U'ن', "n"},
      {U'ه', "h"},
      {U'و', "ou"},
      {U'ي', "i"},
      {U'ى', "a"},
      {U'ة', "a"},
      {U'ئ', "i"},
      {U'ؤ', "ou"},
      {U'پ', "p"},
      {U'ڤ', "v"},
      {U'گ', "g"},
      {U'ڭ', "g"},
  };
  return table;
}

}  // namespace

QString CatalogueSettings::defaultBase() {
  return QStringLiteral("https://") + l10n::siteAddress() + QStringLiteral("/c/");
}

std::optional<QString> CatalogueSettings::url() const {
  if (!slug) return std::nullopt;
  return base + *slug;
}

Json CatalogueSettings::toJson() const {
  Json out = Json::object();
  out["base"] = base;
  // Left out when unset, never written as null. newOrders is not written at all, as it is only
  // read from the service.
  if (slug) out["slug"] = *slug;
  out["enabled"] = enabled;
  out["orders"] = orders;
  out["delivery"] = delivery;
  out["intro"] = intro;
  out["phone"] = phone;
  return out;
}

CatalogueSettings CatalogueSettings::fromJson(const Json& object) {
  CatalogueSettings s;
  s.base = text(object, "base").value_or(defaultBase());
  s.slug = text(object, "slug");
  s.enabled = isTrue(object, "enabled");
  // On unless the reply says false outright, unlike the two other flags.
  s.orders = !isFalse(object, "orders");
  s.delivery = isTrue(object, "delivery");
  s.intro = text(object, "intro").value_or(QString());
  s.phone = text(object, "phone").value_or(QString());
  s.newOrders = number(object, "newOrders").value_or(0);
  return s;
}

// Replaces all six values and keeps only base and newOrders. An empty optional for slug clears it,
// it does not mean "leave as it is".
CatalogueSettings CatalogueSettings::copyWith(bool delivery, bool enabled, QString intro, bool orders, QString phone,
                                              std::optional<QString> slug) const {
  CatalogueSettings s = *this;
  s.delivery = delivery;
  s.enabled = enabled;
  s.intro = std::move(intro);
  s.orders = orders;
  s.phone = std::move(phone);
  s.slug = std::move(slug);
  return s;
}

bool CatalogueSettings::validSlug(const QString& text) {
  // One character, 1 to 38 in the middle and one at the end make 3 to 40 in all, with no dash at
  // either end. The pattern lets double dashes through, hence the second test.
  static const QRegularExpression slugPattern(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{1,38}[a-z0-9])$"));
  return slugPattern.match(text).hasMatch() && !text.contains(QStringLiteral("--"));
}

QString CatalogueSettings::suggest(const QString& name) {
  QString out;
  // Lowered first, as the ranges and the table know only small letters, and walked by code point
  // to match the table's keys.
  for (const char32_t c : name.toLower().toUcs4()) {
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
      out += QChar(char16_t(c));
      continue;
    }
    const auto it = replacements().find(c);
    if (it != replacements().end()) {
      out += QLatin1String(it->second);
    } else if ((c >= 0x064B && c <= 0x0652) || c == 0x0640 || c == U'\'' || c == 0x2019) {
      // Arabic vowel marks, the lengthening stroke and apostrophes vanish without a dash, so
      // "L'Étoile" gives "letoile" and not "l-etoile".
      continue;
    } else {
      out += u'-';
    }
  }
  static const QRegularExpression dashes(QStringLiteral("-+"));
  // In "Épicerie & Co" the space, the & and the second space give three dashes, which become one:
  // "epicerie-co".
  out.replace(dashes, QStringLiteral("-"));
  // Runs are already collapsed, so at most one dash is left at each end and one removal is enough.
  if (out.startsWith(u'-')) out.remove(0, 1);
  if (out.endsWith(u'-')) out.chop(1);
  if (out.size() > 40) {
    out.truncate(40);
    // The cut can uncover a new dash at the end: 39 letters, a dash and "dd" are cut to 40
    // characters, then to 39.
    if (out.endsWith(u'-')) out.chop(1);
  }
  // One or two characters are too few for validSlug, so they go behind a prefix; a name that
  // leaves nothing gets the plain word.
  if (out.size() >= 3) return out;
  if (out.isEmpty()) return QStringLiteral("boutique");
  return QStringLiteral("boutique-") + out;
}

// The names used in requests and replies. They differ from the enum in one place: fresh is "new".
QString wireName(OnlineOrderStatus status) {
  switch (status) {
    case OnlineOrderStatus::fresh:
      return QStringLiteral("new");
    case OnlineOrderStatus::accepted:
      return QStringLiteral("accepted");
    case OnlineOrderStatus::done:
      return QStringLiteral("done");
    case OnlineOrderStatus::cancelled:
      return QStringLiteral("cancelled");
  }
  return QStringLiteral("new");
}

OnlineOrderStatus parseOnlineOrderStatus(const Json& value) {
  if (!value.is_string()) return OnlineOrderStatus::fresh;
  const QString name = QString::fromStdString(value.get<std::string>());
  // Compares against wireName, so both directions share one set of names. Fresh is not in the list
  // because it is the fallback for "new", for unknown names and for values that are not texts.
  for (OnlineOrderStatus s : {OnlineOrderStatus::accepted, OnlineOrderStatus::done, OnlineOrderStatus::cancelled}) {
    if (wireName(s) == name) return s;
  }
  return OnlineOrderStatus::fresh;
}

bool isOpen(OnlineOrderStatus status) {
  return status == OnlineOrderStatus::fresh || status == OnlineOrderStatus::accepted;
}

OnlineOrderLine OnlineOrderLine::fromJson(const Json& object) {
  OnlineOrderLine line;
  line.productId = text(object, "productId").value_or(QString());
  line.name = text(object, "name").value_or(QString());
  line.nameAr = text(object, "nameAr");
  // A line without a quantity gets 1000, not 0 or 1.
  line.qty = number(object, "qty").value_or(1000);
  line.price = number(object, "price").value_or(0);
  line.total = number(object, "total").value_or(0);
  line.image = text(object, "image");
  if (!absent(object, "options")) {
    // Missing or null options leave the list empty; any other value that is not a list is an
    // error, and so is an entry that is not an object.
    if (!object["options"].is_array()) throw wrongKind("options", "a list");
    for (const Json& option : object["options"]) {
      if (!option.is_object()) throw wrongKind("options", "a list of objects");
      line.options.push_back({text(option, "name").value_or(QString()), number(option, "price").value_or(0)});
    }
  }
  // "unit" (a text or null) is accepted and not kept.
  if (!absent(object, "unit")) text(object, "unit");
  return line;
}

OnlineOrder OnlineOrder::fromJson(const Json& object) {
  // Checked here because the page and the status answer pass their values on without looking at
  // the kind.
  if (!object.is_object()) throw wrongKind("order", "an object");
  OnlineOrder order;
  const std::optional<QString> id = text(object, "id");
  // Id and number are the two fields without a default: the id builds the path of a status change
  // and the number marks where the next page starts.
  if (!id) throw wrongKind("id", "a text");
  order.id = *id;
  // The local variable hides the helper of the same name, so the helper needs the leading :: from
  // here on.
  const std::optional<qint64> number = ::number(object, "number");
  if (!number) throw wrongKind("number", "a number");
  order.number = *number;
  order.name = text(object, "name").value_or(QString());
  order.phone = text(object, "phone").value_or(QString());
  order.delivery = isTrue(object, "delivery");
  order.address = text(object, "address");
  order.note = text(object, "note");
  order.handledBy = text(object, "handledBy");
  if (!absent(object, "lines")) {
    if (!object["lines"].is_array()) throw wrongKind("lines", "a list");
    for (const Json& line : object["lines"]) {
      if (!line.is_object()) throw wrongKind("lines", "a list of objects");
      order.lines.push_back(OnlineOrderLine::fromJson(line));
    }
  }
  order.total = ::number(object, "total").value_or(0);
  // A missing status is passed on as null, which parses as fresh.
  order.status = parseOnlineOrderStatus(object.value("status", Json()));
  // Without a creation time the order is dated at the epoch, 0 milliseconds, so createdAt is
  // always a valid time.
  order.createdAt = QDateTime::fromMSecsSinceEpoch(::number(object, "createdAt").value_or(0));
  return order;
}

OnlineOrdersPage OnlineOrdersPage::fromJson(const Json& object) {
  OnlineOrdersPage page;
  // Here the list is required: an empty page must say so with [], while an order may leave out its
  // lines. One bad order fails the whole page.
  if (absent(object, "orders") || !object["orders"].is_array()) throw wrongKind("orders", "a list");
  for (const Json& order : object["orders"]) page.orders.push_back(OnlineOrder::fromJson(order));
  page.more = isTrue(object, "more");
  page.newOrders = number(object, "newOrders").value_or(0);
  return page;
}

OnlineOrderStatusAnswer OnlineOrderStatusAnswer::fromJson(const Json& object) {
  OnlineOrderStatusAnswer answer;
  if (absent(object, "order")) throw wrongKind("order", "an object");
  answer.order = OnlineOrder::fromJson(object["order"]);
  // Unless the service clearly says true, the change counts as not made; the order read above
  // shows how it stands.
  answer.changed = isTrue(object, "changed");
  answer.newOrders = number(object, "newOrders").value_or(0);
  return answer;
}
