/*
 * Turns flat lists of tables and open orders into what the café screens draw, with no state of its
 * own: each function works only on its arguments. Input order carries through to the lists
 * returned, so callers must pass tables in display order and orders oldest first.
 */
#include "features/pos/application/cafe/table_plan.h"

#include <QtCore/QSet>

#include <algorithm>

#include "features/pos/application/cafe_providers.h"

// Areas Terrace, none, Terrace give two groups: Terrace with tables 1 and 3, then the main area
// with table 2.
std::vector<TableArea> groupTablesByArea(const std::vector<DiningTable>& tables, const QString& mainArea) {
  std::vector<TableArea> out;
  for (const DiningTable& table : tables) {
    const QString name = table.area && !table.area->isEmpty() ? *table.area : mainArea;
    auto group = std::find_if(out.begin(), out.end(), [&](const TableArea& a) { return a.name == name; });
    if (group == out.end()) {
      out.push_back(TableArea{name, {}});
      // push_back may move the vector's storage, so the iterator is taken anew.
      group = out.end() - 1;
    }
    group->tables.push_back(table);
  }
  return out;
}

std::map<QString, OpenOrder> ordersByTable(const std::vector<OpenOrder>& open) {
  std::map<QString, OpenOrder> out;
  for (const OpenOrder& order : open)
    if (order.row.tableId) out[*order.row.tableId] = order;
  return out;
}

std::vector<OpenOrder> takeawayOrders(const std::vector<OpenOrder>& open) {
  std::vector<OpenOrder> out;
  std::copy_if(open.begin(), open.end(), std::back_inserter(out), [](const OpenOrder& o) { return !o.row.tableId; });
  return out;
}

// 65 minutes give "1 h 5" or "1 h 05". Hours never roll over into days: 1500 gives "25 h 0".
QString orderAgeText(qint64 minutes, bool twoDigitMinutes) {
  if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
  const qint64 rest = minutes % 60;
  return QString::number(minutes / 60) + QStringLiteral(" h ") +
         (twoDigitMinutes ? QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0')) : QString::number(rest));
}

// An order without a valid date, or dated ahead of this device's clock, counts as 0.
qint64 orderAgeMinutes(const OpenOrder& order, qint64 nowMs) {
  if (!order.row.createdAt.isValid()) return 0;
  return std::max<qint64>(0, (nowMs - order.row.createdAt.toMSecsSinceEpoch()) / 60000);
}

// Does not check whether a table is active; callers pass only those that are.
std::vector<DiningTable> freeTablesOf(const std::vector<OpenOrder>& open, const std::vector<DiningTable>& tables) {
  QSet<QString> taken;
  for (const OpenOrder& o : open)
    if (o.row.tableId) taken.insert(*o.row.tableId);
  std::vector<DiningTable> out;
  std::copy_if(tables.begin(), tables.end(), std::back_inserter(out),
               [&](const DiningTable& t) { return !taken.contains(t.id); });
  return out;
}

QVariantMap tableChoicesOf(const std::vector<OpenOrder>& open, const std::vector<DiningTable>& tables,
                           const AppLocalizations& localizations) {
  QVariantList free;
  for (const DiningTable& t : freeTablesOf(open, tables))
    free.push_back(QVariantMap{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
  // noTables looks at the whole list, so a full room gives no free tables but noTables false.
  return {{QStringLiteral("takeaway"), nextTakeawayLabel(open, localizations)},
          {QStringLiteral("tables"), free},
          {QStringLiteral("noTables"), tables.empty()}};
}
