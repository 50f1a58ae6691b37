// The supplier screens: the picker of a purchase over the home screen (the suppliers found, and
// the supplier form opened from it for a name that matches nobody), the suppliers list, a
// supplier's page with its ledger, its payment sheet, the form refusing a mistyped opening
// debt, and a supplier id that no supplier has.

#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <QtCore/QLocale>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/db/tables/stock_tables.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/suppliers/application/supplier_picker_state.h"
#include "features/suppliers/data/supplier_repository.h"
#include "l10n/app_localizations.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// One row of the demo table. The two names are alternatives: shopWithSuppliers stores only the one
// for the stage's language. The strings are UTF-8 bytes, so they have to go through
// QString::fromUtf8.
struct DemoSupplier {
  const char* fr;
  const char* ar;
  const char* phone;
  qint64 openingDebt;
};

// The order counts: the id of the first row is what shopWithSuppliers returns, and supplierPage
// writes its ledger on that supplier. The rows mix empty and filled phones, zero and non-zero
// debts, and one very long name, so the list shows each of these cases.
const DemoSupplier kSuppliers[] = {
    {"Centrale Laitière du Maroc", "المركزية للحليب", "0522 45 67 89", 125000},
    {"Atlas Boissons", "أطلس للمشروبات", "0661 23 45 67", 0},
    {"Moulins du Souss", "مطاحن سوس", "", 48000},
    {"Épices Fès Médina – grossiste en épices, thé et fruits secs", "توابل فاس المدينة – بالجملة", "0535 62 11 04", 0},
    {"Biscuiterie Bimo", "بسكويت بيمو", "0522 30 30 30", 9000},
    {"Cosumar", "كوسومار", "", 0},
};

// The host of the picker: the window's content, as a screen that opens it would be.
const char kPickerHost[] = R"(
import QtQuick
import Talvorin.Suppliers

Item {
    id: host
    SupplierPicker {
        id: picker
    }
    function open() {
        picker.showSupplierPicker(host);
    }
}
)";

// The demo shop with its suppliers; answers the first one's id.
QCoro::Task<QString> shopWithSuppliers(ScreenStage& stage) {
  // Signing up comes first because the code below dereferences currentUser(), an optional that
  // must hold a user by then.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const bool ar = stage.language() == QStringLiteral("ar");
  QString first;
  for (const DemoSupplier& d : kSuppliers) {
    // Each creation is awaited before the next one starts, so the suppliers are made one at a time
    // in table order.
    auto create = c.get(supplierRepositoryProvider)
                      .create(user.tenantId, SupplierInput{QString::fromUtf8(ar ? d.ar : d.fr),
                                                           QString::fromUtf8(d.phone), d.openingDebt});
    const Supplier made = co_await create;
    // Only the first pass finds the string empty. Later suppliers leave the id alone, so the
    // result belongs to the first row of kSuppliers.
    if (first.isEmpty()) first = made.id;
  }
  co_return first;
}

