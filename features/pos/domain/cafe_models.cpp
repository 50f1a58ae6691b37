/*
 * Decodes the JSON texts of a stored table order and works out its amounts, the changes to tell
 * the kitchen and the next free takeaway number. A save compares the new cart lines with the
 * order's sent map. sentJson writes that map for the saved lines, and sentWithout takes
 * undelivered changes back out of it, so the next kitchenChanges reports them again. The functions
 * share no state; each one parses the text it is handed.
 */
#include "features/pos/domain/cafe_models.h"

#include <algorithm>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include "core/json/json.h"
#include "core/money/money.h"

namespace {

std::vector<CartLine> linesOf(const QString& text) {
  const std::optional<Json> json = parseJson(text);
  if (!json || !json->is_array()) return {};
  std::vector<CartLine> lines;
  try {
    WideInt sum = 0;
    for (const Json& element : *json) {
      std::optional<CartLine> line = CartLine::fromJson(element);
      if (!line) return {};
      // The gross is checked by itself because the sum below only sees the amount after the line's
      // discount.
      const qint64 gross = line->gross();
      checkCartAmount(gross);
      // The sum is wide, so the addition does not overflow before checkCartAmount judges it.
      sum += line->total();
      checkCartAmount(sum);
      lines.push_back(std::move(*line));
    }
  } catch (const ValueRangeError&) {
    return {};
  }
  return lines;
}

CartExtras extrasOf(const QString& text) {
  const std::optional<Json> json = parseJson(text);
  if (!json || !json->is_object()) return CartExtras{};
  return CartExtras::fromJson(*json).value_or(CartExtras{});
}

// The sent quantities in the map's order; nothing for a text that is not a JSON object.
std::vector<std::pair<QString, qint64>> sentOf(const QString& text) {
  std::vector<std::pair<QString, qint64>> sent;
  const std::optional<Json> json = parseJson(text);
  if (!json || !json->is_object()) return sent;
  for (auto it = json->begin(); it != json->end(); ++it) {
    const std::optional<qint64> qty = storedJsonNumber(it.value());
    if (!qty) break;
    sent.emplace_back(QString::fromStdString(it.key()), *qty);
  }
  return sent;
}

}  // namespace

qint64 OpenOrder::subtotal() const {
  Money sum;
  for (const CartLine& line : lines) sum = sum + Money(line.total());
  return sum.centimes();
}

qint64 OpenOrder::total() const {
  const qint64 sub = subtotal();
  return sub - extras.discountFor(sub);
}

OpenOrder OpenOrder::of(const TableOrder& row) { return OpenOrder{row, linesOf(row.lines), extrasOf(row.extras)}; }

std::vector<KitchenLine> kitchenChanges(const std::optional<TableOrder>& stored, const std::vector<CartLine>& lines) {
  std::vector<std::pair<QString, qint64>> sent;
  if (stored) sent = sentOf(stored->sent);
  // The hash serves the lookups by key; the vector keeps the map's order for the removed keys
  // below.
  QHash<QString, qint64> sentQty;
  for (const auto& [key, qty] : sent) sentQty.insert(key, qty);

  std::vector<KitchenLine> changes;
  QSet<QString> current;
  for (const CartLine& line : lines) {
    current.insert(line.key);
    // A key never sent counts as 0: with 2000 sent for one key, lines of 3000 for it and 1000 for
    // a new key give +1000 each.
    const qint64 before = sentQty.value(line.key, 0);
    if (line.qtyMilli == before) continue;
    changes.push_back(
        KitchenLine{line.key, line.name, line.note, line.productId, narrowToInt64(WideInt(line.qtyMilli) - before)});
  }

  if (!stored) return changes;
  const std::vector<CartLine> storedLines = linesOf(stored->lines);
  for (const auto& [key, qty] : sent) {
    // A zero stays in the map when sentWithout takes back a whole added line; the kitchen has
    // nothing to take off for it.
    if (current.contains(key) || qty == 0) continue;
    KitchenLine gone{key, key, std::nullopt, std::nullopt, -qty};
    for (const CartLine& line : storedLines) {
      if (line.key != key) continue;
      gone.name = line.name;
      gone.productId = line.productId;
      break;
    }
    changes.push_back(std::move(gone));
  }
  return changes;
}

QString sentWithout(const QString& sent, const std::vector<KitchenLine>& undelivered) {
  std::vector<std::pair<QString, qint64>> known = sentOf(sent);
  for (const KitchenLine& line : undelivered) {
    auto it = std::find_if(known.begin(), known.end(), [&](const auto& entry) { return entry.first == line.key; });
    // A removed line has no entry in a map written by sentJson. Its change of -1000 then starts
    // from 0 and gives 1000, so the next comparison reports -1000 again.
    if (it == known.end()) {
      known.emplace_back(line.key, 0);
      it = std::prev(known.end());
    }
    it->second = narrowToInt64(WideInt(it->second) - line.qtyMilli);
  }
  Json out = Json::object();
  for (const auto& [key, qty] : known) out[key.toStdString()] = qty;
  return writeJson(out);
}

QString sentJson(const std::vector<CartLine>& lines) {
  Json sent = Json::object();
  for (const CartLine& line : lines) sent[line.key.toStdString()] = line.qtyMilli;
  return writeJson(sent);
}

qint64 nextTakeawayNumber(const std::vector<OpenOrder>& open, const std::function<QStringList(qint64)>& labelsFor) {
  QSet<QString> taken;
  for (const OpenOrder& order : open)
    if (!order.row.tableId && order.row.status == QStringLiteral("open")) taken.insert(order.row.label);
  // The first gap is used: with 1 and 3 taken, n stops at 2. One taken label among those of n is
  // enough to skip it.
  for (qint64 n = 1;; ++n) {
    bool used = false;
    for (const QString& label : labelsFor(n)) used = used || taken.contains(label);
    if (!used) return n;
  }
}
