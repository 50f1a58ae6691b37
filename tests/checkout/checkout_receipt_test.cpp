// The main road end to end on the real services and a database file: products scanned into the
// till's cart, the ticket paid half in cash and half by card, the sale's rows in the database,
// and its receipt arriving once, in ESC/POS, at the network receipt printer. And the cart that
// outlives a change of account on the device, refused to the account that did not fill it.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <memory>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/cart_sound.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/application/ticket/background_print.h"
#include "features/pos/application/till/pos_page_state.h"
#include "features/pos/application/till/till_prompts.h"
#include "features/pos/data/sale_service.h"
#include "features/registers/application/pos_products.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_cart_sound_player.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// The scanned products ask nothing.
class NoPrompts final : public TillPrompts {
 public:
  QCoro::Task<std::optional<Product>> pickVariant(Product, std::vector<ProductWithStock>) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<std::vector<OptionItem>>> pickOptions(Product, std::vector<OptionGroup>) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<SaleLineAnswer>> askSaleLine(Product, bool, bool, qint64) override {
    co_return std::nullopt;
  }
};

TEST(CheckoutReceiptTest, AScannedCartPaidHalfCashHalfCardIsStoredAndPrintedOnce) {
  QStringList sounds;
  CartSound::usePlayer(std::make_unique<FakeCartSoundPlayer>(sounds));
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  auto auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(
                                QDateTime(QDate(2026, 3, 5), QTime(10, 30)).toMSecsSinceEpoch())));
  c.override(authControllerProvider, auth);
  std::vector<int> waits;
  c.override(ticketPrintDelayProvider, std::make_shared<Sleeper>([&waits](int ms) -> QCoro::Task<void> {
               waits.push_back(ms);
               co_return;
             }));
  awaitTask(db->transaction<void>([](Tx& tx) {
    seed(tx);
    addProduct(tx, "cola", 700, [](ProductsCompanion& p) {
      p.nameFr = QStringLiteral("Coca-Cola 33 cl");
      p.barcode = QStringLiteral("6111000000017");
    });
    setLevel(tx, "cola", kDepot, 48000, 16800);
    addProduct(tx, "tea", 2450, [](ProductsCompanion& p) {
      p.nameFr = QStringLiteral("Thé vert");
      p.barcode = QStringLiteral("6111000000024");
    });
    setLevel(tx, "tea", kDepot, 12000, 14700);
  }));
  const AuthUser user = userIn(kStore);
  auth->setSession(AuthSession{user});

  // The receipt printer is a network printer on this machine.
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  PrinterConfigController& receipt = c.get(printerConfigProvider);
  ASSERT_TRUE(processEventsUntil([&] { return receipt.loaded(); }));
  awaitTask(receipt.save(receipt.value().copyWith({.kind = PrinterKind::network,
                                                   .address = QStringLiteral("127.0.0.1:%1").arg(printer.port()),
                                                   .autoPrint = true})));

  // Scanned at the till: two colas and a tea.
  PosPageState till(c, std::make_shared<NoPrompts>());
  ASSERT_TRUE(processEventsUntil([&] { return posProductsNow(c).has_value() && till.hasCatalog(); }));
  for (const char* code : {"6111000000017", "6111000000024", "6111000000017"})
    awaitTask(till.onCode(QString::fromLatin1(code)));
  const std::vector<CartLine> lines = c.get(cartProvider).value();
  ASSERT_EQ(lines.size(), 2u);

  // Paid half in cash, half by card.
  CheckoutInput input;
  input.depotId = kDepot;
  input.lines = lines;
  const qint64 total = 2 * 700 + 2450;
  input.payments = {
      PaymentInput{QStringLiteral("cash"), QStringLiteral("Espèces"), PaymentKind::cash, total / 2},
      PaymentInput{QStringLiteral("card"), QStringLiteral("Carte"), PaymentKind::card, total - total / 2}};
  const QString saleId = awaitTask(c.get(saleServiceProvider).checkout(user, input));

  struct Stored {
    QString status;
    qint64 total = 0;
    qint64 lines = 0;
    qint64 qty = 0;
    qint64 payments = 0;
    qint64 paid = 0;
    qint64 moved = 0;
  };
  const Stored stored = awaitTask(db->run<Stored>([saleId](Db& d) {
    Stored s;
    const auto sale = d.selectOne(QStringLiteral("SELECT status, total FROM sales WHERE id = ?"), {saleId});
    s.status = sale->textOr(QStringLiteral("status"));
    s.total = sale->integerOr(QStringLiteral("total"));
    const auto l = d.selectOne(
        QStringLiteral("SELECT COUNT(*) AS n, SUM(qty_milli) AS q FROM sale_lines WHERE sale_id = ?"), {saleId});
    s.lines = l->integerOr(QStringLiteral("n"));
    s.qty = l->integerOr(QStringLiteral("q"));
    const auto p = d.selectOne(
        QStringLiteral("SELECT COUNT(*) AS n, SUM(amount) AS a FROM sale_payments WHERE sale_id = ?"), {saleId});
    s.payments = p->integerOr(QStringLiteral("n"));
    s.paid = p->integerOr(QStringLiteral("a"));
    s.moved =
        d.selectOne(QStringLiteral("SELECT -SUM(qty_milli) AS q FROM stock_movements WHERE document_id = ?"), {saleId})
            ->integerOr(QStringLiteral("q"));
    return s;
  }));
  EXPECT_EQ(stored.status, QStringLiteral("completed"));
  EXPECT_EQ(stored.total, total);
  EXPECT_EQ(stored.lines, 2);
  EXPECT_EQ(stored.qty, 3000);
  EXPECT_EQ(stored.payments, 2);
  EXPECT_EQ(stored.paid, total);
  EXPECT_EQ(stored.moved, 3000);

  // The sale prints by itself, once.
  printSaleInBackground(c, saleId);
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }, 10'000));
  processEventsUntil([] { return false; }, 400);
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.connections, 1);
  EXPECT_EQ(waits, std::vector<int>{900});
  const QByteArray job = printer.jobs.front();
  EXPECT_TRUE(job.startsWith("\x1B@"));                // initialise
  EXPECT_TRUE(job.contains(QByteArray("\x1Dv0", 3)));  // a raster picture
  EXPECT_TRUE(c.get(backgroundPrintsProvider).entries().empty());
  CartSound::usePlayer(nullptr);
}

