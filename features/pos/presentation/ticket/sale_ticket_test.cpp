// The sale ticket page's rules (outcome, credit, share text and address), the sale sheet's
// document, the page's printing and cancelling, and the background print of a sale.

#include "features/pos/application/ticket/sale_ticket.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/chat_share.h"
#include "features/pos/application/ticket/background_print.h"
#include "features/pos/application/ticket/sale_detail_page_state.h"
#include "features/pos/application/ticket/sale_sheet.h"
#include "features/pos/data/sale_service.h"
#include "features/stock/data/product_images.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/system_printers.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_system_printing.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

using namespace SalesWorld;

namespace {

SalePayment payment(const QString& name, const QString& kind, qint64 amount) {
  SalePayment p;
  p.methodName = name;
  p.kind = kind;
  p.amount = amount;
  return p;
}

// Subtotal equals total, so the sale has no discount unless a test sets one, and it has no lines.
// The single-digit day, month, hour and minute make the zero padding visible in expected dates
// such as 05/03/2026 09:04.
SaleView saleOf(qint64 total, std::vector<SalePayment> payments, const QString& status = QStringLiteral("completed")) {
  SaleView v;
  v.sale.id = QStringLiteral("x1");
  v.sale.number = QStringLiteral("TK-2026-000007");
  v.sale.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 4));
  v.sale.status = status;
  v.sale.total = v.sale.subtotal = total;
  v.payments = std::move(payments);
  return v;
}

TEST(SaleOutcomeTest, TheFirstRuleThatAppliesDecides) {
  const SalePayment cash = payment(QStringLiteral("Espèces"), QStringLiteral("cash"), 1000);
  const SalePayment credit = payment(QStringLiteral("Crédit"), QStringLiteral("credit"), 400);
  // A kind the app does not know. It must not be taken for credit, so a sale paid partly with it
  // still counts as paid.
  const SalePayment odd = payment(QStringLiteral("?"), QStringLiteral("nonsense"), 400);
  // The cases go from the strongest rule to the weakest: cancelled, then credit, then paid for a
  // sale just finished without refunds, then past. Done means the page was opened right after
  // checkout, and refunded is in hundredths.
  const struct {
    const char* name;
    SaleView view;
    bool done;
    qint64 refunded;
    SaleOutcome outcome;
  } cases[] = {
      {"cancelled beats credit", saleOf(1400, {cash, credit}, QStringLiteral("cancelled")), true, 0,
       SaleOutcome::cancelled},
      {"credit", saleOf(1400, {cash, credit}), true, 0, SaleOutcome::credit},
      {"credit from the history", saleOf(1400, {cash, credit}), false, 0, SaleOutcome::credit},
      {"an unknown kind is not credit", saleOf(1400, {cash, odd}), true, 0, SaleOutcome::paid},
      {"just paid", saleOf(1000, {cash}), true, 0, SaleOutcome::paid},
      {"just paid, already refunded", saleOf(1000, {cash}), true, 200, SaleOutcome::past},
      {"from the history", saleOf(1000, {cash}), false, 0, SaleOutcome::past},
  };
  for (const auto& c : cases) EXPECT_EQ(saleOutcome(c.view, c.done, c.refunded), c.outcome) << c.name;
  // Adds up the credit payments and leaves the cash out: 400 + 400 = 800.
  EXPECT_EQ(saleCreditSum(saleOf(1400, {cash, credit, credit})), 800);
  // Each method is named once, in order of first use, so the second cash payment adds nothing.
  EXPECT_EQ(saleMethodLine(saleOf(1400, {cash, credit, cash})), QStringLiteral("Espèces · Crédit"));
}

