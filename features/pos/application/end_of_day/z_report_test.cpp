/*
 * Checks the report's lines, text and periods on fixed figures, then the share address, then the
 * page itself against a real database file in a temporary folder. The page tests share a fixture
 * that seeds one sale, replaces the database, clock and session in a container, and attaches the
 * page to it. The page follows the database on its own, so these tests process events until the
 * expected state appears before they read it. Expected amounts are in centimes in the data and
 * written with a comma and a no-break space in the texts.
 */
#include "features/pos/application/end_of_day/z_report.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/chat_share.h"
#include "features/pos/application/end_of_day/end_of_day_page_state.h"
#include "features/pos/application/pos_providers.h"
#include "features/pos/data/sale_service.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

// The figures fit together: 100000 less 2000 is the total of 98000, less refunds of 3000 is a net
// of 95000, which the two payments add up to. The cost shown is 50000 - 1000 = 49000 and the
// margin 46000. Supplier payments and expenses stay at their defaults.
ZReportData sample(bool showMargin) {
  ZReportData d;
  d.title = QStringLiteral("Fin de journée");
  d.storeName = QStringLiteral("Épicerie s1");
  d.period = QStringLiteral("Depuis 02/01/2025 09:00");
  d.report.ticketCount = 12;
  d.report.cancelledCount = 1;
  d.report.subtotal = 100000;
  d.report.discount = 2000;
  d.report.total = 98000;
  d.report.cost = 50000;
  d.report.refunds = 3000;
  d.report.refundCost = 1000;
  d.report.payments = {{60000, PaymentKind::cash, QStringLiteral("Espèces")},
                       {35000, PaymentKind::card, QStringLiteral("Carte")}};
  d.showMargin = showMargin;
  return d;
}

TEST(ZReportTest, TheTextHasOneLineForEachFigureEndingWithALineBreak) {
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const MoneyFormatter money(QStringLiteral("fr"));
  // The formatter puts this space both between thousands and before the currency, so a plain space
  // in an expected text would not match.
  const QString nbsp = QString(QChar(0x00A0));
  const QString text = zReportText(sample(true), *fr, money);
  // The list ends with an empty string because the text's final line break leaves an empty piece
  // after the split.
  const QStringList expected{
      QStringLiteral("Épicerie s1 — Fin de journée"), QStringLiteral("Depuis 02/01/2025 09:00"),
      QStringLiteral("Nombre de ventes: 12  ·  %1: 1").arg(fr->reportCancelled()),
      QStringLiteral("Ventes brutes: 1") + nbsp + QStringLiteral("000,00") + nbsp + QStringLiteral("DH"),
      QStringLiteral("Remises: 20,00%1DH").arg(nbsp), QStringLiteral("Remboursements: 30,00%1DH").arg(nbsp),
      // Lines 5 to 8 are written at 0 too.
      QStringLiteral("Payé aux fournisseurs: 0,00%1DH").arg(nbsp), QStringLiteral("Dépenses: 0,00%1DH").arg(nbsp),
      QStringLiteral("Ventes nettes: 950,00%1DH").arg(nbsp),
      QStringLiteral("Coût: 490,00%1DH  ·  Marge brute: 460,00%1DH").arg(nbsp),
      QStringLiteral("— Par moyen de paiement —"), QStringLiteral("Espèces: 600,00%1DH").arg(nbsp),
      QStringLiteral("Carte: 350,00%1DH").arg(nbsp), QString()};
  EXPECT_EQ(text.split(QLatin1Char('\n')), expected);

  ZReportData closing = sample(false);
  closing.closedBy = QStringLiteral("Amina");
  const QStringList lines = zReportText(closing, *fr, money).split(QLatin1Char('\n'));
  // The closer comes right after the period, so it takes index 2, where the ticket line stands in
  // the open period.
  EXPECT_EQ(lines[2], "Clôturé par : Amina");
  // No cost line without the margins.
  EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("Coût")));
}