// The first supplier's ledger: a validated purchase entry, a payment in cash and a debt
// adjustment with its reason.
QCoro::Task<void> supplierLedger(ScreenStage& stage, QString supplierId) {
  // The supplier id is a by-value parameter, so the coroutine keeps its own copy across the
  // suspensions below. The stage is only referenced and must outlive the task.
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const bool ar = stage.language() == QStringLiteral("ar");
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  // The payment methods are created here because the payment further down needs one to pay with.
  auto methods = ensurePaymentMethods(c, *l);
  co_await methods;
  // Seeding supplies the milk product and the depot whose ids the purchase entry refers to.
  auto seeded = seedDemoProducts(stage);
  const DemoProducts products = co_await seeded;
  std::shared_ptr<AppDatabase> db = c.read(appDatabaseProvider);
  // The entry is dated three days before the run. The same instant serves as both timestamps of
  // the insert and as the validation date, so the document is consistent with itself.
  const QDateTime at = QDateTime::currentDateTime().addDays(-3);
  const QString milk = products.milk;
  const QString depot = products.depot;
  // The lambda captures copies, so it does not depend on the locals of this coroutine. Both
  // inserts share one transaction: the entry is never stored without its line.
  auto purchase = db->transaction<void>([user, supplierId, at, milk, depot](Tx& tx) {
    // The document is written straight to its table, so everything that makes it a validated entry
    // (status, number, supplier, validation date) has to be set by hand below.
    StockDocumentsCompanion doc = StockDocumentsCompanion::insert(
        QStringLiteral("demo-entry"), at, at, user.tenantId, user.storeId, QStringLiteral("entry"), depot, user.id);
    doc.status = QStringLiteral("validated");
    doc.number = QStringLiteral("BE-2025-0042");
    doc.supplierId = std::optional<QString>(supplierId);
    doc.validatedAt = std::optional<QDateTime>(at);
    tx.insert<StockDocumentsTable>(doc);
    // The second argument repeats the id of the document inserted just above, which ties the line
    // to it. Both ids are constants, so the two places must change together.
    StockDocumentLinesCompanion line = StockDocumentLinesCompanion::insert(
        QStringLiteral("demo-entry-1"), QStringLiteral("demo-entry"), 0, milk, 24'000);
    line.unitCost = std::optional<qint64>(1'250);
    tx.insert<StockDocumentLinesTable>(line);
  });
  co_await purchase;
  // Awaiting the creation of the methods does not by itself show that the provider holds them, so
  // the event loop runs until its list is filled. front() on the next line needs at least one
  // element.
  processEventsUntil([&] { return !c.get(paymentMethodsProvider).value().empty(); });
  const PaymentMethod cash = c.get(paymentMethodsProvider).value().front();
  auto pay = c.get(supplierRepositoryProvider).pay(user, 50'000, cash, supplierId);
  co_await pay;
  // The amount is negative, in keeping with its reason, which says that a discount was granted.
  auto adjust = c.get(supplierRepositoryProvider)
                    .adjustDebt(user, std::nullopt, -5'000,
                                ar ? QStringLiteral("خصم متفق عليه") : QStringLiteral("Remise accordée"), supplierId);
  co_await adjust;
}

// Builds the shop, then the ledger, and only then opens the page, so the page starts from finished
// data. The result can be null if the page never shows up, which is why callers test it before
// invoking anything on it.
QCoro::Task<QQuickItem*> supplierPage(ScreenStage& stage) {
  auto shop = shopWithSuppliers(stage);
  const QString first = co_await shop;
  auto ledger = supplierLedger(stage, first);
  co_await ledger;
  stage.router().push(QStringLiteral("/suppliers/") + first);
  QQuickItem* page = waitForItem(stage, QStringLiteral("supplierDetailPage"));
  // The item itself is not needed. The wait holds the scene back until the debt is on the page.
  waitForItem(stage, QStringLiteral("supplierDebt"));
  co_return page;
}

// Puts kPickerHost over the running window and opens the picker from it. Answers null when there
// is no engine or window, or when the host cannot be created.
QCoro::Task<QQuickItem*> openPicker(ScreenStage& stage) {
  auto shop = shopWithSuppliers(stage);
  co_await shop;
  QQmlEngine* engine = stage.runtime().engine();
  QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
  if (!engine || !window) co_return nullptr;
  // The window owns the component at first, so the early return below does not leak it. Once the
  // host exists, ownership moves to the host.
  auto* component = new QQmlComponent(engine, window);
  // The component is compiled from the string. The URL does not load a file: it names the source
  // in error messages and is the base for relative references.
  component->setData(kPickerHost, QUrl(QStringLiteral("qrc:/talvorin/screens/SupplierPickerHost.qml")));
  // The result is null if the QML fails to compile or if its root object is not an item. The
  // warning then prints the component's errors.
  auto* host = qobject_cast<QQuickItem*>(component->create(engine->rootContext()));
  if (!host) {
    qWarning("%s", qPrintable(component->errorString()));
    co_return nullptr;
  }
  // Two kinds of parent are set here. The QObject parent decides lifetime: the root owns the host,
  // and the host owns its component. The visual parent set next is what makes the host part of the
  // window's scene.
  host->setParent(stage.runtime().root());
  component->setParent(host);
  host->setParentItem(window->contentItem());
  // A plain Item has no size of its own. The size is copied once and does not follow a later
  // resize of the window.
  host->setSize(window->contentItem()->size());
  // Calls the open() function of kPickerHost by name, which hands the host itself to
  // showSupplierPicker.
  QMetaObject::invokeMethod(host, "open");
  QQuickItem* sheet = waitForItem(stage, QStringLiteral("supplierPickerSheet"));
  // The sheet can be present before its content, so the scene also waits for a supplier row.
  waitForItem(stage, QStringLiteral("supplierRow"));
  co_return sheet;
}

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_picker"),
                 .dark = true,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openPicker(stage);
                   co_await open;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_picker_new"),
                 .dark = false,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openPicker(stage);
                   QQuickItem* sheet = co_await open;
                   // findChild searches the QObject tree below the sheet by type. A missing sheet
                   // and a missing state both end the scene on the next line.
                   auto* picker = sheet ? sheet->findChild<SupplierPickerState*>() : nullptr;
                   if (!picker) co_return;
                   // A name that matches nobody, then the new-supplier tile.
                   const QString name = stage.language() == QStringLiteral("ar") ? QStringLiteral("مخبزة الأمل")
                                                                                 : QStringLiteral("Boulangerie Amal");
                   if (QQuickItem* search = waitForItem(stage, QStringLiteral("supplierSearch")))
                     search->setProperty("text", name);
                   // The field above only shows the name. The state receives the same name
                   // directly, so the search does not depend on the field reporting an edit.
                   picker->setQuery(name);
                   // Both conditions are needed: an empty list during a load is not yet an answer,
                   // and an idle state with rows may still show the earlier result.
                   processEventsUntil([&] { return !picker->loading() && picker->rows().isEmpty(); });
                   QMetaObject::invokeMethod(sheet, "createSupplier");
                   // Waits for the name field, the sign that the supplier form has opened over the
                   // picker.
                   waitForItem(stage, QStringLiteral("supplierName"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("suppliers_list"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithSuppliers(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/suppliers"));
                   waitForItem(stage, QStringLiteral("supplierRow"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_detail"),
                 .dark = true,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = supplierPage(stage);
                   co_await page;
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_pay"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = supplierPage(stage);
                   QQuickItem* detail = co_await page;
                   // Opens the payment sheet through the page's own function, called by name.
                   // Renaming it in the QML would break this call only at run time.
                   if (detail) QMetaObject::invokeMethod(detail, "paySupplier");
                   waitForItem(stage, QStringLiteral("payAmount"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_editor_amount"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = supplierPage(stage);
                   QQuickItem* detail = co_await page;
                   if (detail) QMetaObject::invokeMethod(detail, "edit");
                   QQuickItem* debt = waitForItem(stage, QStringLiteral("supplierOpeningDebt"));
                   // A mistyped amount, then save: the form stays with its error.
                   if (debt) {
                     // Two commas keep this text from being a valid number. Setting the property
                     // from code is not typing, so the edited signal is emitted separately with
                     // the same text for its listeners.
                     debt->setProperty("text", QStringLiteral("1250,5,0"));
                     QMetaObject::invokeMethod(debt, "edited", Q_ARG(QString, QStringLiteral("1250,5,0")));
                   }
                   if (QQuickItem* save = waitForItem(stage, QStringLiteral("supplierSave")))
                     QMetaObject::invokeMethod(save, "clicked");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("supplier_not_found"),
                 .dark = false,
                 .settleMs = 1000,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithSuppliers(stage);
                   co_await shop;
                   // The list is pushed first, so the page of the unknown supplier opens on top of
                   // it.
                   stage.router().push(QStringLiteral("/suppliers"));
                   waitForItem(stage, QStringLiteral("supplierRow"));
                   stage.router().push(QStringLiteral("/suppliers/no-such-supplier"));
                   // The back button of the not-found state is the sign that the lookup has ended
                   // without a supplier.
                   waitForItem(stage, QStringLiteral("supplierNotFoundBack"));
                 }});

}  // namespace
