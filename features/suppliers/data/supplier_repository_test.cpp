/*
 * Checks the supplier book against a real database file: what a supplier is owed, the ledger
 * behind that figure, and the writes that may change it. Tests create suppliers and stock
 * documents through the fixture, act through the repository, then read back through live queries
 * or plain SQL. The debt is the opening debt plus validated purchases, less payments, plus or
 * minus adjustments, over the whole tenant. Documents are inserted straight into the tables, so a
 * test can give them a status of its choosing. Time comes from a fake clock, which lets ledger
 * dates be compared exactly.
 */
#include "features/suppliers/data/supplier_repository.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <functional>
#include <limits>

#include "core/db/tables/stock_tables.h"
#include "core/json/json.h"
#include "features/pos/domain/pos_models.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// Runs the event loop until the query has its first result, then drops the query with the
// parameter. A query that fails or does not load marks the test failed but still returns an empty
// T, which for a single supplier looks the same as "not found".
template <class T>
T valueOf(std::unique_ptr<LiveQuery<T>> query) {
  EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
  EXPECT_EQ(query->error(), QString());
  return query->value().value_or(T{});
}

// One line of a stock document: thousandths and a unit cost (none: not known).
struct Line {
  // 1500 is one and a half units; with a unit cost of 333 centimes the line is worth 499.5 before
  // rounding.
  qint64 qtyMilli;
  std::optional<qint64> unitCost;
};

// Each test gets a new fixture, hence its own directory, database and document counter; nothing
// carries over from one test to the next.
class SupplierRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run([](Tx& tx) {
      seed(tx);
      addProduct(tx, QStringLiteral("P1"), 1000);
    });
  }
  // Waits for the transaction to finish, so the rows are there when the next statement of the test
  // reads them.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }
  // The query must name its result column "v" and must return a row, since the row is dereferenced
  // without a check; a COUNT gives one even over an empty table.
  qint64 number(const QString& sql, SqlParams params = {}) {
    return awaitTask(db->run<qint64>([=](Db& d) { return d.selectOne(sql, params)->integerOr(QStringLiteral("v")); }));
  }
  // Payments and audit rows counted together: an accepted payment or adjustment moves the sum by
  // 2, a refused one by 0.
  qint64 rowsWritten() {
    return number(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM supplier_payments) + (SELECT COUNT(*) FROM audit_logs) "
                       "AS v"));
  }

  QString supplier(const QString& name, qint64 openingDebt = 0, QString phone = {}, QString tenant = kTenant) {
    return awaitTask(suppliers.create(tenant, SupplierInput{name, std::move(phone), openingDebt})).id;
  }
  // Looks only in kTenant. For a supplier of another tenant the inner optional is empty and
  // value() throws, so those tests call watchSupplier themselves.
  qint64 debtOf(const QString& id) { return valueOf(suppliers.watchSupplier(kTenant, id)).value().debt; }
  std::vector<SupplierEntry> history(const QString& id) { return valueOf(suppliers.watchHistory(kTenant, id)); }
  QStringList listed(const QString& search, const QString& tenant = kTenant) {
    QStringList names;
    for (const SupplierWithDebt& s : valueOf(suppliers.watchSuppliers(tenant, search))) names << s.supplier.name;
    return names;
  }

  // A stock document naming the supplier, validated now unless another status is given.
  QString document(const QString& supplierId, std::vector<Line> lines, QString type = QStringLiteral("entry"),
                   QString status = QStringLiteral("validated")) {
    // The counter keeps ids apart within a test: the first document is "doc-1", numbered
    // "BE-doc-1", and its lines are "doc-1-0", "doc-1-1" and so on. Tests rebuild the expected
    // ledger label from the returned id.
    const QString id = QStringLiteral("doc-%1").arg(++documents);
    const QDateTime now = clock->now();
    run([=](Tx& tx) {
      StockDocumentsCompanion doc =
          StockDocumentsCompanion::insert(id, now, now, kTenant, kStore, type, kDepot, QStringLiteral("u"));
      doc.status = status;
      doc.number = QStringLiteral("BE-%1").arg(id);
      doc.supplierId = std::optional<QString>(supplierId);
      // A cancelled document keeps a validation date, like one that was validated first. The tests
      // of cancelled purchases therefore depend on the status, not on a missing date.
      if (status != QStringLiteral("draft")) doc.validatedAt = std::optional<QDateTime>(now);
      tx.insert<StockDocumentsTable>(doc);
      int no = 0;
      for (const Line& l : lines) {
        StockDocumentLinesCompanion line = StockDocumentLinesCompanion::insert(id + QStringLiteral("-%1").arg(no), id,
                                                                               no, QStringLiteral("P1"), l.qtyMilli);
        line.unitCost = l.unitCost;
        tx.insert<StockDocumentLinesTable>(line);
        ++no;
      }
    });
    return id;
  }
  // Changes the status alone and leaves the validation date and the lines in place, so whatever
  // the debt loses afterwards is due to the status.
  void setStatus(const QString& documentId, const QString& status) {
    run([=](Tx& tx) {
      tx.execute(QStringLiteral("UPDATE stock_documents SET status = ? WHERE id = ?"), {status, documentId});
    });
  }

  // Turns a refused sale write into its code, and a write that went through into none, so one
  // comparison covers both outcomes. Any other exception passes through and fails the test, which
  // is why SupplierNotFoundError is checked with EXPECT_THROW instead.
  template <class F>
  std::optional<SaleErrorCode> refusal(F&& f) {
    try {
      f();
    } catch (const SaleException& e) {
      return e.code();
    }
    return std::nullopt;
  }
  // The audit details of the latest row of that action, as written.
  std::string auditOf(const QString& action) {
    // Ordered by rowid because rows written while the fake clock stands still share the same time.
    // The text is returned unparsed, so callers also check the order of the keys.
    return awaitTask(db->run<QString>([=](Db& d) {
             return d
                 .selectOne(
                     QStringLiteral("SELECT details FROM audit_logs WHERE action = ? ORDER BY rowid DESC LIMIT 1"),
                     {action})
                 ->textOr(QStringLiteral("details"));
           }))
        .toStdString();
  }

  // Members are built in this order and torn down in reverse: the directory exists before the
  // database opens in it and is removed only after the fixture has let go of the database. The
  // repository likewise needs db and clock to be built first.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch());
  SupplierRepository suppliers{db, clock};
  AuthUser user = userIn(kStore);
  PaymentMethod cash = method(QStringLiteral("m-cash"), QStringLiteral("Espèces"), QStringLiteral("cash"));
  int documents = 0;
};

