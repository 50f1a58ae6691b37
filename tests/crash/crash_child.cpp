// The child of the sales crash test: sells, refunds and cancels in a loop on the file it is
// given until it is killed. It prints "running" once its first round of work is done.

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <random>
#include <string>

#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/stock_service.h"
#include "tests/crash/crash_shop.h"
#include "tests/support/event_loop.h"

namespace {

// Runs one random shop action at a time and waits for each through awaitTask, so a kill can
// interrupt at most one action. The services and the direct queries share one database handle, and
// one generator drives the choices made in C++.
struct Child {
  Child(std::shared_ptr<AppDatabase> database, std::uint32_t seed) : db(std::move(database)), rng(seed) {}

  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  // Built from db and clock, so it must stay declared after both: members are initialised in
  // declaration order.
  SaleService sales{db, std::make_shared<StockService>(db, clock), clock};
  AuthUser user = SalesWorld::userIn(SalesWorld::kStore);
  std::mt19937 rng;

  // Gives 0 to n - 1, so n must be at least 1. chance(20) is true for draws 0 to 19 out of 100.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(int percent) { return pick(100) < percent; }

  // The condition is pasted into the SQL, so pass only fixed fragments, which may use the alias s.
  // Gives nullopt when no sale matches. SQLite's random() ignores the child's seed, so equal seeds
  // do not repeat a whole run.
  std::optional<QString> someSale(const QString& where) {
    const auto id = awaitTask(db->run<std::optional<QString>>([where](Db& d) -> std::optional<QString> {
      const auto row = d.selectOne(QStringLiteral("SELECT id FROM sales s WHERE ") + where +
                                   QStringLiteral(" ORDER BY random() LIMIT 1"));
      return row ? row->text(QStringLiteral("id")) : std::nullopt;
    }));
    return id;
  }

  void checkout() {
    CheckoutInput input;
    input.depotId = SalesWorld::kDepot;
    input.loyaltyRules = CrashShop::rules();
    const int lines = 1 + pick(4);
    for (int i = 0; i < lines; ++i) {
      const CrashShop::Item& item = CrashShop::items()[std::size_t(pick(int(CrashShop::items().size())))];
      CartLine line;
      // The index keeps keys apart when one product is drawn twice, as in P1-0 and P1-2.
      line.key = QStringLiteral("%1-%2").arg(QLatin1String(item.id)).arg(i);
      line.productId = QString::fromLatin1(item.id);
      line.name = line.productId.value();
      // One to three steps: 1500, 3000 or 4500 for KG, 1000 to 3000 for the others.
      line.qtyMilli = item.qtyStep * (1 + pick(3));
      line.unitPrice = item.price;
      if (chance(20)) {
        line.discountValue = 1000;
        line.discountIsPercent = true;
      }
      input.lines.push_back(line);
    }
    qint64 subtotal = 0;
    for (const CartLine& line : input.lines) subtotal += line.total();
    // Taken only above 100, so the total stays positive: 101 becomes 1.
    if (subtotal > 100 && chance(20)) input.ticketDiscount = 100;
    const qint64 total = subtotal - input.ticketDiscount;
    const auto cash = [](qint64 amount) {
      return PaymentInput{QStringLiteral("m-cash"), QStringLiteral("Espèces"), PaymentKind::cash, amount};
    };
    if (chance(50)) {
      input.customerId = CrashShop::customers()[pick(2)];
      input.customerName = QStringLiteral("Client");
      const qint64 balance = awaitTask(sales.loyaltyBalance(*input.customerId));
      // Under the shop's rules 30 costs 3 points, hence the balance check; total > 30 leaves a
      // positive cash part.
      if (balance >= 3 && total > 30 && chance(30)) {
        input.payments = {PaymentInput{QStringLiteral("loyalty"), QStringLiteral("Fidélité"), PaymentKind::loyalty, 30},
                          cash(total - 30)};
      } else if (chance(40)) {
        // The cash part is the remainder, so an odd total still adds up: 1999 splits into 999 and
        // 1000.
        input.payments = {
            PaymentInput{QStringLiteral("credit"), QStringLiteral("Crédit"), PaymentKind::credit, total / 2},
            cash(total - total / 2)};
      }
    }
    // Covers carts without a customer and those where neither split was drawn. Three in ten hand
    // over 500 more than is due.
    if (input.payments.empty()) input.payments = {cash(total + (chance(30) ? 500 : 0))};
    awaitTask(sales.checkout(user, input));
  }

  void refund() {
    const std::optional<QString> saleId = someSale(QStringLiteral("status = 'completed'"));
    if (!saleId) return;
    const QMap<QString, qint64> refunded = awaitTask(sales.refundedQty(*saleId));
    const auto lines = awaitTask(db->run<std::vector<SaleLine>>(
        [id = *saleId](Db& d) { return d.selectAll<SaleLinesTable>(QStringLiteral("WHERE sale_id = ?"), {id}); }));
    std::vector<std::pair<QString, qint64>> quantities;
    for (const SaleLine& line : lines) {
      // A line never refunded counts as 0. A KG line of 1500 gives back 1000 the first time and
      // 500 the next, then is skipped.
      const qint64 left = line.qtyMilli - refunded.value(line.id);
      if (left > 0 && chance(60)) quantities.emplace_back(line.id, std::min<qint64>(left, 1000));
    }
    if (quantities.empty()) return;
    PaymentMethod method;
    method.id = QStringLiteral("m-cash");
    method.name = QStringLiteral("Espèces");
    method.kind = QStringLiteral("cash");
    awaitTask(sales.refund(user, method, quantities, QStringLiteral("retour"), *saleId));
  }

  void cancel() {
    // Leaves out sales with any refund, even a partial one.
    const std::optional<QString> saleId = someSale(
        QStringLiteral("status = 'completed' AND NOT EXISTS (SELECT 1 FROM sale_refunds r WHERE r.sale_id = s.id)"));
    if (saleId) awaitTask(sales.cancel(user, *saleId));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  Child child(AppDatabase::open({QString::fromLocal8Bit(argv[1]), {}}), std::uint32_t(std::stoul(argv[2])));
  bool told = false;
  for (;;) {
    const int action = child.pick(100);
    // Any other exception ends the process, which the test reports as a child that stopped by
    // itself.
    try {
      if (action < 70)
        child.checkout();
      else if (action < 85)
        child.refund();
      else
        child.cancel();
    } catch (const SaleException&) {
      // A refusal is an answer like any other; the loop goes on.
    }
    // Printed even if the first action was refused or found nothing to do. The flush matters:
    // output to a pipe is buffered, and the test waits for this line before it times the kill.
    if (!told) {
      std::fputs("running\n", stdout);
      std::fflush(stdout);
      told = true;
    }
  }
}