TEST(SaleShareTest, TheTextLineByLine) {
  SaleView v = saleOf(2750, {payment(QStringLiteral("Espèces"), QStringLiteral("cash"), 2000),
                             payment(QStringLiteral("Carte"), QStringLiteral("card"), 1000)});
  SaleLine tea;
  tea.name = QStringLiteral("Thé");
  // Thousandths again: 1500 prints as 1,5, while a whole quantity such as 1000 prints as 1 without
  // decimals.
  tea.qtyMilli = 1500;
  tea.lineTotal = 2250;
  SaleLine bread;
  bread.name = QStringLiteral("Pain");
  bread.qtyMilli = 1000;
  bread.lineTotal = 500;
  v.lines = {tea, bread};
  // Matches the payments above: 2000 + 1000 - 2750 = 250.
  v.sale.changeGiven = 250;
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const MoneyFormatter money(QStringLiteral("fr"));
  // Written as UTF-8 bytes so that the dash, the multiplication sign and the no-break space before
  // the currency are exact. The literals are split after \xA0 because a hex escape swallows every
  // hex digit that follows, and the D of DH is one.
  const QByteArray expected =
      "Épicerie s1\n"
      "Ticket TK-2026-000007\n"
      "05/03/2026 09:04\n"
      "\xE2\x80\x94\n"
      "1,5 \xC3\x97 Thé  22,50\xC2\xA0"
      "DH\n"
      "1 \xC3\x97 Pain  5,00\xC2\xA0"
      "DH\n"
      "\xE2\x80\x94\n"
      "Total: 27,50\xC2\xA0"
      "DH\n"
      "Espèces: 20,00\xC2\xA0"
      "DH\n"
      "Carte: 10,00\xC2\xA0"
      "DH\n"
      "Monnaie rendue: 2,50\xC2\xA0"
      "DH\n";
  EXPECT_EQ(saleShareText(v, QStringLiteral("Épicerie s1"), *l, money).toUtf8(), expected);

  // No change: the last payment ends it; no payments: the total does; no shop: an empty line.
  v.sale.changeGiven = 0;
  // The same sale is changed step by step from here on, so the order matters: first the change
  // goes, then the payments, and each time the last remaining block ends the text.
  EXPECT_TRUE(saleShareText(v, {}, *l, money).endsWith(QStringLiteral("Carte: 10,00\u00A0DH\n")));
  EXPECT_TRUE(saleShareText(v, {}, *l, money).startsWith(QStringLiteral("\nTicket ")));
  v.payments.clear();
  EXPECT_TRUE(saleShareText(v, {}, *l, money).endsWith(QStringLiteral("Total: 27,50\u00A0DH\n")));
}