TEST(ZReportTest, MarginsNeedTheSettingAndTheReportsPermission) {
  const struct {
    bool setting, mayReport, shown;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  // Each of the two conditions is also tried alone, so replacing the "and" by an "or" would fail
  // here.
  for (const auto& c : cases) EXPECT_EQ(zShowMargin(c.setting, c.mayReport), c.shown);

  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  const MoneyFormatter money(QStringLiteral("en"));
  QStringList shown;
  for (const ZFigure& f : zFigures(sample(true), *en, money)) shown << f.label;
  // Refunds are the only optional deduction above 0 in the sample, so the supplier and expense
  // lines are absent.
  EXPECT_EQ(shown, (QStringList{"Number of sales", en->reportCancelled(), "Gross sales", "Discounts", "Refunds",
                                "Net sales", "Cost", "Gross margin"}));
  QStringList hidden;
  ZReportData empty = sample(false);
  empty.report.refunds = 0;
  for (const ZFigure& f : zFigures(empty, *en, money)) hidden << f.label;
  // Deductions of 0 hide their lines on screen, the discounts excepted.
  EXPECT_EQ(hidden, (QStringList{"Number of sales", en->reportCancelled(), "Gross sales", "Discounts", "Net sales"}));
  // With all three deductions above 0 the order is tickets, cancelled, gross, discounts, supplier,
  // expenses, refunds, net, cost, margin, which puts the net at index 7.
  ZReportData paidOut = sample(true);
  paidOut.report.supplierPaid = 1;
  paidOut.report.expensesPaid = 500;
  const std::vector<ZFigure> figures = zFigures(paidOut, *en, money, true);
  EXPECT_EQ(figures[4].label, "Paid to suppliers");
  // One centime is the smallest amount that brings the line up. The English formatter writes a
  // decimal comma too.
  EXPECT_EQ(figures[4].value, "- 0,01\u00A0DH");
  EXPECT_EQ(figures[4].tone, ZTone::danger);
  EXPECT_EQ(figures[5].label, "Expenses");
  // The desktop panel puts a divider before the net.
  EXPECT_TRUE(figures[7].divider);
  EXPECT_TRUE(figures[7].large);
  EXPECT_EQ(figures[7].tone, ZTone::success);
  // The margin: total + refunds' cost − refunds − cost.
  EXPECT_EQ(figures.back().value, "460,00\u00A0DH");
}

TEST(ZReportTest, PeriodsAndTheShareAddress) {
  const auto en = lookupAppLocalizations(QLocale(QStringLiteral("en")));
  // The start used before any closing falls under the year limit in zOpenPeriod and so gives the
  // dash instead of a date.
  EXPECT_EQ(zOpenPeriod(dayReportEpochStart(), *en), "Since —");
  // A QDateTime built from a date and a time is in local time, so the expected text holds in
  // whatever time zone the test runs.
  EXPECT_EQ(zOpenPeriod(QDateTime(QDate(2025, 3, 4), QTime(7, 5)), *en), "Since 04/03/2025 07:05");
  DayClosure c;
  c.openedAt = QDateTime(QDate(2025, 3, 4), QTime(7, 5));
  c.closedAt = QDateTime(QDate(2025, 3, 4), QTime(22, 0));
  EXPECT_EQ(zClosurePeriod(c), "04/03/2025 07:05 → 04/03/2025 22:00");
  // In Arabic each date keeps its day before its time.
  EXPECT_EQ(zClosurePeriod(c, true), "\u206604/03/2025 07:05\u2069 → \u206604/03/2025 22:00\u2069");
  const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  // zOpenPeriod takes the direction from the localizations, while zClosurePeriod above is told it
  // by a flag. Only the isolated date is compared, as the words around it are translated.
  EXPECT_TRUE(zOpenPeriod(c.openedAt, *ar).contains(QStringLiteral("\u206604/03/2025 07:05\u2069")));
}

TEST(ChatBaseTest, TheTextGoesFullyEncodedToAnHttpsBase) {
  // The text holds the characters that would otherwise end or split the query, such as &, =, + and
  // #, along with a percent sign, an accent and a line break, which becomes %0A.
  const std::optional<QUrl> url = chatTextUrl(QStringLiteral("https://wa.me/"), QStringLiteral("a&b=c+d #é\n?/%"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->toString(QUrl::FullyEncoded), "https://wa.me/?text=a%26b%3Dc%2Bd%20%23%C3%A9%0A%3F%2F%25");
  // One base for each reason to refuse: no encryption, a script scheme, no host, a user name
  // before the host, and a local file.
  for (const char* refused : {"http://wa.me/", "javascript:alert(1)", "https://", "https://me@wa.me/", "file:///x"}) {
    EXPECT_FALSE(chatTextUrl(QString::fromLatin1(refused), QStringLiteral("x"))) << refused;
    // A stored base that gives no address leaves the default.
    EXPECT_EQ(chatTextUrlFor(QString::fromLatin1(refused), QStringLiteral("x")).toString(), "https://wa.me/?text=x")
        << refused;
  }
  EXPECT_EQ(chatTextUrlFor(std::nullopt, QStringLiteral("x")).toString(), "https://wa.me/?text=x");
  // The spaces around the stored base are dropped and its own path is kept before the query.
  EXPECT_EQ(chatTextUrlFor(QStringLiteral(" https://chat.example/send "), QStringLiteral("x")).toString(),
            "https://chat.example/send?text=x");
}

// A store with one sale and no closing yet, for the page itself.
class EndOfDayPageTest : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so the database is already open. The
  // sale is stored and the overrides are set before the page is attached, and each test starts
  // with a page whose report is ready.
  EndOfDayPageTest() {
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      SalesCompanion sale =
          SalesCompanion::insert(QStringLiteral("sale"), seededAt(), seededAt(), kTenant, kStore, kDepot,
                                 QStringLiteral("TK-2025-000001"), 5000, 5000, QStringLiteral("u-s1"));
      // A sale of 5000 paid in cash, with a cost of 2000: the net of 50,00 that the tests expect.
      sale.subtotal = 5000;
      sale.costTotal = 2000;
      tx.insert<SalesTable>(sale);
      tx.insert<SalePaymentsTable>(SalePaymentsCompanion::insert(QStringLiteral("p"), QStringLiteral("sale"),
                                                                 QStringLiteral("cash"), QStringLiteral("Espèces"),
                                                                 QStringLiteral("cash"), 5000));
    }));
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(clock));
    c.override(authControllerProvider, auth);
    auth->setSession(AuthSession{userIn(kStore)});
    page.attach(c);
    EXPECT_TRUE(processEventsUntil([&] { return page.ready(); }));
  }

  // Members are destroyed in reverse order, so the page goes before the container it was attached
  // to, and the folder goes last, after the fixture has let go of the database.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  // Stands one hour after the time at which the sale was made.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(seededAt().addSecs(3600).toMSecsSinceEpoch());
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  EndOfDayPageState page;
};

