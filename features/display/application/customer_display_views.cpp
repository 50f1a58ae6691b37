/*
 * Turns the received state and configuration into the texts, rows and choices that the views draw.
 * These are plain functions without shared state: each takes all it needs as arguments, and the
 * same input gives the same result. Most check that the state is an object and then read keys
 * through a few small helpers, which turn a missing key or one of another kind into an empty text
 * or no value. viewFor() picks the view, and viewIdentity() builds on its answer.
 */
#include "features/display/application/customer_display_views.h"

#include <algorithm>
#include <cmath>

namespace display_views {

namespace {

QString textOf(const Json& object, std::string_view key) {
  const JsonField<QString> f = jsonString(object, key);
  return f.present() ? f.value : QString();
}

// Keeps a missing text apart from an empty one: an empty "paid" still counts as given, so
// thanksPaid() does not go on to "total".
std::optional<QString> optionalText(const Json& object, std::string_view key) {
  const JsonField<QString> f = jsonString(object, key);
  if (!f.present()) return std::nullopt;
  return f.value;
}

// An order of the board as the service sent it: a text as it is, a number or a flag written out.
QString entryText(const Json& value) {
  // Taken directly because dump() would put quotes around a text; the number 12 becomes "12" and
  // true becomes "true".
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_null()) return QString();
  return QString::fromStdString(value.dump());
}

// The label "Discount" with "5.00" gives "Discount − 5.00". Without a discount the result is
// empty, which joinParts() then leaves out.
QString discountPart(const Json& object, const QString& discountLabel) {
  const std::optional<QString> discount = optionalText(object, "discount");
  if (!discount) return {};
  return discountLabel + QStringLiteral(" \u2212 ") + *discount;
}

}  // namespace

QString viewFor(bool paired, bool board, const Json& state) {
  if (!paired) return QStringLiteral("pair");
  if (board) return QStringLiteral("board");
  const QString mode = state.is_object() ? textOf(state, "mode") : QString();
  if (mode == QLatin1String("cart") || mode == QLatin1String("paying")) return QStringLiteral("cart");
  if (mode == QLatin1String("thanks")) return QStringLiteral("thanks");
  return QStringLiteral("idle");
}

QString viewIdentity(bool paired, bool board, const Json& state, const std::optional<DisplayConfig>& config) {
  const QString v = viewFor(paired, board, state);
  if (v == QLatin1String("thanks")) {
    // find() is fine here without another check, as viewFor() answers "thanks" only for an object.
    // An "at" of 1700 gives "thanks1700".
    const auto at = state.find("at");
    return v + (at != state.end() ? QString::fromStdString(at->dump()) : QString());
  }
  // An update time of 42 gives "idle42", and no configuration gives "idle0". The modes "cart" and
  // "paying" share one identity, so starting to pay updates the cart view in place.
  if (v == QLatin1String("idle")) return v + QString::number(config ? config->updatedAt : 0);
  return v;
}

QString joinParts(const QStringList& parts) {
  QStringList kept;
  for (const QString& p : parts)
    if (!p.isEmpty()) kept << p;
  return kept.join(QStringLiteral("  \u00b7  "));
}

std::vector<CartRow> cartRows(const Json& state, const QString& discountLabel) {
  std::vector<CartRow> rows;
  if (!state.is_object()) return rows;
  const JsonField<Json> lines = jsonArray(state, "lines");
  if (!lines.present()) return rows;
  for (const Json& line : lines.value) {
    // An entry of another kind is skipped and the rest keep their order.
    if (!line.is_object()) continue;
    CartRow row;
    row.qty = textOf(line, "qty");
    // Key 7 with quantity "2" gives "7/2". contains() comes first because reading a missing key of
    // a const object with [] is undefined.
    row.id = entryText(line.contains("key") ? line["key"] : Json()) + u'/' + row.qty;
    row.name = textOf(line, "name");
    row.detail = joinParts({textOf(line, "unit"), discountPart(line, discountLabel), textOf(line, "note")});
    row.total = textOf(line, "total");
    rows.push_back(std::move(row));
  }
  return rows;
}