TEST(SaleSheetTest, TheDocumentOfTheSheet) {
  SaleView v = saleOf(9500, {payment(QStringLiteral("Espèces"), QStringLiteral("cash"), 5000),
                             payment(QStringLiteral("Carte"), QStringLiteral("card"), 4500)});
  // The sheet shows the discount as a row of its own: 100,00 for the goods, then - 5,00, which
  // leaves the total of 95,00.
  v.sale.discount = 500;
  v.sale.sellerName = QStringLiteral("Yassine");
  v.sale.note = QStringLiteral("Livrer");
  SaleLine tea;
  tea.name = QStringLiteral("Thé");
  tea.note = QStringLiteral("vert");
  tea.qtyMilli = 2000;
  tea.unitPrice = 5000;
  tea.lineTotal = 10000;
  v.lines = {tea};
  DocumentInfo info;
  info.phone = QStringLiteral("0522");
  info.footer = QStringLiteral("Merci");
  // The third argument is the city. One made of blanks counts as none, so the date line below
  // holds the date alone, without the leading "city, le".
  const DocData d = saleDocData(v, QStringLiteral("fr"), QStringLiteral("  "), info, QStringLiteral("Épicerie"));
  EXPECT_EQ(d.title, QStringLiteral("BON DE VENTE"));
  EXPECT_FALSE(d.rtl);
  EXPECT_EQ(d.numberPrefix, QStringLiteral("N° :"));
  EXPECT_EQ(d.number, QStringLiteral("TK-2026-000007"));
  EXPECT_EQ(d.dateLine, QStringLiteral("05/03/2026"));  // a city of blanks
  EXPECT_EQ(d.shopName, QStringLiteral("Épicerie"));
  EXPECT_EQ(d.shopLines, QStringList{QStringLiteral("Tél. 0522")});
  EXPECT_FALSE(d.partyTitle.has_value());
  EXPECT_TRUE(d.partyLines.isEmpty());
  // One row for the product and one for the sale's discount, which has neither quantity nor unit
  // price. The product's note joins its name in brackets.
  ASSERT_EQ(d.rows.size(), 2u);
  EXPECT_EQ(d.rows[0].name, QStringLiteral("Thé (vert)"));
  EXPECT_EQ(d.rows[0].qty, QStringLiteral("2"));
  EXPECT_EQ(d.rows[0].unitPrice, QStringLiteral("50,00"));
  EXPECT_EQ(d.rows[0].amount, QStringLiteral("100,00"));
  EXPECT_EQ(d.rows[1].name, QStringLiteral("Remise"));
  EXPECT_EQ(d.rows[1].qty, QString());
  EXPECT_EQ(d.rows[1].unitPrice, QString());
  EXPECT_EQ(d.rows[1].amount, QStringLiteral("- 5,00"));
  EXPECT_EQ(d.headings.name, QStringLiteral("Désignation"));
  EXPECT_EQ(d.headings.total, QStringLiteral("TOTAL"));
  EXPECT_EQ(d.total, QStringLiteral("95,00\u00A0DH"));
  // The notes gather what has no place elsewhere, one line each and in this order: the payments
  // joined by a dot, the seller, the sale's note, the shop's footer.
  EXPECT_EQ(d.notes, QStringLiteral("Espèces : 50,00\u00A0DH  \u00B7  Carte : 45,00\u00A0DH\nYassine\nLivrer\nMerci"));
  EXPECT_TRUE(d.taxRows.empty());

  v.sale.customerName = QStringLiteral("Salma");
  v.sale.customerPhone = QStringLiteral("0600");
  // The customer set just above is what brings in the party block; before that its title was unset
  // and its lines were empty.
  const DocData fes = saleDocData(v, QStringLiteral("fr"), QStringLiteral("Fès"), {}, {});
  EXPECT_EQ(fes.dateLine, QStringLiteral("Fès, le 05/03/2026"));
  EXPECT_EQ(fes.partyTitle, QStringLiteral("Client"));
  EXPECT_EQ(fes.partyLines, (QStringList{QStringLiteral("Salma"), QStringLiteral("0600")}));

  const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
  const DocData arabic = saleDocData(v, QStringLiteral("ar"), {}, info, {});
  EXPECT_TRUE(arabic.rtl);
  EXPECT_EQ(arabic.title, ar->saleSheetTitle());
  EXPECT_EQ(arabic.shopLines.front(), QStringLiteral("الهاتف 0522"));
}

