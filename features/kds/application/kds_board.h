#pragma once

// The kitchen display's rules, apart from any screen: which tickets and items a category
// filter lets through, in which column a ticket stands, how wide the columns are, the colour of
// a ticket's age and when the bell rings.

#include <QtCore/QSet>
#include <QtCore/QString>

#include <vector>

#include "features/kds/domain/kds_models.h"

struct KdsVisibleTicket {
  const KdsTicket* ticket = nullptr;
  std::vector<const KdsItem*> items{};
};

// In the tickets' order. Without a filter every item shows; with one, only the items of its
// categories (an item without a category never passes), and a ticket with none is left out.
std::vector<KdsVisibleTicket> kdsVisibleTickets(const std::vector<KdsTicket>& tickets, const QSet<QString>& filter);

// The stored step held within the n columns.
qint64 kdsColumnOf(qint64 step, qint64 columns);

// (W − 32 − (n − 1) × 12) / n, and never below 280 (the row scrolls then).
qreal kdsColumnWidth(qreal available, qint64 columns);

enum class KdsAgeTone { calm, warning, danger };
// Under 10 minutes calm, under 20 warning, from 20 on danger.
KdsAgeTone kdsAgeTone(qint64 minutes);

// Whether a change of the open tickets rings: some ticket is new and, with a filter, has an item
// of its categories.
bool kdsRings(const QSet<QString>& knownIds, const std::vector<KdsTicket>& now, const QSet<QString>& filter);