TEST_F(EndOfDayPageTest, TheOpenPeriodBeforeTheFirstClosingAndItsClosing) {
  EXPECT_EQ(page.pageTitle(), "Fin de journée");
  EXPECT_EQ(page.subtitle(), "Épicerie s1 · Depuis —");
  EXPECT_EQ(page.netText(), "50,00\u00A0DH");
  EXPECT_TRUE(page.history().isEmpty());
  EXPECT_TRUE(page.showMargin());

  QStringList notices;
  QStringList locations;
  QObject::connect(&page, &EndOfDayPageState::notice, [&](const QString& t, const QString&) { notices << t; });
  QObject::connect(&page, &EndOfDayPageState::navigate, [&](const QString& l) { locations << l; });
  // Awaits the task itself rather than calling closeDay, so the signals can be checked as soon as
  // it returns.
  awaitTask(page.closing());
  ASSERT_EQ(locations.size(), 1);
  EXPECT_TRUE(locations[0].startsWith(QStringLiteral("/pos/z/")));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Journée clôturée : Z"))) << notices[0].toStdString();
  // Busy until the Z page is left.
  EXPECT_TRUE(page.busy());
  // Leaving the Z page is what clears busy after a closing that succeeded; the test calls it in
  // place of the navigation.
  page.zPageLeft();
  EXPECT_FALSE(page.busy());
  // The sale now belongs to the closing, so the new open period starts again at 0. Both conditions
  // are awaited together, because the page must show the new entry and the new period.
  EXPECT_TRUE(processEventsUntil([&] { return page.history().size() == 1 && page.netText() == "0,00\u00A0DH"; }));
  const QVariantMap closing = page.history().front().toMap();
  EXPECT_EQ(closing.value(QStringLiteral("closedBy")).toString(), "Karim Benali");
  EXPECT_EQ(closing.value(QStringLiteral("net")).toString(), "50,00\u00A0DH");

  // The same closing read back on its own page.
  EndOfDayPageState past;
  past.setClosingId(closing.value(QStringLiteral("id")).toString());
  past.attach(c);
  EXPECT_TRUE(processEventsUntil([&] { return past.ready(); }));
  EXPECT_EQ(past.pageTitle(), closing.value(QStringLiteral("number")).toString());
  // The history belongs to the open period's page and stays empty on a past closing, although one
  // closing exists.
  EXPECT_TRUE(past.history().isEmpty());
  EXPECT_TRUE(past.shareText().contains(QStringLiteral("Clôturé par : Karim Benali\n")));
  EXPECT_EQ(past.netText(), "50,00\u00A0DH");
}