// A recorded sale of the demo world, with a printer, a fake system printing and recorded waits.
class SaleTicketWorld : public ::testing::Test {
 protected:
  SaleTicketWorld() {
    // The user's world, the product and the payment method have to be in the database before the
    // constructor's last step records a sale with them.
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, QStringLiteral("P1"), 1250);
      addMethod(tx, QStringLiteral("m"), QStringLiteral("Espèces"), QStringLiteral("cash"));
    }));
    // The replacements are made before the first get from the container, so that the services
    // built below start with the test's database, clock, session and printing.
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'767'000'000'000)));
    c.override(authControllerProvider, auth);
    c.override(systemPrintingProvider, std::static_pointer_cast<SystemPrinting>(system));
    // Notes the requested delay and then holds it until release() is called, so a test decides
    // when the wait ends and no real delay passes. Each wait has its own flag, shared between the
    // list and the waiting coroutine.
    c.override(ticketPrintDelayProvider, std::make_shared<Sleeper>([this](int ms) {
                 waits.push_back(ms);
                 auto released = std::make_shared<bool>(false);
                 releases.push_back([released] { *released = true; });
                 return heldUntil(released);
               }));
    // Keeps the address and reports success, so sharing can be checked without opening a browser.
    c.override(addressOpenerProvider, std::make_shared<AddressOpener>([this](const QUrl& url) {
                 opened.push_back(url);
                 return true;
               }));
    auth->setSession(AuthSession{userIn(kStore)});
    // Comes before the printer settings are saved, because they need the port that the listener
    // was given.
    EXPECT_TRUE(printer.listen());
    PrinterConfigController& receipt = c.get(printerConfigProvider);
    // The settings load on their own, and save() starts from the loaded value through copyWith.
    // Saving earlier would start from a value that is not loaded yet.
    EXPECT_TRUE(processEventsUntil([&] { return receipt.loaded(); }));
    awaitTask(receipt.save(receipt.value().copyWith(
        {.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:%1").arg(printer.port())})));
    saleId = sell();
  }

  // Completes once the flag is set, looking every 5 ms.
  static QCoro::Task<void> heldUntil(std::shared_ptr<bool> released) {
    // Looks at the flag between short real sleeps, so a released wait resumes only while the event
    // loop runs. The pointer is taken by value, which keeps the flag alive even after the fixture
    // has dropped its own copy.
    while (!*released) {
      auto tick = realSleeper()(5);
      co_await tick;
    }
  }

  // Sells 2 units at 1250 for 2500 and takes 3000 in cash, hence the 25,00 and the change of 5,00
  // expected by the page tests. Returns the new sale's id and does not touch saleId.
  QString sell(std::optional<QString> customerName = {}, std::optional<QString> customerPhone = {}) {
    CheckoutInput input;
    input.customerName = std::move(customerName);
    input.customerPhone = std::move(customerPhone);
    input.depotId = kDepot;
    CartLine line;
    line.key = line.name = QStringLiteral("P1");
    line.productId = QStringLiteral("P1");
    line.qtyMilli = 2000;
    line.unitPrice = 1250;
    input.lines = {line};
    input.payments = {PaymentInput{QStringLiteral("m"), QStringLiteral("Espèces"), PaymentKind::cash, 3000}};
    return awaitTask(c.get(saleServiceProvider).checkout(userIn(kStore), input));
  }

  void release() {
    // The list is emptied before the flags are set, so waits that begin later are kept for the
    // next call. Setting a flag resumes nothing by itself; callers must let events run afterwards.
    auto all = std::move(releases);
    releases.clear();
    for (auto& r : all) r();
  }

  // Changes just the given fields and keeps the rest of the current settings. The network address
  // set in the constructor therefore remains when a test turns on sheets or automatic printing.
  void saveConfig(const PrinterConfig::Changes& changes) {
    PrinterConfigController& receipt = c.get(printerConfigProvider);
    awaitTask(receipt.save(receipt.value().copyWith(changes)));
  }

  // Waits a little for anything further to arrive at the printer.
  void settle() {
    // The condition is never true, so this lasts the full 300 ms. Tests use it before claiming
    // that nothing, or nothing more, was printed.
    processEventsUntil([] { return false; }, 300);
  }

  // Members are destroyed in reverse order: the container goes before the lists its replaced
  // services write to, and the folder goes last, after the database opened inside it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeSystemPrinting> system = std::make_shared<FakeSystemPrinting>();
  std::vector<int> waits;
  std::vector<std::function<void()>> releases;
  std::vector<QUrl> opened;
  TcpJobListener printer;
  ServiceContainer c;
  QString saleId;
};

TEST_F(SaleTicketWorld, ABackgroundPrintSendsOneReceiptAndGoes) {
  BackgroundPrints& prints = c.get(backgroundPrintsProvider);
  printSaleInBackground(c, saleId);
  ASSERT_EQ(prints.entries().size(), 1u);
  // The print counts as started while its delay is still held, so the check for an empty printer
  // below covers the time before release().
  ASSERT_TRUE(processEventsUntil([&] { return prints.entries().front()->printStarted(); }));
  EXPECT_EQ(waits, std::vector<int>{900});
  // The sale emits again meanwhile (another sale touches the table): still one print.
  sell();
  settle();
  EXPECT_EQ(waits.size(), 1u);
  EXPECT_TRUE(printer.jobs.empty());
  release();
  // The receipt arriving and the entry leaving the list are awaited together, since either may
  // come first.
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1 && prints.entries().empty(); }));
  settle();
  EXPECT_EQ(printer.jobs.size(), 1u);
  // A second connection would mean a repeated print even if it carried no job.
  EXPECT_EQ(printer.connections, 1);
}

