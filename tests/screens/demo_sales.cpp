/*
 * Writes a short sales history and one day closing straight into the tables, all in a single
 * transaction. A small table of sales is walked in order: each entry becomes a sale row, its
 * lines, one or two payments and, if part was given back, a refund. Dates are counted back from
 * the clock's today, so the sales stay recent whenever this runs. Ids are fixed strings, so
 * seeding the same database twice would repeat them.
 */
#include "tests/screens/demo_sales.h"

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"
#include "features/pos/domain/day_report_models.h"
#include "l10n/app_localizations.h"
#include "tests/screens/screen_scene.h"

namespace {

struct DemoLine {
  const char* fr;
  const char* ar;
  qint64 qty;
  qint64 unit;
};

// Entries are filled by position, so the order of the fields matters. The last four have defaults,
// and an entry may stop before them.
struct DemoSale {
  int daysAgo;
  int hour, minute;
  std::vector<DemoLine> lines;
  const char* status = "completed";
  qint64 refunded = 0;
  bool credit = false;
  bool customer = false;
};

}  // namespace

QCoro::Task<DemoSales> seedDemoSales(ScreenStage& stage) {
  ServiceContainer& c = stage.container();
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  DemoSales out;
  // With nobody signed in, nothing is written and both ids come back empty.
  if (!user) co_return out;
  const bool ar = stage.language() == QLatin1String("ar");
  auto methods = ensurePaymentMethods(c, *lookupAppLocalizations(QLocale(stage.language())));
  co_await methods;
  const QDate today = c.get(clockProvider).now().date();
  // These two ids must match the ones written in the transaction below.
  out.creditSale = QStringLiteral("demo-sale-credit");
  out.closing = QStringLiteral("demo-closing");
  const AuthUser u = *user;
  const QString cashName = ar ? QStringLiteral("نقدًا") : QStringLiteral("Espèces");
  const QString cardName = ar ? QStringLiteral("بطاقة") : QStringLiteral("Carte");
  const QString creditName = ar ? QStringLiteral("دين") : QStringLiteral("Crédit");
  const QString customer = ar ? QStringLiteral("سميرة بناني") : QStringLiteral("Samira Bennani");
  const QString seller = ar ? QStringLiteral("ياسين") : QStringLiteral("Yassine");
  auto write = c.get(appDatabaseProvider).transaction<void>([=](Tx& tx) {
    const std::vector<DemoSale> sales{
        {0, 11, 42, {{"Thé vert 200 g", "شاي أخضر 200 غ", 2000, 1850}, {"Sucre 1 kg", "سكر 1 كغ", 1000, 1100}}},
        {0,
         10,
         15,
         {{"Huile d'olive 1 L", "زيت الزيتون 1 ل", 1000, 8900},
          {"Riz", "أرز", 1250, 1600},
          {"Lait 1 L", "حليب 1 ل", 3000, 750}},
         "completed",
         0,
         true,
         true},
        {0, 9, 5, {{"Coca-Cola 33 cl", "كوكا كولا 33 سل", 4000, 600}}, "completed", 1200},
        {1, 19, 30, {{"Café moulu 250 g", "قهوة مطحونة 250 غ", 1000, 3200}}},
        {1, 17, 5, {{"Pain", "خبز", 6000, 150}}, "cancelled"},
        {1, 8, 50, {{"Eau 1,5 L", "ماء 1.5 ل", 6000, 600}, {"Biscuits", "بسكويت", 2000, 900}}},
        {3, 18, 20, {{"Savon", "صابون", 3000, 1200}}, "completed", 0, false, true},
    };
    int n = 0;
    for (const DemoSale& s : sales) {
      ++n;
      // The credit sale has a fixed id but still uses up a number, so the ids run demo-sale-1,
      // demo-sale-credit, demo-sale-3.
      const QString id = s.credit ? QStringLiteral("demo-sale-credit") : QStringLiteral("demo-sale-%1").arg(n);
      const QDateTime at(today.addDays(-s.daysAgo), QTime(s.hour, s.minute));
      qint64 subtotal = 0;
      // Quantities are in thousandths: 2000 at 1850 is 3700, and with 1100 for the sugar the first
      // sale comes to 4800.
      for (const DemoLine& l : s.lines) subtotal += l.qty * l.unit / 1000;
      // Ticket numbers count down from 000119 to 000113, as the table above starts with the newest
      // sale. The year is that of the sale's own date, so early in January the older sales can
      // carry the previous year.
      SalesCompanion row =
          SalesCompanion::insert(id, at, at, u.tenantId, u.storeId, QStringLiteral("demo-depot"),
                                 QStringLiteral("TK-%1-%2").arg(at.date().year()).arg(120 - n, 6, 10, QLatin1Char('0')),
                                 subtotal, subtotal, u.id);
      row.subtotal = subtotal;
      row.costTotal = subtotal / 2;
      row.status = QString::fromLatin1(s.status);
      row.sellerName = std::optional<QString>(seller);
      if (s.customer) {
        row.customerId = std::optional<QString>(QStringLiteral("demo-customer"));
        row.customerName = std::optional<QString>(customer);
      }
      tx.insert<SalesTable>(row);
      int lineNo = 0;
      for (const DemoLine& l : s.lines) {
        ++lineNo;
        tx.insert<SaleLinesTable>(SaleLinesCompanion::insert(id + QStringLiteral("-l%1").arg(lineNo), id, lineNo,
                                                             ar ? QString::fromUtf8(l.ar) : QString::fromUtf8(l.fr),
                                                             l.qty, l.unit, l.qty * l.unit / 1000));
      }
      if (s.credit) {
        tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(
            id + QStringLiteral("-p1"), id, QStringLiteral("demo-cash"), cashName, QStringLiteral("cash"), 5000));
        // What the 5000 in cash leaves: 8900 + 2000 + 2250 = 13150, so 8150 is on credit. The
        // subtotal must stay above 5000 for this to be positive.
        tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(id + QStringLiteral("-p2"), id,
                                                                   QStringLiteral("demo-credit"), creditName,
                                                                   QStringLiteral("credit"), subtotal - 5000));
      } else {
        // The third and sixth entries are paid by card, the others in this branch in cash. The
        // cancelled sale gets its payment row too.
        const bool card = n % 3 == 0;
        tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(
            id + QStringLiteral("-p1"), id, card ? QStringLiteral("demo-card") : QStringLiteral("demo-cash"),
            card ? cardName : cashName, card ? QStringLiteral("card") : QStringLiteral("cash"), subtotal));
      }
      if (s.refunded > 0) {
        const QString refund = id + QStringLiteral("-r");
        tx.insert<SaleRefundsTable>(
            SaleRefundsCompanion::insert(refund, at.addSecs(1800), at.addSecs(1800), u.tenantId, u.storeId, id,
                                         QStringLiteral("RB-%1-000001").arg(at.date().year()), s.refunded,
                                         QStringLiteral("demo-cash"), cashName, QStringLiteral("cash"), u.id));
        // The quantity is fixed and must agree with the amount: 2 of the 4 sold, at 600 each, make
        // the 1200 given back.
        tx.insert<SaleRefundLinesTable>(SaleRefundLinesCompanion::insert(refund + QStringLiteral("-l"), refund,
                                                                         id + QStringLiteral("-l1"), 2000, s.refunded));
      }
    }
    // The last closing, two days ago.
    const QDateTime closedAt(today.addDays(-2), QTime(21, 0));
    // The figures are set by hand, not summed from the sales above, and have to agree among
    // themselves: 184500 - 2500 = 182000, which is also 142000 in cash plus 40000 by card.
    DayClosuresCompanion z = DayClosuresCompanion::insert(
        QStringLiteral("demo-closing"), closedAt, closedAt, u.tenantId, u.storeId,
        QStringLiteral("Z-%1-000007").arg(closedAt.date().year()), closedAt.addDays(-1), closedAt, 23, 1, 184500, 2500,
        182000, 91000, byMethodJson({{142000, PaymentKind::cash, cashName}, {40000, PaymentKind::card, cardName}}),
        u.id);
    z.closedBy = std::optional<QString>(ar ? QStringLiteral("كريم") : QStringLiteral("Karim"));
    tx.insert<DayClosuresTable>(z);
  });
  co_await write;
  co_return out;
}
