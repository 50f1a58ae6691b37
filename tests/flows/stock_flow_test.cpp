// The stock documents of the demo shop in the running program: an entry of two products with their
// unit costs, validated, printed through the print dialog and cancelled; an exit with its reason; a
// transfer between two depots; a purchase from a supplier picked through the picker and paid in
// part through the purchase sheet. The levels on the products tab and the average costs follow.

#include <QtCore/QLocale>

#include <algorithm>

#include "core/router/routes.h"
#include "features/pos/application/sale_providers.h"
#include "features/stock/data/depot_repository.h"
#include "features/suppliers/data/supplier_repository.h"
#include "l10n/app_localizations.h"
#include "shared/printing/pdf_tools_test.h"
#include "talvorin_qml_modules.h"
#include "tests/flows/app_flow.h"

namespace {

constexpr char kTeaCode[] = "6111245670019";
constexpr char kColaCode[] = "5449000000996";

// A product's quantity and the value of that quantity in one depot.
struct Level {
  qint64 qtyMilli = 0;
  qint64 value = 0;
  bool operator==(const Level&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Level& l) { return out << l.qtyMilli << "/" << l.value; }

class StockFlowTest : public AppFlow {
 protected:
  Level level(const QString& productId, const QString& depotId) {
    return {integer(QStringLiteral("SELECT qty_milli FROM stock_levels WHERE product_id = ? AND depot_id = ?"),
                    {productId, depotId}),
            integer(QStringLiteral("SELECT value_centimes FROM stock_levels WHERE product_id = ? AND depot_id = ?"),
                    {productId, depotId})};
  }
  // Waits for the level to be that one.
  bool levelBecomes(const QString& productId, const QString& depotId, Level expected) {
    return processEventsUntil([&] { return level(productId, depotId) == expected; });
  }