TEST_F(SaleTicketWorld, ABackgroundPrintGoneBeforeTheWaitPrintsNothing) {
  // Created directly and not through the list, so the test owns the object and can delete it in
  // the middle of its wait.
  auto* entry = new BackgroundTicket(c, saleId);
  int finished = 0;
  QObject::connect(entry, &BackgroundTicket::finished, [&] { ++finished; });
  ASSERT_TRUE(processEventsUntil([&] { return entry->printStarted(); }));
  delete entry;
  // Ends the wait after its owner is gone. The coroutine may still resume, but it must neither
  // print nor report that it finished.
  release();
  settle();
  EXPECT_TRUE(printer.jobs.empty());
  EXPECT_EQ(finished, 0);
}

TEST_F(SaleTicketWorld, AFailedBackgroundPrintSaysSoAndGoes) {
  printer.close();
  // The listener is closed and the address points to a port nobody listens on, so the connection
  // fails.
  saveConfig({.address = QStringLiteral("127.0.0.1:%1").arg(unusedPort())});
  BackgroundPrints& prints = c.get(backgroundPrintsProvider);
  int failures = 0;
  QObject::connect(&prints, &BackgroundPrints::printFailed, [&] { ++failures; });
  printSaleInBackground(c, saleId);
  ASSERT_TRUE(processEventsUntil([&] { return !releases.empty(); }));
  release();
  // Allows up to 10 seconds for the failing connection to give up. A failed print must leave the
  // list just as a successful one does.
  ASSERT_TRUE(processEventsUntil([&] { return prints.entries().empty(); }, 10'000));
  EXPECT_EQ(failures, 1);
}

TEST_F(SaleTicketWorld, WithSheetsOnABackgroundPrintIsAnA5Sheet) {
  saveConfig({.sheetA5 = true});
  // The second argument marks the system's default printer, which receives the sheet because no
  // sheet printer is named in the settings.
  system->printers = {FakeSystemPrinting::printer(QStringLiteral("Bureau"), true)};
  BackgroundPrints& prints = c.get(backgroundPrintsProvider);
  printSaleInBackground(c, saleId);
  ASSERT_TRUE(processEventsUntil([&] { return !releases.empty(); }));
  release();
  ASSERT_TRUE(processEventsUntil([&] { return prints.entries().empty(); }));
  ASSERT_EQ(system->jobs.size(), 1u);
  EXPECT_EQ(system->jobs[0].printer, QStringLiteral("Bureau"));
  EXPECT_TRUE(system->jobs[0].name.endsWith(QStringLiteral(".pdf")));
  settle();
  // The network receipt printer is still configured, so this shows that the sheet replaces the
  // receipt and is not printed in addition to it.
  EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(SaleTicketWorld, SheetsGoToTheNamedPrinterElseTheDefaultElseTheDialog) {
  // Loads the sale once and returns a copy. The query has to stay alive while events run until it
  // has loaded, and it ends with the lambda.
  const SaleView view = [&] {
    auto q = c.get(saleServiceProvider).watchSale(userIn(kStore), saleId);
    EXPECT_TRUE(processEventsUntil([&] { return q->loaded(); }));
    return **q->value();
  }();
  // The named printer is deliberately not the default one, so the first job shows that the name
  // wins.
  saveConfig({.sheetA5 = true, .sheetPrinter = QStringLiteral("Bureau")});
  system->printers = {FakeSystemPrinting::printer(QStringLiteral("Caisse"), true),
                      FakeSystemPrinting::printer(QStringLiteral("Bureau"))};
  EXPECT_TRUE(awaitTask(printSaleSheet(c, view, QStringLiteral("fr"))));
  // No installed printer has this name, so the second job falls back to the default. The sheet
  // setting saved before stays on.
  saveConfig({.sheetPrinter = QStringLiteral("Absente")});
  EXPECT_TRUE(awaitTask(printSaleSheet(c, view, QStringLiteral("fr"))));
  ASSERT_EQ(system->jobs.size(), 2u);
  EXPECT_EQ(system->jobs[0].printer, QStringLiteral("Bureau"));
  EXPECT_EQ(system->jobs[1].printer, QStringLiteral("Caisse"));
  EXPECT_EQ(system->jobs[0].name, view.sale.number + QStringLiteral(".pdf"));
  EXPECT_TRUE(system->jobs[0].pdf.startsWith("%PDF"));

  // With no printer at all the sheet goes to the system dialog, and its confirmation counts as
  // success.
  system->printers.clear();
  system->dialogConfirms = true;
  EXPECT_TRUE(awaitTask(printSaleSheet(c, view, QStringLiteral("fr"))));
  ASSERT_EQ(system->dialogs.size(), 1u);
  EXPECT_EQ(system->dialogs[0].name, view.sale.number + QStringLiteral(".pdf"));

  system->printers = {FakeSystemPrinting::printer(QStringLiteral("Caisse"), true)};
  system->printFails = true;
  EXPECT_FALSE(awaitTask(printSaleSheet(c, view, QStringLiteral("fr"))));
  // Signed out, the sheet fails as well. The printer's failure is switched off right after, so
  // this refusal comes from the missing session alone.
  auth->setSession(AuthSession{});
  system->printFails = false;
  EXPECT_FALSE(awaitTask(printSaleSheet(c, view, QStringLiteral("fr"))));
  // Still the two jobs from the start: the dialog and the two refusals added none.
  EXPECT_EQ(system->jobs.size(), 2u);
  EXPECT_TRUE(printer.jobs.empty());
}

class SaleDetailPageTest : public SaleTicketWorld {
 protected:
  std::unique_ptr<SaleDetailPageState> open(bool done) {
    auto page = std::make_unique<SaleDetailPageState>();
    // The sale and the way it was opened are set before attach, and the page is handed over once
    // it reports ready, so tests can read its values at once. True stands for a page opened right
    // after checkout.
    page->setSaleId(saleId);
    page->setDone(done);
    page->attach(c);
    EXPECT_TRUE(processEventsUntil([&] { return page->status() == QLatin1String("ready"); }));
    return page;
  }
};

TEST_F(SaleDetailPageTest, OpenedAfterCheckoutWithAutomaticPrintItPrintsOnce) {
  // Saved before the page opens, because the page decides about printing by itself once it is
  // ready.
  saveConfig({.autoPrint = true});
  auto page = open(true);
  EXPECT_EQ(page->outcome(), QStringLiteral("paid"));
  ASSERT_TRUE(processEventsUntil([&] { return !waits.empty(); }));
  EXPECT_EQ(waits, std::vector<int>{900});
  release();
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  settle();
  EXPECT_EQ(printer.jobs.size(), 1u);

  // Left before the wait is over: nothing.
  auto left = open(true);
  // Counts two waits because the first page's is still in the list of recorded delays. The new
  // page is now held inside its own.
  ASSERT_TRUE(processEventsUntil([&] { return waits.size() == 2; }));
  left.reset();
  release();
  settle();
  EXPECT_EQ(printer.jobs.size(), 1u);

  // From the history: never by itself.
  auto past = open(false);
  EXPECT_EQ(past->outcome(), QStringLiteral("past"));
  settle();
  // A page from the history does not even begin the delay, so the count stays at two.
  EXPECT_EQ(waits.size(), 2u);
  EXPECT_EQ(printer.jobs.size(), 1u);
}

TEST_F(SaleDetailPageTest, PrintShareAndTheSummary) {
  auto page = open(false);
  EXPECT_EQ(page->number(), page->sale()->sale.number);
  // 2 × 12,50 = 25,00, and 30,00 handed over leaves 5,00, as sold by sell().
  EXPECT_EQ(page->totalText(), QStringLiteral("25,00\u00A0DH"));
  EXPECT_EQ(page->changeText(), QStringLiteral("5,00\u00A0DH"));
  EXPECT_EQ(page->methodLine(), QStringLiteral("Espèces"));
  EXPECT_TRUE(page->refundedText().isEmpty());
  ASSERT_NE(page->receipt(), nullptr);
  EXPECT_EQ(page->receiptWidth(), 384);
  EXPECT_TRUE(awaitTask(page->printNow()));
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));

  awaitTask(page->shareNow());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(QUrl::RemoveQuery), QStringLiteral("https://wa.me/"));
  // mid(5) drops the "text=" in front of the message. The query is taken fully encoded and decoded
  // afterwards, so line breaks and special characters are compared as the chat would receive them.
  EXPECT_EQ(QUrl::fromPercentEncoding(opened[0].query(QUrl::FullyEncoded).mid(5).toLatin1()), page->shareText());
  // The click-to-chat base is the one setting the reminders and the Z report read; one that is
  // no https address leaves the default.
  awaitTask(db->writeSetting(QString::fromLatin1(kChatBaseSetting), QStringLiteral(" https://chat.example/send ")));
  awaitTask(page->shareNow());
  awaitTask(db->writeSetting(QString::fromLatin1(kChatBaseSetting), QStringLiteral("javascript:alert(1)")));
  awaitTask(page->shareNow());
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[1].toString(QUrl::RemoveQuery), QStringLiteral("https://chat.example/send"));
  EXPECT_EQ(QUrl::fromPercentEncoding(opened[1].query(QUrl::FullyEncoded).mid(5).toLatin1()), page->shareText());
  EXPECT_EQ(opened[2].toString(QUrl::RemoveQuery), QStringLiteral("https://wa.me/"));

  // A failing print says so.
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  printer.close();
  saveConfig({.address = QStringLiteral("127.0.0.1:%1").arg(unusedPort())});
  QStringList problems;
  QObject::connect(page.get(), &SaleDetailPageState::problem, [&](const QString& text) { problems << text; });
  // The result is false and the user is told through the problem signal, once.
  EXPECT_FALSE(awaitTask(page->printNow()));
  EXPECT_EQ(problems, QStringList{fr->printError()});
}

