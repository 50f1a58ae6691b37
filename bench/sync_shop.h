#pragma once

// The shop the sync benchmarks' rows belong to: tenant "t1", store "s1", depot "d1", on a new
// file of the current schema, with an empty outbox.

#include <QtCore/QDateTime>

#include <memory>

#include "core/db/app_database.h"
#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "tests/support/event_loop.h"

inline std::shared_ptr<AppDatabase> syncBenchShop(const QString& path) {
  auto db = AppDatabase::open({path, {}});
  awaitTask(db->transaction<void>([](Tx& tx) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'750'000'000);
    tx.insert<TenantsTable>(TenantsCompanion::insert("t1", t, t, "Épicerie", "grocery", "Fès"));
    tx.insert<StoresTable>(StoresCompanion::insert("s1", t, t, "t1", "Nour", "Fès"));
    tx.insert<DepotsTable>(DepotsCompanion::insert("d1", t, t, "t1", "s1", "Dépôt"));
    tx.execute("DELETE FROM sync_outbox");
  }));
  return db;
}
