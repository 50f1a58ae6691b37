/*
 * Drives the list, the document, saving a quote and invoicing a sale against the services and
 * database of a shared fixture. Query results arrive through the event loop, so tests wait with
 * processEventsUntil() before reading a state, and awaitTask() runs a coroutine to its end.
 * Signals are collected by lambdas connected before the action, and refuse() makes a kind of
 * database statement fail to reach the error paths. Quantities are in thousandths and rates in
 * hundredths of a percent: 1000 is one piece, 2000 as a rate is 20 %.
 */
#include "features/pos/application/invoices/invoices_state.h"

#include <gtest/gtest.h>

#include "features/pos/application/invoices/invoice_dialogs_state.h"
#include "features/pos/application/invoices/invoices_test_fixture.h"
#include "l10n/app_localizations.h"

namespace {

using namespace SalesWorld;

// Derives from the fixture of the same name in invoices_test, adding only a wait for a loaded
// document.
class InvoicesStateTest : public invoices_test::InvoicesStateTest {
 protected:
  // Returns void because ASSERT_TRUE can only be used in such a function.
  void loadedIn(InvoiceDetailState& detail) {
    ASSERT_TRUE(processEventsUntil([&] { return detail.loaded(); }));
  }
};

// --- The lists ---

TEST_F(InvoicesStateTest, EachTabListsItsKindAndOnlyQuotesShowAStatus) {
  const Invoice q = quote({line("a", QStringLiteral("P1"), 1000, 1200)});
  const Invoice inv = awaitTask(c.get(invoiceServiceProvider)
                                    .invoiceSale(user, std::nullopt, std::nullopt, QStringLiteral("Karim"),
                                                 std::nullopt, sale(QStringLiteral("s-1"))));
  InvoiceListState quotes(c, kQuoteKind);
  InvoiceListState invoices(c, kInvoiceKind);
  // The language is fixed so that the expected status texts do not hang on the preferences.
  quotes.setLanguage(QStringLiteral("en"));
  invoices.setLanguage(QStringLiteral("en"));
  // Both queries answer on their own time, so the test waits until neither list is empty before it
  // indexes the rows.
  ASSERT_TRUE(processEventsUntil([&] { return !quotes.empty() && !invoices.empty(); }));
  ASSERT_EQ(quotes.rows().size(), 1);
  const QVariantMap qr = quotes.rows()[0].toMap();
  EXPECT_EQ(qr["number"], q.number);
  EXPECT_EQ(qr["subtitle"], QStringLiteral("Samira  ·  05/03/2025 09:04  ·  Open"));
  EXPECT_EQ(qr["location"], QStringLiteral("/invoices/") + q.id);
  const QVariantMap ir = invoices.rows()[0].toMap();
  EXPECT_EQ(ir["number"], inv.number);
  EXPECT_EQ(ir["subtitle"], QStringLiteral("Karim  ·  05/03/2025 09:04"));
  EXPECT_EQ(ir["total"], MoneyFormatter(QStringLiteral("en")).format(inv.totalTtc));

  // A status change shows in the list at once.
  awaitTask(c.get(invoiceServiceProvider).setStatus(user, q.id, kQuoteConverted));
  // Nothing is reloaded by hand: the open query must bring the new status, and rows() is read
  // afresh on each pass.
  EXPECT_TRUE(processEventsUntil(
      [&] { return quotes.rows()[0].toMap()["subtitle"].toString().endsWith(QStringLiteral("Turned into a sale")); }));

  // Signed out: nothing.
  auth->setSession(AuthSession{});
  // The states themselves stay alive; it is the query tied to the user that drops its rows when
  // the session ends.
  EXPECT_TRUE(processEventsUntil([&] { return quotes.empty() && invoices.empty(); }));
}

// --- One document ---

TEST_F(InvoicesStateTest, ADocumentWithItsLinesDiscountAndRates) {
  // The 20 % line is given first and the 7 % one second, so the order of the tax rows below cannot
  // come from the order of the lines.
  const Invoice q =
      quote({line("a", QStringLiteral("P1"), 333, 100, 2000), line("b", std::nullopt, 1000, 1070, 700)}, 10);
  InvoiceDetailState detail(c, q.id);
  detail.setLanguage(QStringLiteral("en"));
  loadedIn(detail);
  const MoneyFormatter money(QStringLiteral("en"));
  EXPECT_TRUE(detail.isQuote());
  EXPECT_EQ(detail.kindLabel(), "Quote");
  EXPECT_EQ(detail.statusText(), "Open");
  EXPECT_TRUE(detail.canConvert());
  EXPECT_EQ(detail.saleLocation(), QString());
  ASSERT_EQ(detail.lines().size(), 2);
  const QVariantMap first = detail.lines()[0].toMap();
  // 333 thousandths of 100 is 33.3, which is shown as 33.
  EXPECT_EQ(first["amount"], money.format(33));
  // The quantity keeps its decimal comma in English too, since Qty::format is given no language.
  EXPECT_EQ(first["subtitle"], QStringLiteral("0,333 × ") + money.format(100));
  EXPECT_EQ(detail.discountText(), QStringLiteral("- ") + money.format(10));
  ASSERT_EQ(detail.taxRows().size(), 2);
  EXPECT_EQ(detail.taxRows()[0].toMap()["title"], "TVA 7 %");
  EXPECT_EQ(detail.taxRows()[1].toMap()["title"], "TVA 20 %");
  // The expected totals come from the same service functions, so these checks cover how the page
  // picks and formats the figures, not the arithmetic.
  const InvoiceTotals t = InvoiceService::totals(InvoiceService::linesOf(q), 10);
  EXPECT_EQ(detail.totalText(), money.format(t.ttc()));
  // In English the labels carry no direction marks, so plain joined text matches exactly.
  EXPECT_EQ(detail.totalSubtitle(),
            QStringLiteral("HT ") + money.format(t.ht()) + QStringLiteral("  ·  TVA ") + money.format(t.tax()));
  EXPECT_EQ(detail.totalTitle(), lookupAppLocalizations(QLocale(QStringLiteral("en")))->docTotal() + " TTC");

  // No discount: no row. An invoice from a sale: no status, the way back to the receipt.
  const Invoice inv = awaitTask(c.get(invoiceServiceProvider)
                                    .invoiceSale(user, std::nullopt, QStringLiteral("0015"), QStringLiteral("Karim"),
                                                 std::nullopt, sale(QStringLiteral("s-2"))));
  InvoiceDetailState invoice(c, inv.id);
  loadedIn(invoice);
  EXPECT_EQ(invoice.discountText(), QString());
  EXPECT_EQ(invoice.statusText(), QString());
  EXPECT_FALSE(invoice.canConvert());
  EXPECT_EQ(invoice.iceLine(), "ICE 0015");
  EXPECT_EQ(invoice.saleLocation(), "/sale/s-2");
}

TEST_F(InvoicesStateTest, AnUnknownIdStaysLoading) {
  InvoiceDetailState detail(c, QStringLiteral("nowhere"));
  // The condition never holds, so events are processed until the limit of 200 is reached, giving
  // the query its chance to answer.
  processEventsUntil([] { return false; }, 200);
  EXPECT_FALSE(detail.loaded());
  EXPECT_EQ(detail.pdfDocument(), std::nullopt);
  // With no document loaded canConvert() is false, so both calls return before they write anything
  // or touch the till.
  detail.toSale();
  detail.cancelQuote();
  EXPECT_EQ(c.get(cartProvider).value().size(), 0u);
}

TEST_F(InvoicesStateTest, AQuoteTurnedIntoASaleFillsTheTillAndLeavesForIt) {
  // The till starts with another customer and an old line, so the test shows what the quote
  // replaces and what it leaves: only the seller stays.
  CartExtras held;
  held.customerId = QStringLiteral("other");
  held.customerName = QStringLiteral("Other");
  held.sellerName = QStringLiteral("Amine");
  c.get(cartExtrasProvider).set(held);
  c.get(cartProvider).load({line("old", std::nullopt, 1000, 100)});
  // Two lines share product P1 and the third has no product, which covers the ways a cart key is
  // formed.
  const Invoice q = quote({line("a", QStringLiteral("P1"), 1000, 1200), line("b", QStringLiteral("P1"), 2000, 1100),
                           line("c", std::nullopt, 1500, 3000)},
                          250);
  InvoiceDetailState detail(c, q.id);
  loadedIn(detail);
  QList<std::pair<QString, bool>> moves;
  // Connected before the task runs, because navigate() is emitted inside it and would otherwise be
  // missed.
  QObject::connect(&detail, &InvoiceDetailState::navigate,
                   [&](const QString& location, bool replace) { moves << std::make_pair(location, replace); });
  awaitTask(detail.turnIntoSale());
  const std::vector<CartLine>& cart = c.get(cartProvider).value();
  ASSERT_EQ(cart.size(), 3u);
  // The first line of a product takes the product id as its key. The repeated product and the line
  // without one take "q", the quote's id and their position counted from 0, hence -1 and -2.
  EXPECT_EQ(cart[0].key, "P1");
  EXPECT_EQ(cart[1].key, QStringLiteral("q") + q.id + QStringLiteral("-1"));  // the same product, a line of its own
  EXPECT_EQ(cart[1].qtyMilli, 2000);
  EXPECT_EQ(cart[2].key, QStringLiteral("q") + q.id + QStringLiteral("-2"));
  const CartExtras& extras = c.get(cartExtrasProvider).value();
  EXPECT_EQ(extras.customerId, std::nullopt);
  EXPECT_EQ(extras.customerName, "Samira");
  EXPECT_EQ(extras.customerPhone, QString());
  EXPECT_EQ(extras.discountValue, q.discount);
  // The quote stores its discount as an amount, here 250, so it must not be read as a percentage
  // in the till.
  EXPECT_FALSE(extras.discountIsPercent);
  EXPECT_EQ(extras.sellerName, "Amine");
  EXPECT_EQ(moves, (QList<std::pair<QString, bool>>{{"/pos", true}}));
  // Back on the page: converted, no buttons.
  ASSERT_TRUE(processEventsUntil([&] { return detail.invoice()->status == kQuoteConverted; }));
  detail.setLanguage(QStringLiteral("en"));
  EXPECT_EQ(detail.statusText(), "Turned into a sale");
  EXPECT_FALSE(detail.canConvert());
}

TEST_F(InvoicesStateTest, AFailedStatusChangeIsToldAndLoggedAndTheTillIsNotShown) {
  const Invoice q = quote({line("a", QStringLiteral("P1"), 1000, 1200)});
  // The till's cart, which a quote left open must not take over.
  CartExtras held;
  held.customerId = QStringLiteral("other");
  held.customerName = QStringLiteral("Other");
  c.get(cartExtrasProvider).set(held);
  c.get(cartProvider).load({line("old", std::nullopt, 1000, 100)});
  InvoiceDetailState detail(c, q.id);
  loadedIn(detail);
  int failures = 0;
  int moves = 0;
  QObject::connect(&detail, &InvoiceDetailState::failed, [&] { ++failures; });
  QObject::connect(&detail, &InvoiceDetailState::navigate, [&] { ++moves; });
  // Set up after the quote is stored and loaded, so the statement it stops is the status change.
  refuse("UPDATE");
  awaitTask(detail.turnIntoSale());
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(moves, 0);
  // A failed write must release the page, or the cancel() further down would return at once and
  // the second failure would never be counted.
  EXPECT_FALSE(detail.busy());
  EXPECT_TRUE(crashLog().contains(QStringLiteral("refused")));
  // Cart and extras are checked apart, since they are filled by two separate calls after the
  // status write.
  ASSERT_EQ(c.get(cartProvider).value().size(), 1u);
  EXPECT_EQ(c.get(cartProvider).value()[0].key, "old");
  EXPECT_EQ(c.get(cartExtrasProvider).value(), held);
  awaitTask(detail.cancel());
  EXPECT_EQ(failures, 2);
  // The refused writes leave the row as it was, so the quote can still be converted or cancelled
  // later.
  EXPECT_EQ(detail.invoice()->status, kQuoteOpen);
}

TEST_F(InvoicesStateTest, CancellingAQuote) {
  const Invoice q = quote({line("a", QStringLiteral("P1"), 1000, 1200)});
  InvoiceDetailState detail(c, q.id);
  loadedIn(detail);
  awaitTask(detail.cancel());
  ASSERT_TRUE(processEventsUntil([&] { return detail.invoice()->status == kQuoteCancelled; }));
  EXPECT_FALSE(detail.canConvert());
  EXPECT_TRUE(c.get(cartProvider).value().empty());
}

// --- Quote from the cart ---

TEST_F(InvoicesStateTest, SavingTheCartAsAQuoteEmptiesTheTill) {
  CartExtras extras;
  extras.customerId = QStringLiteral("c1");
  extras.customerName = QStringLiteral("Samira");
  // As a percentage, 1000 stands for 10 %. Of the 1005 in the cart that is 100.5, stored on the
  // quote as the amount 101.
  extras.discountValue = 1000;
  extras.discountIsPercent = true;
  extras.note = QStringLiteral("à livrer");
  extras.sellerName = QStringLiteral("Amine");
  c.get(cartExtrasProvider).set(extras);
  c.get(cartProvider).load({line("k", QStringLiteral("P1"), 1000, 1005)});
  QuoteSaveState state(c);
  QStringList saved;
  QObject::connect(&state, &QuoteSaveState::saved,
                   [&](const QString& number, const QString& location) { saved << number << location; });
  ASSERT_TRUE(state.begin());
  EXPECT_EQ(state.initialName(), "Samira");
  // A name made of spaces counts as no name.
  EXPECT_FALSE(state.canSave(QStringLiteral("   ")));
  awaitTask(state.saveQuote(QStringLiteral("Samira")));
  ASSERT_EQ(saved.size(), 2);
  EXPECT_TRUE(saved[0].startsWith(QStringLiteral("DV-")));
  // Reads the table directly, so the checks see what was stored and not what a state shows.
  const std::vector<Invoice> quotes =
      awaitTask(db->run<std::vector<Invoice>>([](Db& d) { return d.selectAll<InvoicesTable>(QString(), {}); }));
  ASSERT_EQ(quotes.size(), 1u);
  EXPECT_EQ(saved[1], QStringLiteral("/invoices/") + quotes[0].id);
  EXPECT_EQ(quotes[0].customerId, "c1");  // the ticket's name left unchanged
  EXPECT_EQ(quotes[0].discount, 101);     // (1005 × 1000 + 5000) / 10000
  EXPECT_EQ(quotes[0].note, "à livrer");
  EXPECT_TRUE(c.get(cartProvider).value().empty());
  // Emptying the till clears the customer but keeps the seller for the next ticket.
  EXPECT_EQ(c.get(cartExtrasProvider).value().customerName, std::nullopt);
  EXPECT_EQ(c.get(cartExtrasProvider).value().sellerName, "Amine");
}

TEST_F(InvoicesStateTest, APickedCustomerIsForgottenOnceTheNameIsTyped) {
  c.get(cartProvider).load({line("k", QStringLiteral("P1"), 1000, 500)});
  QuoteSaveState state(c);
  ASSERT_TRUE(state.begin());
  state.picked(QVariantMap{{"id", "c1"}, {"name", "Samira"}, {"phone", "0612"}});
  // Typing after a pick breaks the link to the picked customer: the quote keeps the typed name but
  // must not point to c1, whose name may differ.
  state.typed();
  awaitTask(state.saveQuote(QStringLiteral("Samira B")));
  const std::vector<Invoice> quotes =
      awaitTask(db->run<std::vector<Invoice>>([](Db& d) { return d.selectAll<InvoicesTable>(QString(), {}); }));
  ASSERT_EQ(quotes.size(), 1u);
  EXPECT_EQ(quotes[0].customerId, std::nullopt);
  EXPECT_EQ(quotes[0].customerName, "Samira B");
}

TEST_F(InvoicesStateTest, AQuoteThatCannotBeWrittenKeepsTheCart) {
  c.get(cartProvider).load({line("k", QStringLiteral("P1"), 1000, 500)});
  QuoteSaveState state(c);
  int failures = 0, saved = 0;
  QObject::connect(&state, &QuoteSaveState::failed, [&] { ++failures; });
  QObject::connect(&state, &QuoteSaveState::saved, [&] { ++saved; });
  // Saving a quote inserts a row, so here it is the INSERT that is refused, not an UPDATE.
  refuse("INSERT");
  awaitTask(state.saveQuote(QStringLiteral("Samira")));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(saved, 0);
  // The cart may be emptied only after the quote is stored; otherwise a failed save would lose the
  // ticket.
  EXPECT_EQ(c.get(cartProvider).value().size(), 1u);
  EXPECT_TRUE(crashLog().contains(QStringLiteral("refused")));
  EXPECT_FALSE(state.busy());
  // An empty cart asks nothing.
  c.get(cartProvider).clear();
  EXPECT_FALSE(state.begin());
}

// --- Invoice from a sale ---

TEST_F(InvoicesStateTest, ASalesInvoiceIsMadeOnceThenOpened) {
  const QString saleId = sale(QStringLiteral("s-1"));
  InvoiceFromSaleState state(c);
  QStringList asked, opened;
  QObject::connect(&state, &InvoiceFromSaleState::askCustomer, [&](const QString& id) { asked << id; });
  QObject::connect(&state, &InvoiceFromSaleState::open, [&](const QString& location) { opened << location; });
  // The sale has no invoice yet, so find() asks for the customer and opens nothing.
  awaitTask(state.find(saleId));
  EXPECT_EQ(asked, QStringList{saleId});
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_FALSE(state.canMake(QStringLiteral("  ")));
  // The optional fields are given as empty or as a single space; both must be stored as missing,
  // not as blank text.
  awaitTask(state.makeInvoice(saleId, QStringLiteral("Karim"), QString(), QStringLiteral(" "), QString()));
  ASSERT_EQ(opened.size(), 1);
  const std::optional<Invoice> made = awaitTask(c.get(invoiceServiceProvider).forSale(user, saleId));
  ASSERT_TRUE(made);
  EXPECT_EQ(opened[0], QStringLiteral("/invoices/") + made->id);
  EXPECT_EQ(made->customerIce, std::nullopt);
  EXPECT_EQ(made->customerAddress, std::nullopt);
  EXPECT_EQ(made->customerPhone, std::nullopt);
  // Asked again: the existing invoice opens, without a dialog.
  awaitTask(state.find(saleId));
  EXPECT_EQ(asked.size(), 1);
  // The second entry equals the first, so the same invoice was opened again and no new one was
  // made.
  EXPECT_EQ(opened, (QStringList{opened[0], opened[0]}));
}

TEST_F(InvoicesStateTest, ACancelledSaleGetsNoInvoiceAndTheFailureIsTold) {
  // The sale exists but is cancelled, so the refusal comes from its status and not from an unknown
  // id.
  const QString saleId = sale(QStringLiteral("s-c"), QStringLiteral("cancelled"));
  InvoiceFromSaleState state(c);
  int failures = 0, opened = 0;
  QObject::connect(&state, &InvoiceFromSaleState::failed, [&] { ++failures; });
  QObject::connect(&state, &InvoiceFromSaleState::open, [&] { ++opened; });
  awaitTask(state.makeInvoice(saleId, QStringLiteral("Karim"), QString(), QString(), QString()));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(invoiceRows(), 0);
  EXPECT_FALSE(crashLog().isEmpty());
  // Not on screen any more: nothing is made.
  state.setOnScreen(false);
  // This sale is a fresh one that is not cancelled, so only being off screen can explain why no
  // row appears.
  awaitTask(state.makeInvoice(sale(QStringLiteral("s-2")), QStringLiteral("Karim"), QString(), QString(), QString()));
  EXPECT_EQ(invoiceRows(), 0);
}

}  // namespace