  // The value left once `out` of `units` leave at their average cost (half away from zero).
  static qint64 leftAfterCancel(qint64 value, qint64 units, qint64 out) {
    return value - (value * out + units / 2) / units;
  }
  // The stock page's products tab showing the product's row.
  QQuickItem* productRow(const QString& productId) {
    if (!router().location().startsWith(QLatin1String("/stock"))) router().go(QStringLiteral("/stock"));
    if (!waitFor(QStringLiteral("stockPage"))) return nullptr;
    if (!item(QStringLiteral("productsTab"))) click(QStringLiteral("stockTab0"));
    QQuickItem* row = waitFor(QStringLiteral("tableRow_") + productId);
    return row ? row : waitFor(QStringLiteral("productTile_") + productId);
  }
  // What the products tab shows as the product's level ("58", "6 kg").
  ::testing::AssertionResult rowShowsLevel(const QString& productId, const QString& shown) {
    QQuickItem* row = productRow(productId);
    if (!row) return ::testing::AssertionFailure() << "no row at " << router().location().toStdString();
    QStringList seen;
    if (processEventsUntil([&] {
          QQuickItem* cell = item(QStringLiteral("stockCell"), row);
          return (seen = texts(cell ? cell : row)).contains(shown);
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the row shows " << seen.join(QLatin1Char('|')).toStdString();
  }
  // Scrolls the form so that the item shows, as a user drags the page to reach it.
  void scrollTo(QQuickItem* target) {
    for (QQuickItem* at = target->parentItem(); at; at = at->parentItem()) {
      if (!at->property("contentY").isValid() || !at->property("contentHeight").isValid()) continue;
      const qreal top = target->mapToItem(at, QPointF(0, 0)).y() + at->property("contentY").toReal();
      const qreal most = std::max<qreal>(0, at->property("contentHeight").toReal() - at->height());
      at->setProperty("contentY", std::clamp<qreal>(top - 80, 0, most));
      return;
    }
  }

  // A new document of that type from the stock page's new document sheet.
  void newDocument(const QString& type) {
    router().go(QStringLiteral("/stock"));
    ASSERT_TRUE(waitFor(QStringLiteral("stockPage")));
    click(QStringLiteral("stockTab3"));
    click(QStringLiteral("fabDocument"));
    // The sheets and dialogs are popups: their rows and buttons are found over the window.
    click(QStringLiteral("newDocument_") + type);
    QQuickItem* form = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
      form = item(QStringLiteral("documentFormPage"));
      return form && form->property("loaded").toBool();
    })) << router().location().toStdString();
    ASSERT_EQ(form->property("type").toString(), type);
  }
  // Scans the product's code into the form, then types its quantity and amount into its line
  // (the lines in the order they were added).
  void addLine(const char* code, int index, const QString& qty, const QString& amount = {}) {
    typeInto(QStringLiteral("documentScanField"), QString::fromLatin1(code));
    key(Qt::Key_Return);
    QList<QQuickItem*> lines;
    ASSERT_TRUE(processEventsUntil([&] { return (lines = items(QStringLiteral("documentLine"))).size() > index; }));
    scrollTo(lines[index]);
    typeInto(QStringLiteral("lineQty"), qty, lines[index]);
    if (!amount.isEmpty()) typeInto(QStringLiteral("lineAmount"), amount, lines[index]);
  }
  // Validates the form through its confirmation, or for a purchase through the purchase sheet
  // as it stands; the id of the document whose page opens.
  QString validateForm() {
    click(QStringLiteral("documentValidate"));
    if (HasFatalFailure()) return {};
    QQuickItem* next = nullptr;
    processEventsUntil([&] {
      return (next = item(QStringLiteral("documentConfirm"))) || (next = item(QStringLiteral("purchaseValidate")));
    });
    click(next);
    return shownDocument();
  }
  QString shownDocument() {
    QString id;
    processEventsUntil([&] {
      const QString at = router().location();
      if (!at.startsWith(QLatin1String("/bon/")) || at.startsWith(QLatin1String("/bon/new"))) return false;
      id = at.mid(5).section(QLatin1Char('?'), 0, 0);
      return true;
    });
    return id;
  }
  QQuickItem* detailPage() { return waitFor(QStringLiteral("documentDetailPage")); }
  QString status(const QString& id) {
    return text(QStringLiteral("SELECT status FROM stock_documents WHERE id = ?"), {id});
  }
  bool statusBecomes(const QString& id, const QString& expected) {
    return processEventsUntil([&] { return status(id) == expected; });
  }
  // The PDF of the shown document through the print dialog, checked for its number and names.
  void printShown(const QString& id, const QStringList& names) {
    const QString number = text(QStringLiteral("SELECT number FROM stock_documents WHERE id = ?"), {id});
    ASSERT_FALSE(number.isEmpty());
    click(QStringLiteral("documentPrintButton"), detailPage());
    const QByteArray pdf = printedThroughDialog(QStringLiteral("documentPrint"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    if (!havePoppler()) return;
    const QString document = pdfText(pdf);
    for (const QString& expected : QStringList{number} + names)
      EXPECT_TRUE(pdfTextHas(document, expected)) << expected.toStdString() << " in " << document.toStdString();
  }
  // Cancels the shown document through its action and the confirmation with a reason.
  void cancelShown(const QString& id) {
    click(QStringLiteral("documentAction_cancel"), detailPage());
    typeInto(QStringLiteral("cancelReasonField"), QStringLiteral("Erreur de saisie"));
    click(QStringLiteral("documentConfirm"));
    ASSERT_TRUE(statusBecomes(id, QStringLiteral("cancelled"))) << status(id).toStdString();
  }

  // Creates the supplier in the open picker; its id once the picker has closed with it (empty
  // when it did not).
  QString newSupplierInPicker(const QString& name) {
    QQuickItem* picker = waitFor(QStringLiteral("supplierPickerSheet"));
    if (!picker) {
      ADD_FAILURE() << "the supplier picker did not open";
      return {};
    }
    click(QStringLiteral("newSupplierTile"), picker);
    typeInto(QStringLiteral("supplierName"), name);
    click(QStringLiteral("supplierSave"));
    if (!gone(QStringLiteral("supplierPickerSheet"))) return {};
    return text(QStringLiteral("SELECT id FROM suppliers WHERE name = ?"), {name});
  }
  qint64 debtOf(const QString& supplierId) {
    auto query = c().get(supplierRepositoryProvider).watchSupplier(user().tenantId, supplierId);
    EXPECT_TRUE(processEventsUntil([&] { return query->loaded(); }));
    const auto& found = query->value();
    return found && *found ? (*found)->debt : -1;
  }

  std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
};

TEST_F(StockFlowTest, AnEntryOfTwoProductsIsValidatedPrintedAndCancelled) {
  const Level tea = level(products.tea, products.depot);
  const Level cola = level(products.cola, products.depot);
  ASSERT_EQ(tea.qtyMilli, 48000);
  ASSERT_EQ(cola.qtyMilli, 6000);
  ASSERT_TRUE(rowShowsLevel(products.tea, QStringLiteral("48")));

  newDocument(QStringLiteral("entry"));
  ASSERT_FALSE(HasFatalFailure());
  addLine(kTeaCode, 0, QStringLiteral("10"), QStringLiteral("20,00"));
  addLine(kColaCode, 1, QStringLiteral("24"), QStringLiteral("5"));
  ASSERT_FALSE(HasFatalFailure());
  const QString id = validateForm();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(statusBecomes(id, QStringLiteral("validated")));
  EXPECT_EQ(text(QStringLiteral("SELECT depot_id FROM stock_documents WHERE id = ?"), {id}), products.depot);

  // The levels and the weighted average costs follow.
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, {58000, tea.value + 10 * 2000}))
      << level(products.tea, products.depot);
  EXPECT_TRUE(levelBecomes(products.cola, products.depot, {30000, cola.value + 24 * 500}))
      << level(products.cola, products.depot);

