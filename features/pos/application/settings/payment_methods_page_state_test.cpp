/*
 * Runs the page state against a real database file in a temporary directory, with a fake clock and
 * a signed-in user. The fixture seeds four methods and attaches the page, and each test then acts
 * as the screen would: edit(), the editor's setters, finishing(). The rows follow the database a
 * little later, so a test that expects a change pumps the event loop with processEventsUntil
 * before it compares them.
 */
#include "features/pos/application/settings/payment_methods_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/time/clock.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Takes one column out of the rows as text, so a whole list can be compared in one line. A flag
// comes out as "true" or "false", and a key that a row lacks as an empty string.
QStringList field(const QVariantList& rows, const char* name) {
  QStringList out;
  for (const QVariant& row : rows) out << row.toMap().value(QString::fromLatin1(name)).toString();
  return out;
}

// A signed-in tenant with the four default methods and a method of a kind this version does
// not know.
class PaymentMethodsPageTest : public ::testing::Test {
 protected:
  // The order matters: the methods are stored and the services overridden before the page
  // attaches, so it finds them all at its first read. The wait at the end means every test starts
  // with the four rows loaded.
  PaymentMethodsPageTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      const QDateTime t = seededAt();
      const struct {
        const char* id;
        const char* name;
        const char* kind;
      } methods[] = {{"m1", "Espèces", "cash"},
                     {"m2", "Carte", "card"},
                     {"m3", "Chèque", "cheque"},
                     {"m4", "Ticket resto", "voucher"}};
      int order = 0;
      for (const auto& m : methods) {
        PaymentMethodsCompanion row = PaymentMethodsCompanion::insert(
            QString::fromUtf8(m.id), t, t, kTenant, QString::fromUtf8(m.name), QString::fromUtf8(m.kind));
        // The order runs from 0 to 3 as the methods are listed above; the tests rely on it when
        // they read index 1 as m2 and index 2 as m3.
        row.sortOrder = order++;
        tx.insert<PaymentMethodsTable>(row);
      }
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>()));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
    page.attach(c);
    EXPECT_TRUE(processEventsUntil([&] { return page.rows().size() == 4; }));
  }

  // Members are destroyed in reverse order: the page goes first, while the container it points to
  // still exists, and the directory last, after the database's owners here.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  PaymentMethodsPageState page;
};

TEST_F(PaymentMethodsPageTest, ListsEveryMethodWithItsKindAndSwitch) {
  EXPECT_EQ(field(page.rows(), "name"), (QStringList{"Espèces", "Carte", "Chèque", "Ticket resto"}));
  // A stored kind that no kind name matches is shown as other.
  EXPECT_EQ(field(page.rows(), "kind"), (QStringList{"cash", "card", "cheque", "other"}));
  EXPECT_EQ(field(page.rows(), "active"), (QStringList{"true", "true", "true", "true"}));
}

TEST_F(PaymentMethodsPageTest, SwitchingAMethodOffKeepsItInTheList) {
  page.setActive(QStringLiteral("m2"), false);
  // The switch returns nothing to await, so the test polls the row of m2 until its flag has
  // turned.
  EXPECT_TRUE(processEventsUntil([&] { return field(page.rows(), "active")[1] == QStringLiteral("false"); }));
  EXPECT_EQ(page.rows().size(), 4);
  // The till no longer offers it.
  EXPECT_TRUE(processEventsUntil([&] { return c.get(paymentMethodsProvider).value().size() == 3; }));
}

TEST_F(PaymentMethodsPageTest, ANewMethodIsTrimmedOfKindOtherLastAndActive) {
  page.edit(QString());
  EXPECT_TRUE(page.editorNew());
  EXPECT_EQ(page.editorName(), QString());
  EXPECT_EQ(page.editorKind(), QStringLiteral("other"));
  page.setEditorName(QStringLiteral("  Wafacash  "));
  EXPECT_TRUE(awaitTask(page.finishing(true)));
  EXPECT_TRUE(processEventsUntil([&] { return page.rows().size() == 5; }));
  // The new row comes after the four seeded ones, whose orders are 0 to 3.
  const QVariantMap last = page.rows().last().toMap();
  EXPECT_EQ(last.value("name").toString(), QStringLiteral("Wafacash"));
  EXPECT_EQ(last.value("kind").toString(), QStringLiteral("other"));
  EXPECT_TRUE(last.value("active").toBool());
}

TEST_F(PaymentMethodsPageTest, ANewMethodTakesTheChosenKindAmongTheFiveOffered) {
  EXPECT_EQ(PaymentMethodsPageState::editorKinds(), (QStringList{"cash", "card", "transfer", "cheque", "other"}));
  page.edit(QString());
  page.setEditorKind(QStringLiteral("credit"));  // not offered
  // The refused kind leaves the editor as edit() prepared it.
  EXPECT_EQ(page.editorKind(), QStringLiteral("other"));
  page.setEditorKind(QStringLiteral("transfer"));
  page.setEditorName(QStringLiteral("Virement"));
  EXPECT_TRUE(awaitTask(page.finishing(true)));
  EXPECT_TRUE(processEventsUntil([&] { return page.rows().size() == 5; }));
  EXPECT_EQ(page.rows().last().toMap().value("kind").toString(), QStringLiteral("transfer"));
}

TEST_F(PaymentMethodsPageTest, RenamingKeepsTheKind) {
  page.edit(QStringLiteral("m3"));
  EXPECT_FALSE(page.editorNew());
  EXPECT_EQ(page.editorName(), QStringLiteral("Chèque"));
  EXPECT_EQ(page.editorKind(), QStringLiteral("cheque"));
  // The kind check after the save shows that this call has no effect on the stored method.
  page.setEditorKind(QStringLiteral("cash"));  // an existing method shows no kind chips
  page.setEditorName(QStringLiteral(" Chèque bancaire "));
  EXPECT_TRUE(awaitTask(page.finishing(true)));
  EXPECT_TRUE(processEventsUntil([&] { return field(page.rows(), "name")[2] == QStringLiteral("Chèque bancaire"); }));
  EXPECT_EQ(field(page.rows(), "kind")[2], QStringLiteral("cheque"));
  EXPECT_EQ(page.rows().size(), 4);
}

TEST_F(PaymentMethodsPageTest, ABlankNameOrACancelledEditorSavesNothing) {
  const struct {
    const char* name;
    bool confirmed;
  } cases[] = {{"", true}, {"   ", true}, {"Wafacash", false}};
  // Each case is tried on a new method and on m1, since the two are saved differently: six
  // closings, and none may report a save.
  for (const auto& k : cases) {
    page.edit(QString());
    page.setEditorName(QString::fromUtf8(k.name));
    EXPECT_FALSE(awaitTask(page.finishing(k.confirmed))) << k.name;
    page.edit(QStringLiteral("m1"));
    page.setEditorName(QString::fromUtf8(k.name));
    EXPECT_FALSE(awaitTask(page.finishing(k.confirmed))) << k.name;
  }
  EXPECT_EQ(field(page.rows(), "name"), (QStringList{"Espèces", "Carte", "Chèque", "Ticket resto"}));
}

}  // namespace