bool isPaying(const Json& state) { return state.is_object() && textOf(state, "mode") == QLatin1String("paying"); }

bool cartSideBySide(double width) { return width >= 720; }

QString cartTotal(const Json& state) { return state.is_object() ? textOf(state, "total") : QString(); }

qint64 cartCount(const Json& state) {
  if (!state.is_object()) return 0;
  const auto it = state.find("count");
  if (it == state.end() || !it->is_number()) return 0;
  if (const std::optional<qint64> n = jsonAsInt(*it)) return *n;
  const double d = it->get<double>();
  // NaN and infinity have no integer value, so they count as 0; a fraction that gets this far is
  // cut toward zero, 2.9 to 2.
  return std::isfinite(d) ? qint64(d) : 0;
}

// With "3 items", no discount and the customer "Ann" the footer reads "3 items  ·  Ann".
QString cartFooter(const Json& state, const QString& items, const QString& discountLabel) {
  if (!state.is_object()) return items;
  return joinParts({items, discountPart(state, discountLabel), textOf(state, "customer")});
}

std::optional<QString> thanksNumber(const Json& state) {
  return state.is_object() ? optionalText(state, "number") : std::nullopt;
}

QString thanksPaid(const Json& state, const QString& paidWord) {
  if (!state.is_object()) return {};
  if (const auto paid = optionalText(state, "paid")) return paidWord + u' ' + *paid;
  if (const auto total = optionalText(state, "total")) return paidWord + u' ' + *total;
  return {};
}

std::optional<QString> thanksChange(const Json& state) {
  return state.is_object() ? optionalText(state, "change") : std::nullopt;
}

QString thanksFooter(const QString& seeYou, const std::optional<QString>& shopName) {
  if (!shopName || shopName->isEmpty()) return seeYou;
  return seeYou + QStringLiteral(" \u00b7 ") + *shopName;
}

IdleScreen idleScreen(const DisplayConfig& config) {
  if (config.mode == QLatin1String("photos") && !config.images.isEmpty()) return IdleScreen::photos;
  if (config.mode == QLatin1String("video") && config.video && !config.video->isEmpty()) return IdleScreen::video;
  return IdleScreen::logo;
}

QString idleMessage(const DisplayConfig& config, const QString& welcome) {
  return config.message.isEmpty() ? welcome : config.message;
}

// Wraps at the end: with 3 slides, index 2 is followed by 0. The test on count also prevents a
// remainder by zero.
int nextSlide(int index, int count) { return count <= 0 ? 0 : (index + 1) % count; }

std::vector<BoardColumn> boardColumns(const Json& state) {
  std::vector<BoardColumn> columns;
  if (!state.is_object()) return columns;
  const JsonField<Json> board = jsonArray(state, "board");
  if (!board.present()) return columns;
  for (const Json& entry : board.value) {
    if (!entry.is_object()) continue;
    BoardColumn column;
    column.name = textOf(entry, "name");
    column.last = jsonBool(entry, "last").valueOr(false);
    const JsonField<Json> orders = jsonArray(entry, "orders");
    if (orders.present())
      for (const Json& order : orders.value) column.orders << entryText(order);
    // A column without orders is kept, so its name can still be shown.
    columns.push_back(std::move(column));
  }
  return columns;
}

bool boardEmpty(const std::vector<BoardColumn>& columns) {
  // all_of is true for an empty range, which covers the case of no columns.
  return std::all_of(columns.begin(), columns.end(), [](const BoardColumn& c) { return c.orders.isEmpty(); });
}

// A height of 600 gives 45. Below about 293 the result stays at 22, and above 960 at 72.
double boardUnit(double height) { return std::clamp(height * 0.075, 22.0, 72.0); }

}  // namespace display_views