  ASSERT_TRUE(detailPage());
  printShown(id, {QStringLiteral("Thé vert Sultan"), QStringLiteral("Coca-Cola")});
  ASSERT_FALSE(HasFatalFailure());
  click(QStringLiteral("pageBack"), detailPage());
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("58")));
  EXPECT_TRUE(rowShowsLevel(products.cola, QStringLiteral("30")));

  // Cancelled, the quantities are back; what came in leaves again at today's average cost.
  router().go(QStringLiteral("/bon/") + id);
  ASSERT_TRUE(detailPage());
  cancelShown(id);
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, {48000, leftAfterCancel(tea.value + 20000, 58, 10)}))
      << level(products.tea, products.depot);
  EXPECT_TRUE(levelBecomes(products.cola, products.depot, {6000, leftAfterCancel(cola.value + 12000, 30, 24)}))
      << level(products.cola, products.depot);
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("48")));
  EXPECT_TRUE(rowShowsLevel(products.cola, QStringLiteral("6")));
}

TEST_F(StockFlowTest, AnExitWithItsReasonLeavesAtTheAverageCost) {
  const Level tea = level(products.tea, products.depot);
  ASSERT_EQ(tea.qtyMilli, 48000);

  newDocument(QStringLiteral("exit"));
  ASSERT_FALSE(HasFatalFailure());
  click(QStringLiteral("reason_damage"));
  addLine(kTeaCode, 0, QStringLiteral("3"));
  ASSERT_FALSE(HasFatalFailure());
  const QString id = validateForm();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(statusBecomes(id, QStringLiteral("validated")));
  EXPECT_EQ(text(QStringLiteral("SELECT reason FROM stock_documents WHERE id = ?"), {id}), QStringLiteral("damage"));
  // Three tins leave at the depot's average cost.
  const qint64 average = tea.value / 48;
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, {45000, tea.value - 3 * average}))
      << level(products.tea, products.depot);

  ASSERT_TRUE(detailPage());
  printShown(id, {QStringLiteral("Thé vert Sultan"), QStringLiteral("Dépôt principal")});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("45")));

  router().go(QStringLiteral("/bon/") + id);
  ASSERT_TRUE(detailPage());
  cancelShown(id);
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, tea)) << level(products.tea, products.depot);
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("48")));
}

TEST_F(StockFlowTest, ATransferMovesStockBetweenTwoDepots) {
  const QString north = awaitTask(c().get(depotRepositoryProvider).create(user(), QStringLiteral("Dépôt Nord")));
  ASSERT_FALSE(north.isEmpty());
  const Level tea = level(products.tea, products.depot);
  ASSERT_EQ(tea.qtyMilli, 48000);
  const qint64 average = tea.value / 48;

  newDocument(QStringLiteral("transfer"));
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* target = waitFor(QStringLiteral("targetDepotField"));
  ASSERT_TRUE(target);
  click(target->property("box").value<QQuickItem*>());
  clickText(QStringLiteral("Dépôt Nord"));
  addLine(kTeaCode, 0, QStringLiteral("8"));
  ASSERT_FALSE(HasFatalFailure());
  const QString id = validateForm();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(statusBecomes(id, QStringLiteral("validated")));
  EXPECT_EQ(text(QStringLiteral("SELECT depot_id FROM stock_documents WHERE id = ?"), {id}), products.depot);
  EXPECT_EQ(text(QStringLiteral("SELECT target_depot_id FROM stock_documents WHERE id = ?"), {id}), north);
  // Eight tins move with their value at the average cost.
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, {40000, tea.value - 8 * average}))
      << level(products.tea, products.depot);
  EXPECT_TRUE(levelBecomes(products.tea, north, {8000, 8 * average})) << level(products.tea, north);

  ASSERT_TRUE(detailPage());
  printShown(id, {QStringLiteral("Thé vert Sultan"), QStringLiteral("Dépôt Nord")});
  ASSERT_FALSE(HasFatalFailure());

  // The products tab, all depots then the new one alone.
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("48")));
  click(QStringLiteral("depotFilter"));
  clickText(QStringLiteral("Dépôt Nord"));
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("8")));

  router().go(QStringLiteral("/bon/") + id);
  ASSERT_TRUE(detailPage());
  cancelShown(id);
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, tea)) << level(products.tea, products.depot);
  EXPECT_TRUE(levelBecomes(products.tea, north, {0, 0})) << level(products.tea, north);
}