// The invoice dialog starts with the sale's customer; a sale without one gives empty texts.
TEST_F(SaleDetailPageTest, TheSalesCustomerForTheInvoice) {
  auto none = open(false);
  EXPECT_EQ(none->customerName(), QString());
  EXPECT_EQ(none->customerPhone(), QString());
  // open() shows whatever saleId holds, so the new sale has to replace the fixture's before the
  // second page is opened. The first page keeps its own sale.
  saleId = sell(QStringLiteral("Karim Alaoui"), QStringLiteral("0612345678"));
  auto named = open(false);
  EXPECT_EQ(named->customerName(), QStringLiteral("Karim Alaoui"));
  EXPECT_EQ(named->customerPhone(), QStringLiteral("0612345678"));
}

TEST_F(SaleDetailPageTest, CancellingOnceThenAgainSaysItIsCancelled) {
  auto page = open(false);
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  QStringList problems, dones;
  QObject::connect(page.get(), &SaleDetailPageState::problem, [&](const QString& text) { problems << text; });
  QObject::connect(page.get(), &SaleDetailPageState::doneNotice, [&](const QString& text) { dones << text; });
  int confirms = 0;
  QObject::connect(page.get(), &SaleDetailPageState::confirmCancelWanted, [&] { ++confirms; });
  // Asking and cancelling are two steps: this one only emits the request for confirmation, and
  // cancelNow() below does the work.
  page->cancelChecked();  // nobody current: allowed
  EXPECT_EQ(confirms, 1);
  awaitTask(page->cancelNow());
  EXPECT_EQ(dones, QStringList{fr->saleCancelled()});
  // The page learns of the cancellation from the sale it watches, so its state follows a little
  // after the task has ended.
  ASSERT_TRUE(processEventsUntil([&] { return page->cancelled(); }));
  EXPECT_EQ(page->outcome(), QStringLiteral("cancelled"));
  // A second device's page, still showing it as completed, cancels again.
  awaitTask(page->cancelNow());
  // A single message also shows that the first cancellation reported no problem.
  EXPECT_EQ(problems, QStringList{fr->saleAlreadyCancelled()});
}

