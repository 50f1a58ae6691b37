/*
 * Checks the rules behind the stock document screens without a database: the form model, the
 * purchase sheet, the actions and failure texts of the detail page, and the printed texts.
 * Submissions run against FakeStock, whose steps the form calls in the order save draft, validate,
 * pay. The outcome and the fake's counters together show how far a submission got and what it
 * repeated. Quantities are in thousandths and amounts in hundredths.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/money/money.h"
#include "features/stock/application/stock_document/document_detail_rules.h"
#include "features/stock/application/stock_document/document_form_model.h"
#include "features/stock/application/stock_document/document_print_data.h"
#include "l10n/app_localizations.h"
#include "tests/support/event_loop.h"

namespace {

// The name is built from the id because the failure messages are expected to name "Produit p1".
Product product(const QString& id, qint64 purchase = 0, qint64 sale = 0, const QString& unit = "piece") {
  Product p;
  p.id = id;
  p.nameFr = "Produit " + id;
  p.unit = unit;
  p.purchasePrice = purchase;
  p.salePrice = sale;
  return p;
}

// The caller owns the texts and must keep them alive while comparing with them.
std::unique_ptr<AppLocalizations> lang(const char* code = "en") {
  return lookupAppLocalizations(QLocale(QString(code)));
}

// Counts what a submission writes; validate fails while `failures` is above 0.
struct FakeStock {
  int drafts = 0;
  int validations = 0;
  int failures = 0;
  bool payFails = false;
  std::vector<std::optional<QString>> passedIds;
  std::vector<std::tuple<qint64, QString, QString, QString>> payments;

  // The steps hold a pointer to this object, so the fake must outlive every submission that uses
  // them.
  DocumentFormSteps steps() {
    DocumentFormSteps s;
    s.saveDraft = [this](StockDocInput, std::optional<QString> id) -> QCoro::Task<QString> {
      passedIds.push_back(id);
      // Only a save without an id counts as a new draft. A given id is handed back unchanged, so
      // drafts stays at 1 when a submission is retried on the same document.
      if (!id) ++drafts;
      co_return id.value_or(QStringLiteral("d%1").arg(drafts));
    };
    s.validate = [this](QString) -> QCoro::Task<QString> {
      if (failures > 0) {
        // Each refusal uses up one failure, so failures = 1 fails the first attempt and lets the
        // second pass. The 500 in the exception is the available stock, shown as 0,5.
        --failures;
        throw StockException(StockErrorCode::insufficientStock, QStringLiteral("p1"), 500);
      }
      ++validations;
      co_return QStringLiteral("BE-2025-000012");
    };
    s.pay = [this](qint64 amount, FormPaymentMethod method, QString supplier, QString note) -> QCoro::Task<void> {
      // Throws before recording, so a failed payment leaves payments empty.
      if (payFails) throw std::runtime_error("refused");
      payments.emplace_back(amount, method.id, supplier, note);
      co_return;
    };
    return s;
  }
};

}  // namespace

TEST(DocumentForm, ThreeScansOfOneCodeGiveOneLineOfThree) {
  DocumentFormModel form(StockDocType::exit);
  for (int i = 0; i < 3; ++i) form.addProduct(product("p1"));
  ASSERT_EQ(form.lines.size(), 1u);
  EXPECT_EQ(form.lines[0].qtyText, "3");
  EXPECT_TRUE(form.lines[0].amountText.isEmpty());
}

TEST(DocumentForm, StartsOnItsTypeAndReason) {
  EXPECT_EQ(DocumentFormModel().type(), StockDocType::entry);
  EXPECT_EQ(DocumentFormModel().reason, StockReason::purchase);
  // An exit starts without a reason; the user has to choose one before it can be validated.
  EXPECT_FALSE(DocumentFormModel(StockDocType::exit).reason.has_value());
}

TEST(DocumentForm, AmountsPerType) {
  struct Case {
    StockDocType type;
    QString amount;
    bool unitCost;
    bool unitPrice;
  };
  // An entry takes the purchase price as its cost and a delivery takes the sale price. Exits and
  // transfers carry neither, so both fields must be absent from the input, not merely 0.
  const Case cases[] = {{StockDocType::entry, "10,50", true, false},
                        {StockDocType::delivery, "20,00", false, true},
                        {StockDocType::exit, "", false, false},
                        {StockDocType::transfer, "", false, false}};
  for (const Case& c : cases) {
    DocumentFormModel form(c.type);
    form.addProduct(product("p1", 1050, 2000));
    EXPECT_EQ(form.lines[0].amountText, c.amount) << int(c.type);
    const StockDocInput in = form.input("dep");
    EXPECT_EQ(in.lines[0].unitCost.has_value(), c.unitCost);
    EXPECT_EQ(in.lines[0].unitPrice.has_value(), c.unitPrice);
  }
  // A purchase price of 0 leaves the cost empty; it counts as 0.
  DocumentFormModel entry(StockDocType::entry);
  entry.addProduct(product("p2", 0));
  EXPECT_TRUE(entry.lines[0].amountText.isEmpty());
  EXPECT_EQ(entry.input("dep").lines[0].unitCost, 0);
}

TEST(DocumentForm, RunningAndPurchaseTotals) {
  DocumentFormModel form(StockDocType::entry);
  form.addProduct(product("a", 1050, 0, "kg"));
  form.addProduct(product("b", 300, 0, "kg"));
  form.lines[0].qtyText = "2";
  form.lines[1].qtyText = "1,5";
  // 2 × 10,50 + 1,5 × 3,00 = 21,00 + 4,50 = 25,50.
  EXPECT_EQ(form.runningTotal(), 2550);
  EXPECT_EQ(form.purchaseTotal(), 2550);
  // A piece refuses decimals: the running total still counts 1.5, the purchase total 0.
  form.lines[1].product.unit = "piece";
  EXPECT_EQ(form.runningTotal(), 2550);
  EXPECT_EQ(form.purchaseTotal(), 2100);
  // The line the purchase total left out is the one the check marks, so the user can see why the
  // two totals differ.
  EXPECT_EQ(form.check("dep").quantity[1], l10n::MessageKey("errorQuantity"));
}

TEST(DocumentForm, ClientChecks) {
  DocumentFormModel transfer(StockDocType::transfer);
  // Without any source depot both depots are reported in one pass. Passing one to check() clears
  // only the source error.
  DocumentFormChecks checks = transfer.check(std::nullopt);
  EXPECT_EQ(checks.depot, l10n::MessageKey("errorDepotRequired"));
  EXPECT_EQ(checks.targetDepot, l10n::MessageKey("errorDepotRequired"));
  EXPECT_TRUE(transfer.check(QString("default")).depot.isEmpty());

  DocumentFormModel delivery(StockDocType::delivery);
  delivery.partyName = "   ";
  delivery.addProduct(product("p1", 0, 100));
  delivery.lines[0].amountText = "abc";
  delivery.lines[0].qtyText = "0";
  // All faults are gathered at once, per field and per line index, so one bad field does not hide
  // another.
  checks = delivery.check(QString("dep"));
  EXPECT_EQ(checks.customer, l10n::MessageKey("errorRequired"));
  EXPECT_EQ(checks.amount[0], l10n::MessageKey("errorAmount"));
  EXPECT_EQ(checks.quantity[0], l10n::MessageKey("errorQuantity"));
  EXPECT_FALSE(checks.ok());

  DocumentFormModel exit(StockDocType::exit);
  // What only validation demands is kept apart from check(). The empty document is reported first,
  // and the missing reason only once there is a line.
  EXPECT_EQ(exit.validationRefusal(), l10n::MessageKey("errorEmptyDocument"));
  exit.addProduct(product("p1"));
  EXPECT_EQ(exit.validationRefusal(), l10n::MessageKey("errorReasonRequired"));
  exit.reason = StockReason::loss;
  EXPECT_TRUE(exit.validationRefusal().isEmpty());
  EXPECT_TRUE(exit.check(QString("dep")).ok());
}

TEST(DocumentForm, EmptyDraftIsSavedButNotValidated) {
  FakeStock stock;
  auto en = lang();
  DocumentFormModel form(StockDocType::entry);
  SubmitOutcome out = awaitTask(form.submit(stock.steps(), "dep", true, QStringLiteral("en")));
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::refused);
  EXPECT_EQ(out.banner, en->errorEmptyDocument());
  // The refusal comes before the first step, so nothing was written. The same form then saves as a
  // draft, and its id "d1" shows it is the first one.
  EXPECT_EQ(stock.drafts, 0);
  out = awaitTask(form.submit(stock.steps(), "dep", false, QStringLiteral("en")));
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::saved);
  EXPECT_EQ(out.documentId, "d1");
}

TEST(DocumentForm, RetryAfterFailedValidationKeepsTheDraft) {
  FakeStock stock;
  stock.failures = 1;
  auto en = lang();
  DocumentFormModel form(StockDocType::exit);
  form.reason = StockReason::loss;
  form.addProduct(product("p1"));
  SubmitOutcome out = awaitTask(form.submit(stock.steps(), "dep", true, QStringLiteral("en")));
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::failed);
  // The form knows the product of its line, so it can put the name in place of the id the
  // exception carries.
  EXPECT_EQ(out.banner, "Not enough stock for Produit p1 (available: 0,5).");
  EXPECT_FALSE(form.busy());
  out = awaitTask(form.submit(stock.steps(), "dep", true, QStringLiteral("en")));
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::validated);
  EXPECT_EQ(out.documentId, "d1");
  EXPECT_EQ(stock.drafts, 1);
  ASSERT_EQ(stock.passedIds.size(), 2u);
  // The first attempt saved the draft before validation failed, and the form kept its id. The
  // retry passes that id, so no second draft is made.
  EXPECT_EQ(stock.passedIds[1], QString("d1"));
  // Validated once: a further press books nothing.
  out = awaitTask(form.submit(stock.steps(), "dep", true, QStringLiteral("en")));
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::refused);
  EXPECT_EQ(stock.validations, 1);
}

TEST(DocumentForm, NonStockFailureShowsErrorUnknown) {
  FakeStock stock;
  auto en = lang();
  DocumentFormSteps steps = stock.steps();
  steps.validate = [](QString) -> QCoro::Task<QString> {
    throw std::runtime_error("disk");
    // Not reached, but the co_return makes the lambda a coroutine. The exception is then held in
    // the task and raised when it is awaited, as with a real step.
    co_return QString();
  };
  DocumentFormModel form(StockDocType::transfer);
  form.addProduct(product("p1"));
  const SubmitOutcome out = awaitTask(form.submit(steps, "dep", true, QStringLiteral("en")));
  // The transfer has no target depot, yet the submission reaches validation: submit() does not run
  // check(), which is the caller's task.
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::failed);
  EXPECT_EQ(out.banner, en->errorUnknown());
  // The draft saved before the failure keeps its id for the next attempt.
  EXPECT_EQ(form.documentId(), QString("d1"));
}

TEST(DocumentForm, PurchasePaysTheSupplierWithTheNumberAsNote) {
  FakeStock stock;
  auto en = lang();
  DocumentFormModel form(StockDocType::entry);
  form.addProduct(product("p1", 10000));
  // The total is optional because it can be too large to hold, so it must have a value before it
  // is dereferenced. The form has no supplier yet; the one picked in the sheet reaches the form
  // through result().
  PurchaseSheetModel sheet(*form.purchaseTotal(), std::nullopt, std::nullopt,
                           {{"credit", "Crédit", "credit"}, {"cash", "Espèces", "cash"}});
  sheet.pickSupplier({"s1", "Fournisseur", QString("0600")});
  sheet.setPaidText("40");
  const SubmitOutcome out = awaitTask(form.submit(stock.steps(), "dep", true, QStringLiteral("en"), sheet.result()));
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::validated);
  ASSERT_EQ(stock.payments.size(), 1u);
  // 40,00 in hundredths, with the number returned by validate as the note.
  EXPECT_EQ(stock.payments[0],
            std::make_tuple(qint64(4000), QString("cash"), QString("s1"), QString("BE-2025-000012")));
  EXPECT_EQ(form.partyName, "Fournisseur");
  EXPECT_EQ(form.input("dep").supplierId, QString("s1"));
}

TEST(DocumentForm, FailedPaymentIsToldWithoutValidatingAgain) {
  FakeStock stock;
  stock.payFails = true;
  auto en = lang();
  DocumentFormModel form(StockDocType::entry);
  form.addProduct(product("p1", 10000));
  form.linkSupplier({"s1", "F", std::nullopt});
  PurchaseSheetModel sheet(*form.purchaseTotal(), form.supplierId, form.partyName, {{"cash", "Espèces", "cash"}});
  const SubmitOutcome out = awaitTask(form.submit(stock.steps(), "dep", true, QStringLiteral("en"), sheet.result()));
  // The outcome stays validated because the document is already booked; paymentFailed only adds to
  // it. Reporting a failure here would invite a second submission of the same document.
  EXPECT_EQ(out.kind, SubmitOutcome::Kind::validated);
  EXPECT_TRUE(out.paymentFailed);
  EXPECT_EQ(stock.validations, 1);
  EXPECT_TRUE(form.validated());
}

TEST(PurchaseSheet, PaidRestAndSupplierRule) {
  const std::vector<FormPaymentMethod> methods = {{"cash", "Espèces", "cash"}, {"cr", "Crédit", "credit"}};
  PurchaseSheetModel sheet(10000, std::nullopt, std::nullopt, methods);
  // Methods of kind credit are filtered out, as credit is chosen through chooseCredit() instead.
  EXPECT_EQ(sheet.methods().size(), 1u);
  EXPECT_EQ(sheet.paidText(), "100,00");
  EXPECT_EQ(sheet.chosenMethod()->id, "cash");
  // Paid in full, a purchase needs no supplier.
  EXPECT_TRUE(sheet.canConfirm());
  EXPECT_EQ(sheet.result().paid, 0);  // no supplier: nothing recorded
  sheet.setPaidText("150");
  // More than the total is cut down to the total: 150,00 becomes 100,00.
  EXPECT_EQ(sheet.paid(), 10000);
  // An empty text counts as 0, so everything is owed and someone must be named as the creditor.
  sheet.setPaidText("");
  EXPECT_EQ(sheet.rest(), 10000);
  EXPECT_TRUE(sheet.supplierRequired());
  sheet.pickSupplier({"s1", "S", std::nullopt});
  EXPECT_TRUE(sheet.canConfirm());
  EXPECT_EQ(sheet.result().paid, 0);
  sheet.setPaidText("30");
  sheet.chooseCredit();
  EXPECT_FALSE(sheet.chosenMethod().has_value());
  EXPECT_EQ(sheet.rest(), 10000);
  EXPECT_EQ(sheet.result().paid, 0);
  sheet.chooseMethod("cash");
  // Credit only set the typed amount aside: going back to cash brings the 30,00 back.
  EXPECT_EQ(sheet.result().paid, 3000);

  PurchaseSheetModel creditOnly(500, QString("s1"), QString("S"), {{"cr", "Crédit", "credit"}});
  // With only a credit method there is nothing to pay with, so the result names no method.
  EXPECT_FALSE(creditOnly.result().method.has_value());
}

namespace {

// Builds a document with one line of 1,5 kg at 19,99. Giving a number makes it validated on 5
// March; without one it is a draft created on 1 March. The two dates differ so that a test can
// tell which was printed.
DocumentView view(StockDocType type, std::optional<QString> number = std::nullopt) {
  DocumentView v;
  // Indexed by the enum's value, so the order must follow the declaration of StockDocType.
  const char* names[] = {"entry", "exit", "delivery", "transfer"};
  v.item.document.type = names[int(type)];
  v.item.document.status = number ? "validated" : "draft";
  v.item.document.number = number;
  v.item.document.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
  if (number) v.item.document.validatedAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
  v.item.document.partyName = "Fournisseur";
  v.item.document.partyPhone = "0600";
  // Present but empty, to show that such a text adds no line to the party block.
  v.item.document.deliveryAddress = "";
  v.item.depotName = "Central";
  v.item.targetName = "Annexe";
  DocumentLineView line;
  line.product = product("p1", 0, 0, "kg");
  line.line.productId = "p1";
  line.line.qtyMilli = 1500;
  line.line.unitCost = 1999;
  line.line.unitPrice = 1999;
  v.lines.push_back(line);
  return v;
}

}  // namespace

TEST(DocumentDetail, ActionsPerStatus) {
  EXPECT_EQ(DocumentDetailRules::actions(StockDocStatus::draft), QStringList({"validate", "edit", "delete"}));
  // A validated document can no longer be edited or deleted, only cancelled.
  EXPECT_EQ(DocumentDetailRules::actions(StockDocStatus::validated), QStringList({"cancel"}));
  EXPECT_TRUE(DocumentDetailRules::actions(StockDocStatus::cancelled).isEmpty());
}

TEST(DocumentDetail, FailureTexts) {
  auto en = lang();
  const DocumentView v = view(StockDocType::entry, QString("BE-1"));
  EXPECT_EQ(DocumentDetailRules::failureText(
                std::make_exception_ptr(StockException(StockErrorCode::insufficientStock, QString("p1"), 500)), v, *en),
            QString("Not enough stock for Produit p1 (available: 0,5") + QChar(0xA0) + "kg).");
  EXPECT_EQ(DocumentDetailRules::failureText(std::make_exception_ptr(StockException(StockErrorCode::notDraft)), v, *en),
            en->errorNotDraft());
  EXPECT_EQ(DocumentDetailRules::failureText(std::make_exception_ptr(std::runtime_error("x")), v, *en),
            en->errorUnknown());
}

TEST(DocumentPrint, FieldsPerType) {
  auto fr = lang("fr");
  const DocumentInfo info = DocumentInfo().copyWith({.phone = QString("0522"), .footer = QString("Merci")});
  DocData entry = documentData(view(StockDocType::entry, QString("BE-2025-000012")), *fr, "Rabat", info, "Boutique");
  EXPECT_EQ(entry.title, fr->docEntry().toUpper());
  EXPECT_EQ(entry.number, "BE-2025-000012");
  EXPECT_EQ(entry.dateLine, "Rabat, le 05/03/2025");
  EXPECT_EQ(entry.partyTitle, fr->docSupplier());
  // The empty delivery address leaves no third line.
  EXPECT_EQ(entry.partyLines, QStringList({"Fournisseur", "0600"}));
  EXPECT_TRUE(entry.withPrices());
  // 1500 thousandths at 1999 make 2998.5, rounded up to 2999.
  EXPECT_EQ(entry.rows[0].amount, MoneyFormatter("fr").format(2999, false));
  EXPECT_TRUE(entry.total.has_value());
  EXPECT_EQ(entry.notes, "Merci");
  EXPECT_EQ(entry.shopLines, QStringList({"Tél. 0522"}));
  EXPECT_FALSE(entry.rtl);

  const DocumentView draftView = view(StockDocType::exit);
  const DocData draft = documentData(draftView, *fr, "  ", info, "Boutique");
  EXPECT_EQ(draft.number, "—");
  // A city of only spaces counts as none, so the date stands alone. It is the creation date, as a
  // draft has no validation date.
  EXPECT_EQ(draft.dateLine, "01/03/2025");
  EXPECT_EQ(documentFileName(draftView), "bon.pdf");
  EXPECT_EQ(draft.partyTitle, fr->docFromDepot());
  EXPECT_EQ(draft.partyLines, QStringList({"Central"}));
  EXPECT_FALSE(draft.withPrices());
  EXPECT_FALSE(draft.total.has_value());

  const DocData transfer = documentData(view(StockDocType::transfer), *fr, "", info, "B");
  EXPECT_EQ(transfer.partyLines, QStringList({"Central", "→ Annexe"}));
  EXPECT_EQ(transfer.partyTitle, fr->docToDepot());
  EXPECT_EQ(documentFileName(view(StockDocType::entry, QString("BE-2025-000012"))), "BE-2025-000012.pdf");

  const DocData delivery = documentData(view(StockDocType::delivery), *fr, "", info, "B");
  EXPECT_EQ(delivery.partyTitle, fr->customerHeading());
  EXPECT_EQ(delivery.headings.qty, fr->quantityHeading());
}

TEST(DocumentPrint, ArabicIsRightToLeftAndNotUpperCased) {
  auto ar = lang("ar");
  const DocumentInfo info = DocumentInfo().copyWith({.phone = QString("0522")});
  const DocData data = documentData(view(StockDocType::entry, QString("BE-1")), *ar, "", info, "B");
  EXPECT_TRUE(data.rtl);
  EXPECT_EQ(data.title, ar->docEntry());
  ASSERT_EQ(data.shopLines.size(), 1);
  // The phone label follows the language too, not only the title.
  EXPECT_TRUE(data.shopLines[0].startsWith(QStringLiteral("الهاتف")));
}

TEST(DocumentForm, TotalsTooLargeToHoldAreNone) {
  DocumentFormModel form(StockDocType::entry);
  form.addProduct(product("a", 0, 0, "kg"));
  form.lines[0].qtyText = "999999999";
  form.lines[0].amountText = "999999999,99";
  // About 10^9 units at 10^11 hundredths each come to roughly 10^20, beyond the 9.2 × 10^18 a
  // 64-bit integer holds. The totals are then absent rather than wrapped.
  EXPECT_FALSE(form.runningTotal().has_value());
  EXPECT_FALSE(form.purchaseTotal().has_value());
  form.lines[0].amountText = "1";
  // 999999999 units at 1,00 fit again, and the exact value shows that nothing is lost on the way.
  EXPECT_EQ(form.runningTotal(), 99999999900);
}
