/*
 * Tests the end-of-day report as a drawing and as a print job. The drawing is built from plain
 * data and measured. For printing, the fixture seeds one cash sale, sets the fake clock an hour
 * later and attaches the page. Each print test then sets a network printer, awaits printing(), and
 * looks at the bytes a local listener received or the notices the page gave.
 */
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/end_of_day/end_of_day_page_state.h"
#include "features/pos/application/end_of_day/z_report.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

// Two payment rows, 6000 in cash and 3500 by card; amounts not set here keep their defaults.
ZReportData sample() {
  ZReportData d;
  d.title = QStringLiteral("Fin de journée");
  d.storeName = QStringLiteral("Épicerie");
  d.period = QStringLiteral("Depuis —");
  d.report.ticketCount = 3;
  d.report.payments = {{6000, PaymentKind::cash, QStringLiteral("Espèces")},
                       {3500, PaymentKind::card, QStringLiteral("Carte")}};
  d.showMargin = true;
  return d;
}

TEST(ZReportTest, TheDrawingGrowsWithItsPaymentsAndIsDrawnOnItsSurface) {
  ZReportData d = sample();
  ZReportView view(d, QStringLiteral("fr"), false);
  const qreal withTwo = view.heightForWidth(384);
  d.report.payments.clear();
  // With both payments gone the height at the same width must fall, which shows that setData
  // replaces the earlier rows.
  view.setData(d, QStringLiteral("fr"));
  EXPECT_LT(view.heightForWidth(384), withTwo);
  const QImage picture = renderPrintable(view, 1);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
}

// The open period of a store with one sale, printed on a network receipt printer.
class ZReportPrintTest : public ::testing::Test {
 protected:
  // The sale and its payment agree at 5000. The overrides and the session come before page.attach,
  // so the page starts on this store.
  ZReportPrintTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      SalesWorld::seed(tx);
      const QDateTime at = SalesWorld::seededAt();
      SalesCompanion sale = SalesCompanion::insert(
          QStringLiteral("sale"), at, at, SalesWorld::kTenant, SalesWorld::kStore, SalesWorld::kDepot,
          QStringLiteral("TK-2025-000001"), 5000, 5000, QStringLiteral("u-s1"));
      sale.subtotal = 5000;
      tx.insert<SalesTable>(sale);
      tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(QStringLiteral("p"), QStringLiteral("sale"),
                                                                 QStringLiteral("cash"), QStringLiteral("Espèces"),
                                                                 QStringLiteral("cash"), 5000));
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(
                                  SalesWorld::seededAt().addSecs(3600).toMSecsSinceEpoch())));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{SalesWorld::userIn(SalesWorld::kStore)});
    // setPrinter starts from the current configuration, so that has to be loaded first.
    EXPECT_TRUE(processEventsUntil([&] { return c.get(printerConfigProvider).loaded(); }));
    page.attach(c);
    EXPECT_TRUE(processEventsUntil([&] { return page.ready(); }));
    // Connected only once the page is ready, so notices holds just what is said from then on.
    QObject::connect(&page, &EndOfDayPageState::notice, [this](const QString& t, const QString&) { notices << t; });
  }

  // Changes the kind and the address and keeps the other settings as they were loaded.
  void setPrinter(const QString& address) {
    PrinterConfigController& printer = c.get(printerConfigProvider);
    awaitTask(printer.save(printer.value().copyWith({.kind = PrinterKind::network, .address = address})));
  }

  // dir comes before db, which opens its file there. page comes after c and is thus destroyed
  // before the container it was attached to.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  EndOfDayPageState page;
  QStringList notices;
};

TEST_F(ZReportPrintTest, TheReportReachesTheNetworkPrinter) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  setPrinter(QStringLiteral("127.0.0.1:%1").arg(printer.port()));
  awaitTask(page.printing());
  // The listener reads its job through the event loop, so the job may arrive after printing() has
  // finished.
  EXPECT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  ASSERT_EQ(printer.jobs.size(), 1u);
  // An ESC/POS job: initialise, then a raster picture.
  EXPECT_TRUE(printer.jobs[0].startsWith("\x1b@")) << printer.jobs[0].left(8).toHex().toStdString();
  // The opening commands take a few bytes; more than 1000 means that picture data follows them.
  EXPECT_GT(printer.jobs[0].size(), 1000);
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(ZReportPrintTest, AFailedPrintSaysSo) {
  // Nothing accepts a connection on this port, so the print fails, and the page must give this one
  // notice and no other.
  setPrinter(QStringLiteral("127.0.0.1:%1").arg(unusedPort()));
  awaitTask(page.printing(), 20000);
  EXPECT_EQ(notices, QStringList{"Impression impossible."});
}

}  // namespace