TEST_F(SaleDetailPageTest, ASaleWithARefundCannotBeCancelled) {
  auto page = open(false);
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  QStringList problems;
  QObject::connect(page.get(), &SaleDetailPageState::problem, [&](const QString& text) { problems << text; });
  const QString line = page->sale()->lines.front().id;
  // Takes back 1000 thousandths, one of the two units sold, which makes 12,50.
  awaitTask(c.get(saleServiceProvider)
                .refund(userIn(kStore), method(QStringLiteral("m"), QStringLiteral("Espèces"), QStringLiteral("cash")),
                        {{line, 1000}}, QString(), saleId));
  // Waits until the page has seen the refund. The refusal below then leaves the sale as it was and
  // gives its reason through the problem signal.
  ASSERT_TRUE(processEventsUntil([&] { return page->hasRefunds(); }));
  EXPECT_EQ(page->refundedText(), QStringLiteral("12,50\u00A0DH"));
  awaitTask(page->cancelNow());
  EXPECT_EQ(problems, QStringList{fr->errorHasRefunds()});
}

// Photos of the sold lines: one per line whose file is still in the photo folder; a line
// without a picture, or whose file is gone, shows none.
TEST_F(SaleDetailPageTest, ThumbnailsOnlyForPhotosStillThere) {
  QTemporaryDir photos;
  // Has to be replaced before the page opens, since the page looks for the pictures in this
  // folder.
  c.override(productImagesDirProvider, std::make_shared<QString>(photos.path()));
  QFile kept(photos.filePath(QStringLiteral("p_1.jpg")));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  // Not a real picture: the page checks that the file exists and does not decode it.
  kept.write("jpeg");
  kept.close();
  CheckoutInput input;
  input.depotId = kDepot;
  // One line with its photo, one whose file was never written and one without a picture. They have
  // no product id, so they are sold as free lines with the picture's name in their own name.
  for (const char* picture : {"p_1.jpg", "p_gone.jpg", ""}) {
    CartLine line;
    line.key = line.name = QStringLiteral("free ") + QLatin1String(picture);
    line.qtyMilli = 1000;
    line.unitPrice = 100;
    if (*picture) line.imagePath = QString::fromLatin1(picture);
    input.lines.push_back(line);
  }
  // Three lines at 100 each, paid exactly.
  input.payments = {PaymentInput{QStringLiteral("m"), QStringLiteral("Espèces"), PaymentKind::cash, 300}};
  saleId = awaitTask(c.get(saleServiceProvider).checkout(userIn(kStore), input));
  auto page = open(false);
  ASSERT_EQ(page->thumbnails().size(), 1);
  const QVariantMap thumbnail = page->thumbnails().front().toMap();
  EXPECT_EQ(thumbnail.value(QStringLiteral("name")).toString(), QStringLiteral("free p_1.jpg"));
  // The source is a local file address built from the folder and the stored file name, which a
  // view can load directly.
  EXPECT_EQ(thumbnail.value(QStringLiteral("source")).toUrl(), QUrl::fromLocalFile(kept.fileName()));
}

TEST(SaleDetailPageLayoutTest, TheDeskLayoutStartsAt760) {
  // 759 is the last width with the narrow layout, so the limit itself already belongs to the desk.
  EXPECT_FALSE(SaleDetailPageState::isDesk(759));
  EXPECT_TRUE(SaleDetailPageState::isDesk(760));
}

}  // namespace