TEST_F(StockFlowTest, APurchaseFromANewSupplierIsPaidInPart) {
  paymentMethods();
  ASSERT_FALSE(HasFatalFailure());
  const Level tea = level(products.tea, products.depot);

  newDocument(QStringLiteral("entry"));
  ASSERT_FALSE(HasFatalFailure());
  // 10 × 20,00 + 24 × 5,00 = 320,00, of which 100,00 paid in cash.
  addLine(kTeaCode, 0, QStringLiteral("10"), QStringLiteral("20"));
  addLine(kColaCode, 1, QStringLiteral("24"), QStringLiteral("5"));
  ASSERT_FALSE(HasFatalFailure());
  click(QStringLiteral("documentValidate"));
  QQuickItem* sheet = nullptr;  // a popup: its items are found over the window
  ASSERT_TRUE(waitFor(QStringLiteral("purchaseValidate")));
  EXPECT_TRUE(showsText(QStringLiteral("320,00"), item(QStringLiteral("purchaseTotal"), sheet)));
  // The supplier, created through the picker the sheet opens.
  click(QStringLiteral("purchaseSupplier"));
  const QString supplier = newSupplierInPicker(QStringLiteral("Centrale Atlas"));
  ASSERT_FALSE(supplier.isEmpty());
  EXPECT_TRUE(showsText(QStringLiteral("Centrale Atlas"), item(QStringLiteral("purchaseSupplier"), sheet)));
  click(QStringLiteral("purchaseMethod_") + methodOfKind(QStringLiteral("cash")), sheet);
  typeInto(QStringLiteral("purchasePaid"), QStringLiteral("100"), sheet);
  EXPECT_TRUE(showsText(QStringLiteral("220,00"), item(QStringLiteral("purchaseRest"), sheet)));
  click(QStringLiteral("purchaseValidate"), sheet);
  const QString id = shownDocument();
  ASSERT_FALSE(id.isEmpty());
  ASSERT_TRUE(statusBecomes(id, QStringLiteral("validated")));
  const QString number = text(QStringLiteral("SELECT number FROM stock_documents WHERE id = ?"), {id});
  EXPECT_EQ(text(QStringLiteral("SELECT supplier_id FROM stock_documents WHERE id = ?"), {id}), supplier);

  // The payment, noted with the document's number; the rest owed.
  ASSERT_TRUE(
      processEventsUntil([&] { return integer(QStringLiteral("SELECT COUNT(*) FROM supplier_payments")) == 1; }));
  EXPECT_EQ(integer(QStringLiteral("SELECT amount FROM supplier_payments WHERE supplier_id = ?"), {supplier}), 10000);
  EXPECT_EQ(text(QStringLiteral("SELECT note FROM supplier_payments WHERE supplier_id = ?"), {supplier}), number);
  EXPECT_EQ(text(QStringLiteral("SELECT kind FROM supplier_payments WHERE supplier_id = ?"), {supplier}),
            QStringLiteral("cash"));
  EXPECT_EQ(debtOf(supplier), 32000 - 10000);
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, {58000, tea.value + 10 * 2000}))
      << level(products.tea, products.depot);

  ASSERT_TRUE(detailPage());
  printShown(id, {QStringLiteral("Centrale Atlas"), QStringLiteral("Thé vert Sultan"), QStringLiteral("Coca-Cola")});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(rowShowsLevel(products.tea, QStringLiteral("58")));

  // The rest owed reads alike on the supplier's page and in the suppliers' report.
  router().go(Routes::supplierDetail(supplier));
  QQuickItem* owed = waitFor(QStringLiteral("supplierDetailPage"));
  ASSERT_TRUE(owed);
  EXPECT_TRUE(showsText(QStringLiteral("220,00"), owed));
  router().go(QStringLiteral("/reports/suppliers"));
  QQuickItem* report = waitFor(QStringLiteral("reportPage"));
  ASSERT_TRUE(report);
  EXPECT_TRUE(showsText(QStringLiteral("Centrale Atlas"), report));
  EXPECT_TRUE(showsText(QStringLiteral("220,00"), report));

  // Cancelled: the stock is back and the purchase no longer counts in the debt; the 100,00 paid
  // stays paid.
  router().go(QStringLiteral("/bon/") + id);
  ASSERT_TRUE(detailPage());
  cancelShown(id);
  EXPECT_TRUE(levelBecomes(products.tea, products.depot, {48000, leftAfterCancel(tea.value + 20000, 58, 10)}))
      << level(products.tea, products.depot);
  EXPECT_EQ(debtOf(supplier), -10000);
}

