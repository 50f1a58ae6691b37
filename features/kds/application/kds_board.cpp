/*
 * Pure functions over the tickets they are given, with no state of their own. The list and the
 * bell share passes(), so a filter means the same to both.
 */
#include "features/kds/application/kds_board.h"

#include <algorithm>

namespace {

bool passes(const KdsItem& item, const QSet<QString>& filter) {
  return filter.isEmpty() || (item.categoryId && filter.contains(*item.categoryId));
}

}  // namespace

std::vector<KdsVisibleTicket> kdsVisibleTickets(const std::vector<KdsTicket>& tickets, const QSet<QString>& filter) {
  std::vector<KdsVisibleTicket> out;
  out.reserve(tickets.size());
  for (const KdsTicket& ticket : tickets) {
    // Tickets and items are pointed to, not copied: the caller's vector must stay alive and
    // unchanged while the result is in use.
    KdsVisibleTicket visible{&ticket, {}};
    for (const KdsItem& item : ticket.items)
      if (passes(item, filter)) visible.items.push_back(&item);
    // Only a filter drops an empty ticket; without one it stays on the board.
    if (!filter.isEmpty() && visible.items.empty()) continue;
    out.push_back(std::move(visible));
  }
  return out;
}

qint64 kdsColumnOf(qint64 step, qint64 columns) {
  // At least one column is assumed, as std::clamp needs an upper bound that is not below the lower
  // one.
  return std::clamp<qint64>(step, 0, std::max<qint64>(columns, 1) - 1);
}

qreal kdsColumnWidth(qreal available, qint64 columns) {
  const qint64 n = std::max<qint64>(columns, 1);
  return std::max<qreal>(280, (available - 32 - qreal(n - 1) * 12) / qreal(n));
}

KdsAgeTone kdsAgeTone(qint64 minutes) {
  if (minutes >= 20) return KdsAgeTone::danger;
  if (minutes >= 10) return KdsAgeTone::warning;
  return KdsAgeTone::calm;
}

bool kdsRings(const QSet<QString>& knownIds, const std::vector<KdsTicket>& now, const QSet<QString>& filter) {
  for (const KdsTicket& ticket : now) {
    if (knownIds.contains(ticket.row.id)) continue;
    if (std::any_of(ticket.items.begin(), ticket.items.end(), [&](const KdsItem& i) { return passes(i, filter); }))
      return true;
    if (filter.isEmpty()) return true;  // a new ticket without items still rings without a filter
  }
  return false;
}
