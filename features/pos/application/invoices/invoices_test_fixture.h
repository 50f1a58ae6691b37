/*
 * Gives each test its own database file, seeds it, and overrides the container's providers with
 * the very objects the fixture holds, so a test can move the clock or read the print jobs and the
 * code under test sees the same instances. The members are built first, in declaration order; only
 * then does the constructor's body wire and seed them, and sign the owner in last. The helpers
 * either go through the invoice service or write straight to the tables, and each waits in
 * awaitTask until its work is done.
 */
#pragma once

// A shop with a signed-in owner, for the tests of the invoice screens: the database, the clock,
// the print dialog that confirms at once, and the crash log in a folder of the test's own.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/invoices/invoice_texts.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/invoice_service.h"
#include "shared/printing/system_printers.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace invoices_test {

using namespace SalesWorld;

// The print dialog, confirmed at once.
class RecordingPrinting final : public SystemPrinting {
 public:
  // File name and PDF bytes in call order. Only the dialog path adds to it: printTo finishes
  // without leaving a trace here.
  std::vector<std::pair<QString, QByteArray>> jobs;
  std::vector<SystemPrinter> listPrinters() override { return {}; }
  QCoro::Task<bool> printWithDialog(QString jobName, QByteArray pdf) override {
    jobs.emplace_back(jobName, pdf);
    co_return true;
  }
  QCoro::Task<void> printTo(SystemPrinter, QString, QByteArray) override { co_return; }
};

class InvoicesStateTest : public ::testing::Test {
 protected:
  InvoicesStateTest() {
    startCrashLog(logDir.path());
    c.override(appDatabaseProvider, db);
    // The cast hands over the base type while the fixture keeps the FakeClock pointer to the same
    // object.
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    c.override(systemPrintingProvider, std::static_pointer_cast<SystemPrinting>(printing));
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addCustomer(tx, QStringLiteral("c1"), QStringLiteral("Samira"));
    }));
    auth->setSession(AuthSession{user});
  }
  // Runs before the members are destroyed, so the log is stopped while logDir still exists.
  ~InvoicesStateTest() override { stopCrashLog(); }

  // Quantities are in thousandths and the rate in hundredths of a percent: a qty of 2000 is two
  // units, and the default rate of 2000 is 20 %. The name follows the key, so key "a" gives
  // "Article a".
  CartLine line(const QString& key, std::optional<QString> productId, qint64 qty, qint64 unit, qint64 rate = 2000) {
    CartLine l;
    l.key = key;
    l.productId = std::move(productId);
    l.name = QStringLiteral("Article ") + key;
    l.qtyMilli = qty;
    l.unitPrice = unit;
    l.taxRateBp = rate;
    return l;
  }
  // The customer's name is passed even without a customerId, so a quote can bear a name and yet
  // have no customer linked.
  Invoice quote(std::vector<CartLine> lines, qint64 discount = 0, std::optional<QString> customerId = std::nullopt) {
    return awaitTask(c.get(invoiceServiceProvider)
                         .saveQuote(user, std::move(lines), std::move(customerId), QStringLiteral("Samira"),
                                    std::nullopt, discount, std::nullopt));
  }
  // Inserts the rows directly, without any service: one sale with one line of two units at 1200,
  // hence 2400. The line's id derives from the sale's, "s1" giving "s1-1", so each call in a test
  // needs an id of its own.
  QString sale(const QString& id, const QString& status = QStringLiteral("completed")) {
    // Read once, so both timestamps of the row are equal.
    const QDateTime at = clock->now();
    const AuthUser as = user;
    awaitTask(db->transaction<void>([=](Tx& tx) {
      SalesCompanion row = SalesCompanion::insert(id, at, at, as.tenantId, as.storeId, kDepot, QStringLiteral("TK-1"),
                                                  2400, 2400, as.id);
      row.subtotal = 2400;
      row.status = status;
      tx.insert<SalesTable>(row);
      SaleLinesCompanion first =
          SaleLinesCompanion::insert(id + QStringLiteral("-1"), id, 1, QStringLiteral("Thé vert"), 2000, 1200, 2400);
      first.taxRateBp = 2000;
      tx.insert<SaleLinesTable>(first);
    }));
    return id;
  }
  // Every later write of the kind on the table fails.
  void refuse(const char* when) {
    // ABORT fails the statement and undoes what it did. The trigger has a fixed name, so one
    // database takes only one such call.
    const QString sql =
        QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON invoices BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(QLatin1String(when));
    awaitTask(db->run<void>([sql](Db& d) { d.execute(sql); }));
  }
  QString crashLog() const {
    // A log that cannot be opened reads as empty text, just like one with nothing in it.
    QFile file(crashLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  int invoiceRows() {
    return int(awaitTask(db->run<qint64>([](Db& d) {
      // COUNT(*) answers one row even for an empty table, so there is a row to dereference.
      return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM invoices"), {})->integerOr(QStringLiteral("n"));
    })));
  }

  // Declared before db, whose initialiser asks it for a path; destruction runs in reverse, so the
  // folder goes after the fixture's hold on the database.
  QTemporaryDir dir;
  QTemporaryDir logDir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(QDateTime(QDate(2025, 3, 5), QTime(9, 4)).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<RecordingPrinting> printing = std::make_shared<RecordingPrinting>();
  AuthUser user = userIn(kStore);
  ServiceContainer c;
};

}  // namespace invoices_test