TEST_F(SupplierRepositoryTest, ANewSupplierOwesNothingAndHasNoLedger) {
  const QString id = supplier(QStringLiteral("Atlas"));
  EXPECT_EQ(debtOf(id), 0);
  EXPECT_TRUE(history(id).empty());
}

// Rounding is done per line, not on the total. Two lines of 499.5 and one of 0.4 give 500 + 500 +
// 0 = 1000, where rounding their sum of 999.4 would give 999.
TEST_F(SupplierRepositoryTest, PurchasesCountValidatedEntriesRoundingEachLine) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    QString type;
    QString status;
    qint64 debt;
  } cases[] = {
      {"499.5 rounds up", {{1500, 333}}, "entry", "validated", 500},
      {"0.4 rounds down", {{100, 4}}, "entry", "validated", 0},
      {"no unit cost counts 0", {{5000, std::nullopt}}, "entry", "validated", 0},
      {"each line rounded on its own", {{1500, 333}, {1500, 333}, {100, 4}}, "entry", "validated", 1000},
      {"a draft does not count", {{1000, 700}}, "entry", "draft", 0},
      {"a cancelled entry does not count", {{1000, 700}}, "entry", "cancelled", 0},
      {"an exit does not count", {{1000, 700}}, "exit", "validated", 0},
      {"a delivery does not count", {{1000, 700}}, "delivery", "validated", 0},
      {"a transfer does not count", {{1000, 700}}, "transfer", "validated", 0},
  };
  for (const auto& k : cases) {
    // A supplier for each case, so that the debt read back comes from that case's document alone.
    const QString id = supplier(QString::fromUtf8(k.what), 0);
    const QString doc = document(id, k.lines, k.type, k.status);
    EXPECT_EQ(debtOf(id), k.debt) << k.what;
    const std::vector<SupplierEntry> lines = history(id);
    // A validated entry has its ledger line even when it is worth 0, as in the cases of 0.4 and of
    // the unknown cost. Only an entry with no lines at all, tested below, is left out.
    if (k.type == QStringLiteral("entry") && k.status == QStringLiteral("validated")) {
      ASSERT_EQ(lines.size(), 1u) << k.what;
      EXPECT_EQ(lines[0].debit, k.debt) << k.what;
      EXPECT_EQ(lines[0].ref, doc) << k.what;
      EXPECT_EQ(lines[0].label, QStringLiteral("BE-") + doc) << k.what;
      EXPECT_EQ(lines[0].at, clock->now()) << k.what;
      EXPECT_FALSE(lines[0].adj) << k.what;
    } else {
      EXPECT_TRUE(lines.empty()) << k.what;
    }
  }
  // An entry without lines raises nothing and shows no line.
  const QString empty = supplier(QStringLiteral("Vide"));
  document(empty, {});
  EXPECT_EQ(debtOf(empty), 0);
  EXPECT_TRUE(history(empty).empty());
}

