/*
 * Drives the document detail page's state against a real database file, a fake clock and a
 * signed-in user, without any screen. The fixture seeds one shop and one product; a test that
 * needs a document writes it through the stock service before opening the page on it. Actions are
 * awaited directly, while changes read back from the followed document are waited for by running
 * the event loop.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/stock/application/stock_document/document_detail_state.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Some eight days before the time the fake clock is built with, so the seeded rows lie in its
// past.
const QDateTime kSeeded = QDateTime::fromMSecsSinceEpoch(1'772'000'000'000);

AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

class DocumentDetailStateTest : public ::testing::Test {
 protected:
  DocumentDetailStateTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Magasin");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
    }));
    // The tenant and store rows are in place before the session opens, under the ids shopUser()
    // carries.
    auth->setSession(AuthSession{shopUser()});
    ProductInput in;
    in.nameFr = QStringLiteral("Huile");
    in.trackStock = true;
    productId = awaitTask(c.read(catalogRepositoryProvider)->saveProduct(shopUser(), in, QStringLiteral("d1"), 0));
  }

  QString exitDraft() {
    StockDocInput in;
    in.type = StockDocType::exit;
    in.depotId = QStringLiteral("d1");
    in.reason = StockReason::loss;
    // Quantities are in thousandths, so 2000 is two units; nothing has been booked into the depot,
    // which makes this exit too large to validate.
    in.lines.push_back({productId, 2000});
    return awaitTask(c.read(stockServiceProvider)->saveDraft(shopUser(), in));
  }

  std::unique_ptr<DocumentDetailPageState> page(const QString& id) {
    auto p = std::make_unique<DocumentDetailPageState>(c, id);
    p->setLanguage(QStringLiteral("en"));
    // The followed document answers through the event loop, so the page is handed over once it has
    // left loading. EXPECT is used because an ASSERT needs a function returning void.
    EXPECT_TRUE(processEventsUntil([&] { return p->status() != "loading"; }));
    return p;
  }

  QTemporaryDir dir;
  // Members are destroyed from the last up, so the container goes before the database and the
  // directory holding the file goes last.
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  QString productId;
};

}  // namespace

TEST_F(DocumentDetailStateTest, ADraftOffersItsActionsAndTellsAShortValidation) {
  auto p = page(exitDraft());
  ASSERT_EQ(p->status(), "ready");
  EXPECT_EQ(p->number(), "Draft");
  EXPECT_EQ(p->actions(), QStringList({"validate", "edit", "delete"}));
  EXPECT_TRUE(p->valueText().isEmpty());
  QStringList problems;
  QObject::connect(p.get(), &DocumentDetailPageState::problem, [&](const QString& m) { problems << m; });
  awaitTask(p->runValidate());
  // Asserted, since the next line reads the first element.
  ASSERT_EQ(problems.size(), 1);
  EXPECT_TRUE(problems[0].startsWith("Not enough stock for Huile")) << problems[0].toStdString();
  EXPECT_FALSE(p->busy());
  EXPECT_EQ(p->docStatus(), "draft");
}

TEST_F(DocumentDetailStateTest, ADeletedDraftTurnsIntoNoResults) {
  auto p = page(exitDraft());
  int deleted = 0;
  QObject::connect(p.get(), &DocumentDetailPageState::deleted, [&] { ++deleted; });
  awaitTask(p->runDelete());
  EXPECT_EQ(deleted, 1);
  // The signal has been counted once the task ends; the status follows only when the watched
  // document reports the deletion, hence the wait.
  EXPECT_TRUE(processEventsUntil([&] { return p->status() == "missing"; }));
  EXPECT_TRUE(p->actions().isEmpty());
}

TEST_F(DocumentDetailStateTest, AnUnknownIdIsMissing) { EXPECT_EQ(page(QStringLiteral("nope"))->status(), "missing"); }

TEST_F(DocumentDetailStateTest, AValidatedDocumentOffersCancelAndPrints) {
  StockDocInput in;
  in.type = StockDocType::entry;
  in.depotId = QStringLiteral("d1");
  in.reason = StockReason::opening;
  in.partyName = QStringLiteral("Fournisseur");
  in.lines.push_back({productId, 3000, 250});
  StockService& stock = *c.read(stockServiceProvider);
  const QString id = awaitTask(stock.saveDraft(shopUser(), in));
  // Validated before the page opens, which gives the number the file name is compared with.
  const QString number = awaitTask(stock.validate(shopUser(), id));
  auto p = page(id);
  EXPECT_TRUE(processEventsUntil([&] { return p->docStatus() == "validated"; }));
  EXPECT_EQ(p->actions(), QStringList({"cancel"}));
  EXPECT_EQ(p->fileName(), number + ".pdf");
  EXPECT_FALSE(p->valueText().isEmpty());
  awaitTask(p->runCancel(QStringLiteral("erreur")));
  EXPECT_TRUE(processEventsUntil([&] { return p->cancelled(); }));
  EXPECT_TRUE(p->actions().isEmpty());
}