// The cart (like a parked ticket) stays on the device when another account signs in: checked
// out there, it would put the first shop's product into the second's sale and a debt on the
// first shop's customer. It is refused whole.
TEST(CheckoutReceiptTest, ACartFilledForAnotherAccountIsRefused) {
  QStringList sounds;
  CartSound::usePlayer(std::make_unique<FakeCartSoundPlayer>(sounds));
  QTemporaryDir dir;
  auto db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  auto auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  c.override(appDatabaseProvider, db);
  c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(
                                QDateTime(QDate(2026, 3, 5), QTime(10, 30)).toMSecsSinceEpoch())));
  c.override(authControllerProvider, auth);
  awaitTask(db->transaction<void>([](Tx& tx) {
    seed(tx);
    addProduct(tx, "cola", 700, [](ProductsCompanion& p) { p.barcode = QStringLiteral("6111000000017"); });
    setLevel(tx, "cola", kDepot, 48000, 16800);
    addCustomer(tx, "c1", "Samira");
  }));
  auth->setSession(AuthSession{userIn(kStore)});
  PosPageState till(c, std::make_shared<NoPrompts>());
  ASSERT_TRUE(processEventsUntil([&] { return posProductsNow(c).has_value() && till.hasCatalog(); }));
  awaitTask(till.onCode(QStringLiteral("6111000000017")));
  CartExtrasController& extras = c.get(cartExtrasProvider);
  extras.set(extras.value().copyWith({.customerId = QStringLiteral("c1"), .customerName = QStringLiteral("Samira")}));

  // The other account of the device signs in; the cart is still there.
  const AuthUser other = userIn(kForeignStore, kOtherTenant);
  auth->setSession(AuthSession{other});
  ASSERT_EQ(c.get(cartProvider).value().size(), 1u);
  CheckoutInput input;
  input.customerId = extras.value().customerId;
  input.customerName = extras.value().customerName;
  input.depotId = kForeignDepot;  // the other store's own
  input.lines = c.get(cartProvider).value();
  input.payments = {PaymentInput{QStringLiteral("credit"), QStringLiteral("Crédit (dette)"), PaymentKind::credit, 700}};
  const auto refusal = [&]() -> std::optional<SaleErrorCode> {
    try {
      awaitTask(c.get(saleServiceProvider).checkout(other, input));
    } catch (const SaleException& e) {
      return e.code();
    }
    return std::nullopt;
  };
  EXPECT_EQ(refusal(), SaleErrorCode::notInAccount);
  // Without the customer, the product is still the first shop's.
  input.customerId.reset();
  input.customerName.reset();
  input.payments = {PaymentInput{QStringLiteral("cash"), QStringLiteral("Espèces"), PaymentKind::cash, 700}};
  EXPECT_EQ(refusal(), SaleErrorCode::notInAccount);
  const qint64 written = awaitTask(db->run<qint64>([](Db& d) {
    return d
        .selectOne(QStringLiteral("SELECT (SELECT COUNT(*) FROM sales) + (SELECT COUNT(*) FROM sale_payments) + "
                                  "(SELECT COUNT(*) FROM stock_movements) + (SELECT COUNT(*) FROM loyalty_moves) AS n"))
        ->integerOr(QStringLiteral("n"));
  }));
  EXPECT_EQ(written, 0);
  CartSound::usePlayer(nullptr);
}

}  // namespace
