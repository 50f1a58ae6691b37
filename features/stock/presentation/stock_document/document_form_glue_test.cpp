/*
 * Drives the real form state against a database in a temporary directory, from scanning a product
 * to confirming its purchase. The supplier linked to the document is never stored, so the payment
 * is refused, and the test expects that refusal to arrive as the problem told on leaving. The
 * container's overrides and the seeded rows come first because the page works from them.
 */
#include "features/stock/presentation/stock_document/document_form_glue.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/container/service_scope.h"
#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/pos/application/sale_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromMSecsSinceEpoch(1'772'000'000'000);

AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

}  // namespace

// The page's own state offers the till's methods and hands the payment to the supplier
// repository; a payment it refuses is told after the document is validated.
TEST(DocumentFormGlue, ThePurchaseSheetUsesTheTillsMethodsAndTheSupplierRepository) {
  // Declared before the database, so it is destroyed after this function's own handle on the file.
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  auto clock = std::make_shared<FakeClock>(1'772'708'400'000);
  auto auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
  c.override(authControllerProvider, auth);
  // Written from the outside in: the store names tenant t1, and the depot names both t1 and s1.
  // The signed-in user carries the same ids.
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
    tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
    DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Magasin");
    main.isDefault = true;
    tx.insert<DepotsTable>(main);
  }));
  auth->setSession(AuthSession{shopUser()});
  ProductInput in;
  in.nameFr = QStringLiteral("Huile");
  in.barcode = QStringLiteral("6111");
  in.purchasePrice = 2500;
  in.trackStock = true;
  awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in));
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  awaitTask(ensurePaymentMethods(c, *en));

  ServiceScope scope(c);
  BoundDocumentFormPageState page;
  page.setLanguage(QStringLiteral("en"));
  page.setTypeArgument(QStringLiteral("entry"));
  page.setServices(&scope);
  page.start();
  // Loading finishes through the event loop, so the test waits for the depots before entering a
  // code.
  ASSERT_TRUE(processEventsUntil([&] { return page.loaded() && !page.depots().isEmpty(); }));
  // Connected before the submit, so that the leave signal cannot be missed.
  QStringList problems;
  QObject::connect(&page, &DocumentFormPageState::leave,
                   [&](const QString&, const QString& problem) { problems << problem; });
  awaitTask(page.runCode(QStringLiteral("6111")));
  // No row with the id f1 was seeded, which is what makes the payment fail later.
  page.linkSupplier(QVariantMap{{"id", "f1"}, {"name", "Atlas"}});
  page.submit(true);
  ASSERT_NE(page.purchase(), nullptr);
  // The sheet exists right after the submit, but its methods may come later; waiting for one keeps
  // the index 0 below valid.
  ASSERT_TRUE(processEventsUntil([&] { return page.purchase()->methods().size() >= 1; }));
  EXPECT_TRUE(page.purchase()->methods()[0].toMap().value("selected").toBool());
  page.purchase()->setPaidText("10");
  page.confirmPurchase();
  ASSERT_TRUE(processEventsUntil([&] { return !problems.isEmpty(); }));
  // No such supplier owes anything: the repository refuses, the document stays validated.
  EXPECT_EQ(problems, QStringList({en->purchasePaymentNotRecorded()}));
}
