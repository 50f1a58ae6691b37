/*
 * Drives both providers with a database in a temporary directory and a fake clock, as one sequence
 * in which each step builds on the state left by the one before: signed out, signed in without a
 * register, register r1, a closing of r1, no register again, another store, signed out. Values
 * arrive through the event loop, so most checks wait for them with processEventsUntil.
 */
#include "features/pos/application/day_report_providers.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/sale_service.h"
#include "features/registers/application/register_state.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// The end-of-day page's values follow the account and the active register.
TEST(DayReportProvidersTest, TheScopeIsTheSignedInStoreAndTheActiveRegister) {
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  const QDateTime at(QDate(2025, 6, 15), QTime(9, 0));
  awaitTask(db->transaction<void>([at](Tx& tx) {
    seed(tx);
    tx.insert<RegistersTable>(
        RegistersCompanion::insert(QStringLiteral("r1"), at, at, kTenant, kStore, QStringLiteral("Caisse 1"), kDepot));
    tx.writeSetting(QStringLiteral("pos.multiRegister"), QStringLiteral("1"));
    // The totals tell the scopes apart: r1 alone gives 1000, and no register gives both sales,
    // 1000 + 2500 = 3500.
    const struct {
      const char* id;
      const char* reg;
      qint64 total;
    } sales[] = {{"a", "r1", 1000}, {"b", nullptr, 2500}};
    for (const auto& s : sales) {
      SalesCompanion row = SalesCompanion::insert(QString::fromLatin1(s.id), at, at, kTenant, kStore, kDepot,
                                                  QString::fromLatin1(s.id), s.total, s.total, QStringLiteral("u"));
      if (s.reg) row.registerId = std::optional<QString>(QString::fromLatin1(s.reg));
      tx.insert<SalesTable>(row);
    }
  }));
  ServiceContainer c;
  auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(18, 0)).toMSecsSinceEpoch());
  // The overrides come before any provider is read, so that those built below use this database,
  // clock and account.
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  auto auth = std::make_shared<AuthController>(0);
  c.override(authControllerProvider, auth);

  SignedInValue<OpenPeriod>& period = c.get(openPeriodProvider);
  SignedInValue<std::vector<DayClosure>>& closures = c.get(closuresProvider);
  // Nobody signed in: no period, no closing, and nothing loading.
  EXPECT_FALSE(period.loading());
  EXPECT_EQ(period.value(), OpenPeriod{});
  EXPECT_TRUE(closures.value().empty());

  auth->setSession(AuthSession{userIn(kStore)});
  EXPECT_TRUE(processEventsUntil([&] { return !period.loading() && period.value().report.ticketCount == 2; }));
  // With no closing made yet, the period is expected to start at this fixed date and not at the
  // first sale.
  EXPECT_EQ(period.value().since, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

  // The setting is waited for first, because a register counts for the scope only in
  // multi-register mode.
  EXPECT_TRUE(processEventsUntil([&] { return c.get(multiRegisterProvider).value(); }));
  c.get(currentRegisterIdProvider).set(QStringLiteral("r1"));
  EXPECT_TRUE(processEventsUntil([&] { return period.value().report.total == 1000; }));
  const DayClosure z =
      awaitTask(c.get(saleServiceProvider).closeDay(userIn(kStore), std::nullopt, QStringLiteral("r1")));
  EXPECT_TRUE(processEventsUntil([&] { return closures.value().size() == 1; }));
  EXPECT_EQ(closures.value().front().id, z.id);
  // The next period begins at the closing's own time, so the two leave no gap.
  EXPECT_TRUE(processEventsUntil([&] { return period.value().since == z.closedAt; }));

  // Without the register, the store's own chain: no closing yet.
  c.get(currentRegisterIdProvider).set(std::nullopt);
  EXPECT_TRUE(processEventsUntil([&] { return closures.value().empty() && !closures.loading(); }));
  EXPECT_TRUE(processEventsUntil([&] { return period.value().report.total == 3500; }));

  // The sales inserted above belong to kStore, so none of them may show up for this account.
  auth->setSession(AuthSession{userIn(kForeignStore, kOtherTenant)});
  EXPECT_TRUE(processEventsUntil([&] { return !period.loading(); }));
  EXPECT_EQ(period.value().report, DayReport{});
  auth->setSession(AuthSession{});
  // Checked without turning the event loop: signing out has to empty the value at once.
  EXPECT_EQ(period.value(), OpenPeriod{});
}

}  // namespace
