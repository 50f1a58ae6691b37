#pragma once

// The rules the café screens share to draw the room: tables grouped by area, the order shown at
// each table, the takeaway orders and the age of an order.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <vector>

#include "core/db/tables/sales_tables.h"
#include "features/pos/domain/cafe_models.h"

struct TableArea {
  QString name;
  std::vector<DiningTable> tables;
};

// Groups in the order of their first table, tables in their own order inside. A table without
// area, or with the main area's name as its area, goes to the main area's group.
std::vector<TableArea> groupTablesByArea(const std::vector<DiningTable>& tables, const QString& mainArea);

// Table id → the order shown there: with two open orders on one table (made on two devices), the
// newest of the oldest-first list.
std::map<QString, OpenOrder> ordersByTable(const std::vector<OpenOrder>& open);

// The open orders without a table, oldest first.
std::vector<OpenOrder> takeawayOrders(const std::vector<OpenOrder>& open);

// "59 min", then "1 h 5" on the tables page; the home block writes "1 h 05".
QString orderAgeText(qint64 minutes, bool twoDigitMinutes);
// Whole minutes from the order's creation to now (none below 0).
qint64 orderAgeMinutes(const OpenOrder& order, qint64 nowMs);

class AppLocalizations;

// The table picker's rows: {takeaway (the next takeaway label), tables [{id, name}] (the free
// ones, in the tables' order), noTables (the store has none)}.
QVariantMap tableChoicesOf(const std::vector<OpenOrder>& open, const std::vector<DiningTable>& tables,
                           const AppLocalizations& localizations);
// The active tables no open order names, in their order.
std::vector<DiningTable> freeTablesOf(const std::vector<OpenOrder>& open, const std::vector<DiningTable>& tables);