// The history's amount is each closing's net, as its heading and the Z itself say: a refund
// within the period comes off it.
TEST_F(EndOfDayPageTest, TheHistoryShowsEachClosingsNet) {
  // 2000 refunded on the sale of 5000 leaves a net of 3000.
  awaitTask(db->transaction<void>([](Tx& tx) {
    tx.insert<SaleRefundsTable>(SaleRefundsCompanion::insert(QStringLiteral("refund"), seededAt(), seededAt(), kTenant,
                                                             kStore, QStringLiteral("sale"), QStringLiteral("RB-1"),
                                                             2000, QStringLiteral("cash"), QStringLiteral("Espèces"),
                                                             QStringLiteral("cash"), QStringLiteral("u-s1")));
  }));
  // Waits until the page has taken in the refund by itself; nothing here asks it to reload.
  EXPECT_TRUE(processEventsUntil([&] { return page.netText() == "30,00\u00A0DH"; }));
  awaitTask(page.closing());
  page.zPageLeft();
  // An ASSERT and not an EXPECT, since front() on an empty list below would be undefined.
  ASSERT_TRUE(processEventsUntil([&] { return page.history().size() == 1; }));
  EXPECT_EQ(page.history().front().toMap().value(QStringLiteral("net")).toString(), "30,00\u00A0DH");
  // The net is the last cell of a row, and must agree with the net entry of the history map.
  EXPECT_EQ(page.historyCells().front().toList().back().toString(), "30,00\u00A0DH");
}

TEST_F(EndOfDayPageTest, AClosingThatFailsSaysSoAndClearsBusy) {
  QStringList notices;
  QObject::connect(&page, &EndOfDayPageState::notice,
                   [&](const QString& t, const QString& tone) { notices << tone + QStringLiteral(":") + t; });
  // A closing whose number cannot be taken: the table is gone.
  awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("DROP TABLE day_closures")); }));
  // The failure comes out as a notice and not as an exception, and busy is cleared without
  // zPageLeft, since no Z page was opened.
  awaitTask(page.closing());
  EXPECT_FALSE(page.busy());
  // Comparing the whole list also proves that no second notice, such as one of success, was sent.
  EXPECT_EQ(notices, QStringList{"problem:Une erreur inattendue est survenue. Réessayez."});
}

TEST_F(EndOfDayPageTest, AnUnknownClosingKeepsThePlaceholderAndTheTitle) {
  EndOfDayPageState past;
  past.setClosingId(QStringLiteral("nope"));
  past.attach(c);
  // The condition never holds, so events are processed for the whole time limit. There is no
  // signal to wait for: the point is that the page does not become ready in the meantime.
  processEventsUntil([] { return false; }, 200);
  EXPECT_FALSE(past.ready());
  EXPECT_EQ(past.pageTitle(), "Fin de journée");
  // The limit itself already counts as wide, one less does not.
  EXPECT_TRUE(EndOfDayPageState::wideAt(760));
  EXPECT_FALSE(EndOfDayPageState::wideAt(759));
}

}  // namespace
