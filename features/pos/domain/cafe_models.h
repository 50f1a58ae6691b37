#pragma once

// The café's open orders as the screens use them, what the kitchen is told when an order is
// saved, and the number of a new takeaway order. Nothing here touches the database.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/pos_models.h"

// One change the kitchen has not been told of yet: the quantity of a line added (above 0) or
// taken off (below 0) since the order was last saved.
struct KitchenLine {
  QString key{};  // the cart line's key
  QString name{};
  std::optional<QString> note{};
  std::optional<QString> productId{};
  qint64 qtyMilli = 0;

  bool operator==(const KitchenLine&) const = default;
};

// One table order, decoded.
struct OpenOrder {
  TableOrder row{};
  std::vector<CartLine> lines{};
  CartExtras extras{};

  // The lines' totals (each less its own discount).
  qint64 subtotal() const;
  // The subtotal less the ticket discount of the extras.
  qint64 total() const;

  // Lines that cannot all be read (not a JSON array of cart lines, or amounts beyond the
  // cart's limit) give an order without lines, never a part of them; extras that cannot be
  // read give the default extras.
  static OpenOrder of(const TableOrder& row);

  bool operator==(const OpenOrder&) const = default;
};

// What the kitchen must be told when the order's lines become `lines`: the stored order's
// "sent" map gives what it knows (an unreadable map: nothing; members are read in order up to
// the first that is not a key with a number). First each current line whose quantity differs
// from the sent one, in line order; then each sent key no current line has, in the map's
// order, taken off whole, named by the first stored line of that key (else by the key).
std::vector<KitchenLine> kitchenChanges(const std::optional<TableOrder>& stored, const std::vector<CartLine>& lines);

// The "sent" map of an order saved with these lines: each line's key to its quantity.
QString sentJson(const std::vector<CartLine>& lines);

// The "sent" map once the kitchen is known not to have had these changes: each one taken back
// from its key's quantity, so that the next save finds it again.
QString sentWithout(const QString& sent, const std::vector<KitchenLine>& undelivered);

// The number of a new takeaway order: the smallest from 1 up that no open order without a
// table carries as its label. labelsFor(n) gives every text the label of number n may have
// (the takeaway label in each language of the interface).
qint64 nextTakeawayNumber(const std::vector<OpenOrder>& open, const std::function<QStringList(qint64)>& labelsFor);
