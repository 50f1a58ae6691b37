/*
 * Fills the demo shop's database with sales, invoices and quotes, and returns the ids that scenes
 * need. The catalogue is seeded first, because sale and quote lines carry its product ids; sales
 * are then written straight into the tables, while invoices and quotes go through the invoice
 * service. Each step is awaited before the next, as later calls take ids that earlier ones return.
 */
#include "tests/screens/demo_invoices.h"

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/invoice_service.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/screen_scene.h"

namespace {

// qty is in thousandths (1250 is 1.25) and rate is in basis points (700 is 7%).
struct SaleLineSeed {
  QString productId;
  QString name;
  qint64 qty;
  qint64 unit;
  qint64 rate;
};

// A completed sale of these lines, with a ticket discount.
QCoro::Task<QString> completedSale(std::shared_ptr<AppDatabase> db, AuthUser user, QString depot, QString id,
                                   QString number, std::vector<SaleLineSeed> lines, qint64 discount, QDateTime at) {
  // The lambda copies what it uses, and the sale and its lines go in as one transaction, so a
  // failure leaves no sale without its lines. No payment or stock movement is inserted here.
  auto writing = db->transaction<void>([=](Tx& tx) {
    qint64 subtotal = 0;
    // Each line is divided on its own, dropping fractions, just as the stored line amount is
    // below, so the subtotal equals the sum of the lines. For the first sale: 4900 + 2250 + 3600 =
    // 10750, less 500 gives 10250.
    for (const SaleLineSeed& l : lines) subtotal += l.qty * l.unit / 1000;
    SalesCompanion row = SalesCompanion::insert(id, at, at, user.tenantId, user.storeId, depot, number,
                                                subtotal - discount, subtotal - discount, user.id);
    row.subtotal = subtotal;
    row.discount = discount;
    tx.insert<SalesTable>(row);
    int position = 1;
    for (const SaleLineSeed& l : lines) {
      // The position starts at 1 and keeps the line ids of a sale apart: demo-sale-1-1,
      // demo-sale-1-2 and so on.
      SaleLinesCompanion line = SaleLinesCompanion::insert(id + QStringLiteral("-%1").arg(position), id, position,
                                                           l.name, l.qty, l.unit, l.qty * l.unit / 1000);
      line.productId = std::optional<QString>(l.productId);
      line.taxRateBp = l.rate;
      tx.insert<SaleLinesTable>(line);
      ++position;
    }
  });
  co_await writing;
  co_return id;
}

CartLine cartLine(const QString& key, const QString& productId, const QString& name, qint64 qty, qint64 unit,
                  qint64 rate) {
  CartLine line;
  line.key = key;
  line.productId = productId;
  line.name = name;
  line.qtyMilli = qty;
  line.unitPrice = unit;
  line.taxRateBp = rate;
  return line;
}

}  // namespace

QCoro::Task<DemoInvoices> seedDemoInvoices(ScreenStage& stage) {
  auto seeding = seedDemoProducts(stage);
  const DemoProducts p = co_await seeding;
  ServiceContainer& c = stage.container();
  // Needs a signed-in user: the optional is dereferenced directly.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const bool ar = stage.language() == QLatin1String("ar");
  std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
  std::shared_ptr<InvoiceService> invoices = c.read(invoiceServiceProvider);
  const QDateTime now = c.get(clockProvider).now();
  const QString tea = ar ? QStringLiteral("شاي أخضر سلطان 200 غ") : QStringLiteral("Thé vert Sultan 200 g");
  const QString cola = QStringLiteral("Coca-Cola 33 cl");
  const QString rice = ar ? QStringLiteral("أرز طيبة 5 كغ") : QStringLiteral("Riz Taïba 5 kg");
  const QString milk = ar ? QStringLiteral("حليب سنطرال 1 ل") : QStringLiteral("Lait Centrale 1 L");

  DemoInvoices out;
  // Lines carry their own price and tax rate, not the catalogue's: cola is 600 here but 700 there,
  // and rice is taxed at 7% here but at 20% there.
  auto first =
      completedSale(db, user, p.depot, QStringLiteral("demo-sale-1"), QStringLiteral("TK-2025-000041"),
                    {{p.tea, tea, 2000, 2450, 2000}, {p.rice, rice, 1250, 1800, 700}, {p.cola, cola, 6000, 600, 2000}},
                    500, now.addDays(-3));
  const QString saleOne = co_await first;
  auto second = completedSale(db, user, p.depot, QStringLiteral("demo-sale-2"), QStringLiteral("TK-2025-000057"),
                              {{p.milk, milk, 4000, 750, 700}}, 0, now.addDays(-1));
  const QString saleTwo = co_await second;
  auto third = completedSale(db, user, p.depot, QStringLiteral("demo-sale-3"), QStringLiteral("TK-2025-000063"),
                             {{p.cola, cola, 2000, 600, 2000}}, 0, now.addSecs(-3600));
  out.saleWithout = co_await third;

  auto invoiceOne = invoices->invoiceSale(
      user, ar ? QStringLiteral("12 شارع الزرقطوني، الدار البيضاء") : QStringLiteral("12 bd Zerktouni, Casablanca"),
      QStringLiteral("001525487000088"),
      ar ? QStringLiteral("شركة الأطلس للتوزيع") : QStringLiteral("Atlas Distribution SARL"),
      QStringLiteral("0522456789"), saleOne);
  out.invoice = (co_await invoiceOne).id;
  // Only the name and the sale are given, and the invoice's id is not kept.
  auto invoiceTwo = invoices->invoiceSale(user, std::nullopt, std::nullopt,
                                          ar ? QStringLiteral("سميرة بناني") : QStringLiteral("Samira Bennani"),
                                          std::nullopt, saleTwo);
  co_await invoiceTwo;

  // Tea appears twice at different prices, so its lines have separate keys. Before the discount
  // the lines come to 24500 + 45000 + 11500 = 81000.
  auto open =
      invoices->saveQuote(user,
                          {cartLine(QStringLiteral("a"), p.tea, tea, 10000, 2450, 2000),
                           cartLine(QStringLiteral("b"), p.rice, rice, 25000, 1800, 700),
                           cartLine(QStringLiteral("c"), p.tea, tea, 5000, 2300, 2000)},
                          std::nullopt, ar ? QStringLiteral("مقهى النخيل") : QStringLiteral("Café Les Palmiers"),
                          QStringLiteral("0661234567"), 1500, std::nullopt);
  out.openQuote = (co_await open).id;
  auto converted = invoices->saveQuote(
      user, {cartLine(QStringLiteral("a"), p.cola, cola, 24000, 600, 2000)}, std::nullopt,
      ar ? QStringLiteral("يوسف العلوي") : QStringLiteral("Youssef Alaoui"), std::nullopt, 0, std::nullopt);
  const QString convertedId = (co_await converted).id;
  // The quote is saved first and its status changed afterwards by id; no sale is inserted here for
  // it.
  auto marking = invoices->setStatus(user, convertedId, QStringLiteral("converted"));
  co_await marking;
  auto cancelled = invoices->saveQuote(
      user, {cartLine(QStringLiteral("a"), p.milk, milk, 12000, 750, 700)}, std::nullopt,
      ar ? QStringLiteral("مطعم البحر") : QStringLiteral("Restaurant La Mer"), std::nullopt, 0, std::nullopt);
  const QString cancelledId = (co_await cancelled).id;
  auto cancelling = invoices->setStatus(user, cancelledId, QStringLiteral("cancelled"));
  co_await cancelling;
  co_return out;
}