// One rule covers both writes: the amount must not be nothing, and the debt must not end below 0.
// A payment must also be above 0, while an adjustment may go either way.
TEST_F(SupplierRepositoryTest, PaymentsAndAdjustmentsAreHeldToTheDebt) {
  const struct {
    const char* what;
    std::function<void(const QString&)> write;
    // None when the write is accepted.
    std::optional<SaleErrorCode> code;
    qint64 debtAfter;  // from a debt of 10,000
  } cases[] = {
      {"pay the whole debt", [&](const QString& s) { awaitTask(suppliers.pay(user, 10'000, cash, s)); }, {}, 0},
      {"pay one centime more", [&](const QString& s) { awaitTask(suppliers.pay(user, 10'001, cash, s)); },
       SaleErrorCode::insufficientPayment, 10'000},
      {"pay 0", [&](const QString& s) { awaitTask(suppliers.pay(user, 0, cash, s)); },
       SaleErrorCode::insufficientPayment, 10'000},
      {"pay a negative amount", [&](const QString& s) { awaitTask(suppliers.pay(user, -1, cash, s)); },
       SaleErrorCode::insufficientPayment, 10'000},
      {"remove the whole debt",
       [&](const QString& s) { awaitTask(suppliers.adjustDebt(user, std::nullopt, -10'000, QString(), s)); },
       {},
       0},
      {"remove one centime more",
       [&](const QString& s) { awaitTask(suppliers.adjustDebt(user, std::nullopt, -10'001, QString(), s)); },
       SaleErrorCode::insufficientPayment, 10'000},
      {"adjust by 0", [&](const QString& s) { awaitTask(suppliers.adjustDebt(user, std::nullopt, 0, QString(), s)); },
       SaleErrorCode::insufficientPayment, 10'000},
      {"add to the debt",
       [&](const QString& s) { awaitTask(suppliers.adjustDebt(user, std::nullopt, 2'500, QString(), s)); },
       {},
       12'500},
      {"remove near the 64-bit limit",
       [&](const QString& s) {
         // The opposite of this value does not fit in a qint64, and an adjustment is stored as the
         // opposite of its change, so it has to be refused before it is negated.
         awaitTask(suppliers.adjustDebt(user, std::nullopt, std::numeric_limits<qint64>::min(), QString(), s));
       },
       SaleErrorCode::insufficientPayment, 10'000},
  };
  for (const auto& k : cases) {
    const QString id = supplier(QString::fromUtf8(k.what), 10'000);
    // Counted after the supplier is created, so that only the write under test shows in the
    // difference.
    const qint64 before = rowsWritten();
    EXPECT_EQ(refusal([&] { k.write(id); }), k.code) << k.what;
    EXPECT_EQ(debtOf(id), k.debtAfter) << k.what;
    // A refusal writes neither the payment nor its audit row; a write both.
    EXPECT_EQ(rowsWritten() - before, k.code ? 0 : 2) << k.what;
  }
  // A raise is accepted from a debt of 0; from a balance in the shop's favour only when the
  // debt does not stay below 0.
  const QString none = supplier(QStringLiteral("Sans dette"), 0);
  awaitTask(suppliers.adjustDebt(user, std::nullopt, 1, QString(), none));
  EXPECT_EQ(debtOf(none), 1);
  const QString ahead = supplier(QStringLiteral("Avance"), -500);
  // -500 + 300 leaves -200, still below 0, so even a raise is refused; -500 + 500 lands exactly on
  // 0 and passes.
  EXPECT_EQ(refusal([&] { awaitTask(suppliers.adjustDebt(user, std::nullopt, 300, QString(), ahead)); }),
            SaleErrorCode::insufficientPayment);
  awaitTask(suppliers.adjustDebt(user, std::nullopt, 500, QString(), ahead));
  EXPECT_EQ(debtOf(ahead), 0);
}

TEST_F(SupplierRepositoryTest, TheLedgerShowsEveryMoveAndAddsUpToTheDebt) {
  const QDateTime created = clock->now();
  const QString id = supplier(QStringLiteral("Atlas"), 20'000, QStringLiteral("0612"));
  // The purchase and the payment share one time, a minute after the opening debt; each adjustment
  // gets a later minute of its own. That leaves a single tie for the ledger to settle.
  clock->advanceMs(60'000);
  const QString doc = document(id, {{2000, 5000}});  // 10,000
  // A payment in the same second as the purchase comes first.
  PaymentMethod card = method(QStringLiteral("m-card"), QStringLiteral("Carte"), QStringLiteral("card"));
  awaitTask(suppliers.pay(user, 4'000, card, id, QStringLiteral("  BE-7  ")));
  clock->advanceMs(60'000);
  awaitTask(suppliers.adjustDebt(user, std::nullopt, 500, QStringLiteral(" oubli "), id));
  clock->advanceMs(60'000);
  awaitTask(suppliers.adjustDebt(user, std::nullopt, -500, QString(), id));

  const std::vector<SupplierEntry> lines = history(id);
  const QDateTime t1 = created.addSecs(60);
  // Newest first. An adjustment of -500 is a credit of 500, never a negative debit, and its method
  // is "" where a purchase or the opening debt has none. The opening debt is dated by the creation
  // of the supplier.
  const std::vector<SupplierEntry> expected = {
      {created.addSecs(180), 0, 500, std::nullopt, std::nullopt, QString(), true, std::nullopt},
      {created.addSecs(120), 500, 0, std::nullopt, std::nullopt, QString(), true, QStringLiteral("oubli")},
      {t1, 0, 4'000, std::nullopt, std::nullopt, QStringLiteral("Carte"), false, QStringLiteral("BE-7")},
      {t1, 10'000, 0, doc, QStringLiteral("BE-") + doc, std::nullopt, false, std::nullopt},
      {created, 20'000, 0, std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
  };
  EXPECT_EQ(lines, expected);
  // 20,000 + 10,000 - 4,000 + 500 - 500 = 26,000. The sum matches the debt here because the
  // opening debt is above 0 and so has a line of its own.
  qint64 sum = 0;
  for (const SupplierEntry& e : lines) sum += e.debit - e.credit;
  EXPECT_EQ(sum, debtOf(id));
  EXPECT_EQ(debtOf(id), 26'000);

  // Cancelling the purchase takes it out of the debt and the ledger; the payment stays.
  setStatus(doc, QStringLiteral("cancelled"));
  // 26,000 less the purchase of 10,000. Payments are not tied to a document, so cancelling one
  // gives no payment back.
  EXPECT_EQ(debtOf(id), 16'000);
  EXPECT_EQ(history(id).size(), 4u);

  // The stored payment: the method copied, the user's store, the trimmed note.
  const SupplierPayment paid = *awaitTask(db->run<std::optional<SupplierPayment>>(
      [](Db& d) { return d.selectFirst<SupplierPaymentsTable>(QStringLiteral("WHERE kind <> 'adjust'")); }));
  EXPECT_EQ(paid.methodId, "m-card");
  EXPECT_EQ(paid.methodName, "Carte");
  EXPECT_EQ(paid.kind, "card");
  EXPECT_EQ(paid.storeId, kStore);
  EXPECT_EQ(paid.tenantId, kTenant);
  EXPECT_EQ(paid.userId, user.id);
  EXPECT_EQ(paid.note, "BE-7");
  // The time of the payment itself, although the clock has moved on two minutes since.
  EXPECT_EQ(paid.createdAt, t1);
  EXPECT_EQ(paid.updatedAt, t1);
}

// -700 + 1,000 = 300, while the only ledger line says 1,000: with an opening balance below 0, the
// lines add up to more than the debt, by exactly that balance.
TEST_F(SupplierRepositoryTest, AnOpeningDebtOfZeroOrBelowHasNoLedgerLineButCounts) {
  const QString id = supplier(QStringLiteral("Avance"), -700);
  document(id, {{1000, 1000}});
  EXPECT_EQ(debtOf(id), 300);
  ASSERT_EQ(history(id).size(), 1u);
  EXPECT_EQ(history(id)[0].debit, 1000);
}

TEST_F(SupplierRepositoryTest, AuditRowsNameThePaymentInOrder) {
  const QString id = supplier(QStringLiteral("Atlas"), 10'000);
  awaitTask(suppliers.pay(user, 1'250, cash, id));
  const QString paymentId = awaitTask(db->run<QString>([](Db& d) {
    return d.selectOne(QStringLiteral("SELECT id FROM supplier_payments"))->textOr(QStringLiteral("id"));
  }));
  // Compared as whole text, so a renamed, added or reordered key fails here even if the JSON means
  // the same.
  EXPECT_EQ(
      auditOf(QStringLiteral("supplier.payment")),
      R"({"paymentId":")" + paymentId.toStdString() + R"(","supplierId":")" + id.toStdString() + R"(","amount":1250})");

  // The "employee" key is there only when an employee is given. A blank reason is written as "" in
  // the audit row, whereas the payment row stores none.
  const struct {
    std::optional<QString> employee;
    QString note;
    qint64 delta;
    std::string tail;
  } adjustments[] = {
      {std::nullopt, QStringLiteral("   "), -300, R"("delta":-300,"note":""})"},
      {QStringLiteral("Salma"), QStringLiteral(" remise "), 200, R"("delta":200,"note":"remise","employee":"Salma"})"},
  };
  for (const auto& k : adjustments) {
    awaitTask(suppliers.adjustDebt(user, k.employee, k.delta, k.note, id));
    const QString rowId = awaitTask(db->run<QString>([](Db& d) {
      return d.selectOne(QStringLiteral("SELECT id FROM supplier_payments ORDER BY rowid DESC LIMIT 1"))
          ->textOr(QStringLiteral("id"));
    }));
    EXPECT_EQ(auditOf(QStringLiteral("supplier.debtAdjust")),
              R"({"paymentId":")" + rowId.toStdString() + R"(","supplierId":")" + id.toStdString() + R"(",)" + k.tail);
  }
  // The adjustment rows: no method, the kind "adjust", the opposite of the change, a blank
  // reason stored as none.
  const auto rows = awaitTask(db->run<std::vector<SupplierPayment>>([](Db& d) {
    return d.selectAll<SupplierPaymentsTable>(QStringLiteral("WHERE kind = 'adjust' ORDER BY rowid"));
  }));
  ASSERT_EQ(rows.size(), 2u);
  // The amount counts what comes off the debt, as for a payment: a change of -300 is stored as 300
  // and a change of +200 as -200. Reading the debt can then subtract every row alike.
  EXPECT_EQ(rows[0].amount, 300);
  EXPECT_EQ(rows[0].note, std::nullopt);
  EXPECT_EQ(rows[0].methodId, "");
  EXPECT_EQ(rows[0].methodName, "");
  EXPECT_EQ(rows[1].amount, -200);
  EXPECT_EQ(rows[1].note, "remise");
  const Json audit = *parseJson(QString::fromStdString(auditOf(QStringLiteral("supplier.debtAdjust"))));
  EXPECT_EQ(audit["employee"], "Salma");
  // One payment and two adjustments, all under the acting user and tenant.
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS v FROM audit_logs WHERE tenant_id = ? AND user_id = ?"),
                   {kTenant, user.id}),
            3);
}

// To this tenant the foreign supplier has a debt of 0, so paying 100 or removing 100 is refused as
// too much before anything else. A raise of 100 passes that check and only then fails because the
// supplier is not found; an unknown id ends the same way.
TEST_F(SupplierRepositoryTest, AnotherAccountsSupplierIsNotFoundAndOwesNothing) {
  const QString theirs = supplier(QStringLiteral("Leur fournisseur"), 50'000, {}, kOtherTenant);
  EXPECT_EQ(valueOf(suppliers.watchSupplier(kTenant, theirs)), std::nullopt);
  EXPECT_TRUE(valueOf(suppliers.watchHistory(kTenant, theirs)).empty());
  EXPECT_EQ(valueOf(suppliers.watchHistory(kOtherTenant, theirs)).size(), 1u);
  EXPECT_TRUE(listed(QString()).isEmpty());
  EXPECT_EQ(refusal([&] { awaitTask(suppliers.pay(user, 100, cash, theirs)); }), SaleErrorCode::insufficientPayment);
  EXPECT_EQ(refusal([&] { awaitTask(suppliers.adjustDebt(user, std::nullopt, -100, QString(), theirs)); }),
            SaleErrorCode::insufficientPayment);
  EXPECT_THROW(awaitTask(suppliers.adjustDebt(user, std::nullopt, 100, QString(), theirs)), SupplierNotFoundError);
  EXPECT_THROW(awaitTask(suppliers.adjustDebt(user, std::nullopt, 100, QString(), QStringLiteral("nobody"))),
               SupplierNotFoundError);
  // The update reports how many rows it changed; 0 means no such supplier for this tenant, without
  // an exception.
  EXPECT_EQ(awaitTask(suppliers.update(kTenant, theirs, SupplierInput{QStringLiteral("Pris"), QString(), 0})), 0);
  EXPECT_EQ(rowsWritten(), 0);
  EXPECT_EQ(valueOf(suppliers.watchSupplier(kOtherTenant, theirs))->supplier.name, "Leur fournisseur");
  EXPECT_EQ(valueOf(suppliers.watchSupplier(kOtherTenant, theirs))->debt, 50'000);
}

// Each payment records the store of its user, but the debt takes in all stores: 10,000 - 3,000 -
// 2,000 = 5,000.
TEST_F(SupplierRepositoryTest, TheDebtIsTenantWide) {
  const QString id = supplier(QStringLiteral("Atlas"), 10'000);
  awaitTask(suppliers.pay(userIn(kOtherStore), 3'000, cash, id));
  awaitTask(suppliers.pay(user, 2'000, cash, id));
  EXPECT_EQ(debtOf(id), 5'000);
}

TEST_F(SupplierRepositoryTest, CreateAndUpdateCleanTheForm) {
  const QDateTime created = clock->now();
  const QString id = supplier(QStringLiteral("  Atlas Négoce  "), 500, QStringLiteral(" 0612 "));
  Supplier row = valueOf(suppliers.watchSupplier(kTenant, id))->supplier;
  EXPECT_EQ(row.name, "Atlas Négoce");
  EXPECT_EQ(row.phone, "0612");
  EXPECT_EQ(row.openingDebt, 500);
  EXPECT_EQ(row.tenantId, kTenant);
  EXPECT_TRUE(row.isActive);
  EXPECT_EQ(row.note, std::nullopt);
  EXPECT_EQ(row.createdAt, created);

  // Set by SQL because the form has no note field. The update that follows must leave it alone, as
  // it must the creation date.
  run([&](Tx& tx) { tx.execute(QStringLiteral("UPDATE suppliers SET note = 'n' WHERE id = ?"), {id}); });
  // Moves the clock so that the update time can be told apart from the creation time.
  clock->advanceMs(5000);
  EXPECT_EQ(awaitTask(suppliers.update(kTenant, id, SupplierInput{QStringLiteral(" Atlas "), QStringLiteral("  "), 0})),
            1);
  row = valueOf(suppliers.watchSupplier(kTenant, id))->supplier;
  EXPECT_EQ(row.name, "Atlas");
  EXPECT_EQ(row.phone, std::nullopt);
  EXPECT_EQ(row.openingDebt, 0);
  EXPECT_EQ(row.updatedAt, clock->now());
  // Nothing else moves.
  EXPECT_EQ(row.createdAt, created);
  EXPECT_EQ(row.note, "n");
  EXPECT_TRUE(row.isActive);
  EXPECT_EQ(row.tenantId, kTenant);

  // One character over the limit; the last check of this test shows that 120 is still accepted.
  const QString tooLong(121, QLatin1Char('a'));
  for (const QString& name : {QStringLiteral("   "), tooLong}) {
    EXPECT_THROW(awaitTask(suppliers.create(kTenant, SupplierInput{name, QString(), 0})), InvalidDataException);
    EXPECT_THROW(awaitTask(suppliers.update(kTenant, id, SupplierInput{name, QString(), 0})), InvalidDataException);
  }
  // Still the one supplier: the refused creations left no row behind.
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS v FROM suppliers")), 1);
  EXPECT_EQ(valueOf(suppliers.watchSupplier(kTenant, id))->supplier.name, "Atlas");
  EXPECT_EQ(awaitTask(suppliers.create(kTenant, SupplierInput{QString(120, QLatin1Char('b')), QString(), 0})).name,
            QString(120, QLatin1Char('b')));
}

TEST_F(SupplierRepositoryTest, TheListKeepsActiveSuppliersAndSearchesNameAndPhone) {
  // Added out of order, and with a lower-case "bazar" that a plain byte order would put after
  // "Zitoun"; the list must sort without regard to case.
  supplier(QStringLiteral("bazar Sud"), 0, QStringLiteral("0522 11 22"));
  supplier(QStringLiteral("Atlas"), 0, QStringLiteral("0612345678"));
  supplier(QStringLiteral("Céréales_Nord"), 0);
  supplier(QStringLiteral("Zitoun"), 0, QStringLiteral("0661345"));
  const QString asleep = supplier(QStringLiteral("Ancien"), 300);
  run([&](Tx& tx) { tx.execute(QStringLiteral("UPDATE suppliers SET is_active = 0 WHERE id = ?"), {asleep}); });

  // A search matches inside the name or the phone: "345" finds both suppliers by phone. In "t_a"
  // the "_" stands for any one character, so it matches the "tla" of "Atlas". A blank search lists
  // everyone active.
  const struct {
    QString search;
    QStringList names;
  } cases[] = {
      {QString(), {"Atlas", "bazar Sud", "Céréales_Nord", "Zitoun"}},
      {QStringLiteral("   "), {"Atlas", "bazar Sud", "Céréales_Nord", "Zitoun"}},
      {QStringLiteral("345"), {"Atlas", "Zitoun"}},
      {QStringLiteral(" 11 "), {"bazar Sud"}},
      {QStringLiteral("BAZAR"), {"bazar Sud"}},
      // The user's "_" and "%" keep their pattern meaning.
      {QStringLiteral("t_a"), {"Atlas"}},
      {QStringLiteral("s%d"), {"bazar Sud", "Céréales_Nord"}},
      {QStringLiteral("Ancien"), {}},
      {QStringLiteral("nobody"), {}},
  };
  for (const auto& k : cases) EXPECT_EQ(listed(k.search), k.names) << k.search.toStdString();
  // Out of the list, still found by id with its ledger.
  EXPECT_EQ(valueOf(suppliers.watchSupplier(kTenant, asleep))->debt, 300);
  EXPECT_EQ(history(asleep).size(), 1u);
}

// The three queries stay open while each step changes another input of the debt: documents and
// their lines, payments, a document's status, and the supplier row.
TEST_F(SupplierRepositoryTest, ListsFollowEveryTableTheDebtReads) {
  const QString id = supplier(QStringLiteral("Atlas"), 1'000);
  auto list = suppliers.watchSuppliers(kTenant, QString());
  auto one = suppliers.watchSupplier(kTenant, id);
  auto ledger = suppliers.watchHistory(kTenant, id);
  // Waits until the list and the single supplier both show the debt. The loaded() checks come
  // first because value() is dereferenced after them. The ledger's content is awaited separately,
  // since the queries may refresh at different moments.
  auto debtIs = [&](qint64 debt) {
    return processEventsUntil([&] {
      return list->loaded() && one->loaded() && ledger->loaded() && list->value()->size() == 1 &&
             list->value()->front().debt == debt && (*one->value())->debt == debt;
    });
  };
  ASSERT_TRUE(debtIs(1'000));
  const QString doc = document(id, {{1000, 2'000}});
  EXPECT_TRUE(debtIs(3'000));
  awaitTask(suppliers.pay(user, 500, cash, id));
  EXPECT_TRUE(debtIs(2'500));
  EXPECT_TRUE(processEventsUntil([&] { return ledger->value()->size() == 3; }));
  setStatus(doc, QStringLiteral("cancelled"));
  EXPECT_TRUE(debtIs(500));
  // Lowering the opening debt from 1,000 to 0 takes the debt from 500 to -500: an edit is not held
  // to the floor that binds payments. The opening line leaves the ledger too, so only the payment
  // remains.
  EXPECT_EQ(awaitTask(suppliers.update(kTenant, id, SupplierInput{QStringLiteral("Atlas"), QString(), 0})), 1);
  EXPECT_TRUE(debtIs(-500));
  EXPECT_TRUE(processEventsUntil([&] { return ledger->value()->size() == 1; }));
}

// Both payments are started before either is awaited, and each alone would be valid. Checking the
// debt and writing the payment must therefore be one step; otherwise both would see 10,000 and the
// debt would end at -10,000.
TEST_F(SupplierRepositoryTest, TwoPaymentsAtOnceCannotBothTakeTheWholeDebt) {
  const QString id = supplier(QStringLiteral("Atlas"), 10'000);
  auto first = suppliers.pay(user, 10'000, cash, id);
  auto second = suppliers.pay(user, 10'000, cash, id);
  int refused = 0;
  // Pointers, because the elements of a braced list are const and a task could not be moved out of
  // it.
  for (auto* task : {&first, &second}) {
    try {
      awaitTask(std::move(*task));
    } catch (const SaleException& e) {
      EXPECT_EQ(e.code(), SaleErrorCode::insufficientPayment);
      ++refused;
    }
  }
  // Either one may be refused; the test does not depend on which.
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(debtOf(id), 0);
}

}  // namespace

TEST_F(SupplierRepositoryTest, ARemovedSupplierIsNeitherPaidNorAdjustedNorEdited) {
  const QString id = supplier(QStringLiteral("Atlas"), 10'000);
  run([&](Tx& tx) { tx.execute(QStringLiteral("UPDATE suppliers SET is_active = 0 WHERE id = ?"), {id}); });
  // Refused as if nothing were owed, although 10,000 still shows below: the writes look at active
  // suppliers only, the lookup by id at inactive ones too.
  EXPECT_EQ(refusal([&] { awaitTask(suppliers.pay(user, 100, cash, id)); }), SaleErrorCode::insufficientPayment);
  EXPECT_THROW(awaitTask(suppliers.adjustDebt(user, std::nullopt, 100, QString(), id)), SupplierNotFoundError);
  EXPECT_EQ(awaitTask(suppliers.update(kTenant, id, SupplierInput{QStringLiteral("Repris"), QString(), 0})), 0);
  EXPECT_EQ(rowsWritten(), 0);
  // Still shown where it is looked up by id, as it was.
  const SupplierWithDebt shown = *valueOf(suppliers.watchSupplier(kTenant, id));
  EXPECT_EQ(shown.supplier.name, "Atlas");
  EXPECT_EQ(shown.debt, 10'000);
}

// The suppliers report reads kSupplierDebtSql itself, over its own query: every supplier's
// debt there is the one the supplier screens show.
TEST_F(SupplierRepositoryTest, TheReportsExpressionGivesTheRepositorysDebt) {
  const QString atlas = supplier(QStringLiteral("Atlas"), 1'000);
  const QString belle = supplier(QStringLiteral("Belle"));
  const QString other = supplier(QStringLiteral("Autre compte"), 700, {}, kOtherTenant);
  document(atlas, {{1'500, 333}, {100, 4}, {2'000, std::nullopt}});
  document(atlas, {{1'000, 10'000}}, QStringLiteral("entry"), QStringLiteral("draft"));
  document(atlas, {{1'000, 10'000}}, QStringLiteral("exit"));
  // Worth 3,702 until it is cancelled further down, after the payment, so both readings must drop
  // a purchase that once counted.
  const QString cancelled = document(belle, {{3'000, 1'234}});
  document(belle, {{2'500, 999}});
  awaitTask(suppliers.pay(user, 400, cash, atlas));
  awaitTask(suppliers.adjustDebt(user, std::nullopt, -50, QString(), atlas));
  awaitTask(suppliers.pay(userIn(kOtherStore), 1'000, cash, belle));
  setStatus(cancelled, QStringLiteral("cancelled"));

  // The expression is evaluated for each row of suppliers under the alias x, so alias and
  // expression have to change together. There is no tenant filter, hence three rows, the other
  // account's among them.
  const QString sql = QStringLiteral("SELECT x.id AS id, (") + QLatin1String(kSupplierDebtSql) +
                      QStringLiteral(") AS debt FROM suppliers x ORDER BY x.name");
  const auto report = awaitTask(db->run<std::vector<std::pair<QString, qint64>>>([sql](Db& d) {
    std::vector<std::pair<QString, qint64>> out;
    for (const SqlRow& row : d.select(sql, {}))
      out.emplace_back(row.textOr(QStringLiteral("id")), row.integerOr(QStringLiteral("debt")));
    return out;
  }));
  ASSERT_EQ(report.size(), 3u);
  for (const auto& [id, debt] : report) {
    // The repository answers only for the owning tenant; with the wrong one the optional would be
    // empty when dereferenced.
    const QString tenant = id == other ? kOtherTenant : kTenant;
    EXPECT_EQ(valueOf(suppliers.watchSupplier(tenant, id))->debt, debt) << id.toStdString();
  }
  // Worked out by hand: 1000 + 500 + 0 + 0 − 400 − 50; 2497.5 rounds up to 2498, less 1000.
  EXPECT_EQ(debtOf(atlas), 1'050);
  EXPECT_EQ(debtOf(belle), 1'498);
}