// A tap at the middle of the supplier field's box opens the picker (its input once filled only
// the text line, and a tap at the box's centre opened nothing).
TEST_F(StockFlowTest, TheEntrysSupplierFieldOpensThePicker) {
  newDocument(QStringLiteral("entry"));
  ASSERT_FALSE(HasFatalFailure());
  click(QStringLiteral("supplierField"));
  ASSERT_FALSE(newSupplierInPicker(QStringLiteral("Centrale Atlas")).isEmpty());
  QQuickItem* field = waitFor(QStringLiteral("supplierField"));
  ASSERT_TRUE(field);
  EXPECT_TRUE(showsText(QStringLiteral("Centrale Atlas"), field));
  EXPECT_TRUE(waitFor(QStringLiteral("supplierHint")));
}

// On a phone the products tab lists tiles: one swiped to the right past three quarters of its
// width asks the delete confirmation; refused, it comes back with its delete pane open;
// confirmed, the product goes. A shorter swipe opens the pane and asks nothing.
TEST_F(StockFlowTest, ATileSwipedAcrossAsksToDeleteTheProduct) {
  window.resize(390, 844);
  router().go(QStringLiteral("/stock"));
  ASSERT_TRUE(waitFor(QStringLiteral("stockPage")));
  QQuickItem* tile = waitFor(QStringLiteral("productTile_") + products.cola);
  ASSERT_TRUE(tile);
  QObject* swipe = tile->property("swipe").value<QObject*>();
  ASSERT_TRUE(swipe);
  const auto drag = [&](qreal share) {
    const QPointF left = tile->mapToScene(QPointF(tile->width() * 0.05, tile->height() / 2));
    settledCentre(tile);
    QTest::mousePress(&window, Qt::LeftButton, {}, left.toPoint());
    for (int step = 1; step <= 10; ++step)
      QTest::mouseMove(&window, (left + QPointF(tile->width() * share * step / 10, 0)).toPoint(), 16);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, (left + QPointF(tile->width() * share, 0)).toPoint(), 16);
  };
  const auto paneOpen = [&] {
    return processEventsUntil([&] {
      return swipe->property("position").toReal() == 1 && !tile->property("acrossSwipe").toBool() &&
             qAbs(tile->property("contentItem").value<QQuickItem*>()->x() - tile->width() * 0.3) < 1;
    });
  };
  const auto close = [&] {
    QMetaObject::invokeMethod(swipe, "close");
    return processEventsUntil([&] { return swipe->property("position").toReal() == 0; });
  };
  const auto active = [&] {
    return integer(QStringLiteral("SELECT is_active FROM products WHERE id = ?"), {products.cola});
  };

  drag(0.4);
  EXPECT_TRUE(paneOpen());
  processEventsUntil([] { return false; }, 300);
  EXPECT_FALSE(item(QStringLiteral("deleteProductsConfirm")));
  ASSERT_TRUE(close());

  drag(0.85);
  ASSERT_TRUE(waitFor(QStringLiteral("deleteProductsConfirm")));
  key(Qt::Key_Escape);
  EXPECT_TRUE(paneOpen());
  EXPECT_EQ(active(), 1);

  ASSERT_TRUE(close());
  drag(0.9);
  click(QStringLiteral("deleteProductsConfirm"));
  EXPECT_TRUE(processEventsUntil([&] { return active() == 0; }));
}

}  // namespace
