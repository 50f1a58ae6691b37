// The stock document pages: a validated entry from a supplier and a draft exit, on the demo
// catalogue; the form editing a purchase entry and a transfer, and the purchase sheet.

#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <QCoro/QCoroTimer>

#include <stdexcept>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/stock_service.h"
#include "l10n/app_localizations.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/screen_scene.h"

namespace {

// Signs up, seeds the catalogue, saves one document and returns its id. The flag picks both the
// content and the final state: true gives a purchase entry that is validated after saving, false a
// damage exit that stays a draft.
QCoro::Task<QString> seedDocument(ScreenStage& stage, bool validated) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts demo = co_await seed;
  ServiceContainer& c = stage.container();
  // The current user is dereferenced without a check, so this must stay after the awaited sign-up.
  // The copy in a local stays valid across the later suspensions.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  StockDocInput in;
  in.depotId = demo.depot;
  if (validated) {
    in.type = StockDocType::entry;
    in.reason = StockReason::purchase;
    in.partyName = QStringLiteral("Distributeur Atlas");
    in.partyPhone = QStringLiteral("0522 40 12 12");
    in.note = QStringLiteral("Livraison du matin");
    // Entry lines give a third value after the product and the quantity. The exit line below
    // leaves it at its default.
    in.lines.push_back({demo.tea, 24000, 1450});
    in.lines.push_back({demo.cola, 48000, 420});
    in.lines.push_back({demo.rice, 12500, 1200});
  } else {
    in.type = StockDocType::exit;
    in.reason = StockReason::damage;
    in.lines.push_back({demo.cola, 3000});
  }
  // The local shared pointer keeps the service alive while the coroutine is suspended in the two
  // calls below.
  std::shared_ptr<StockService> stock = c.read(stockServiceProvider);
  // Saving comes first in both cases, because validation works on a stored document and needs the
  // id that saving returns.
  const QString id = co_await stock->saveDraft(user, in);
  if (validated) co_await stock->validate(user, id);
  co_return id;
}

// Suspends the calling coroutine for the given milliseconds while the event loop goes on running,
// so timers, bindings and database replies are still handled.
QCoro::Task<void> pause(int ms) {
  QTimer timer;
  timer.setSingleShot(true);
  // The timer has to be running before it is awaited: QCoro treats an inactive timer as already
  // finished and would go on at once. With 0 ms it still yields to the event loop once.
  timer.start(ms);
  co_await timer;
}

// A draft for the form: a purchase entry from a linked supplier, or a transfer to a second
// warehouse; its lines show costs, stock in the depot and a short line.
QCoro::Task<QString> seedDraft(ScreenStage& stage, StockDocType type) {
  // Sign-up, then catalogue, then user: the same order as in seedDocument, for the same reason.
  // The catalogue also supplies the depot and product ids used below.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  const DemoProducts demo = co_await seed;
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  StockDocInput in;
  // The type is stored as passed, while the branch below only tells an entry from the rest. Any
  // other type would take the transfer's content, target depot included, so a new type needs a
  // branch of its own.
  in.type = type;
  in.depotId = demo.depot;
  if (type == StockDocType::entry) {
    // The shop has used its till: its payment methods are there for the purchase sheet.
    auto methods = ensurePaymentMethods(c, *lookupAppLocalizations(QLocale(stage.language())));
    // Awaited before the draft is built, so the payment methods, named in the stage's language,
    // exist by the time a purchase sheet can open.
    co_await methods;
    in.reason = StockReason::purchase;
    // This id is what links the draft to a supplier record. The entry in seedDocument carries just
    // a name and a phone.
    in.supplierId = QStringLiteral("f-atlas");
    in.partyName = QStringLiteral("Distributeur Atlas");
    in.partyPhone = QStringLiteral("0522 40 12 12");
    in.lines.push_back({demo.tea, 24000, 1450});
    in.lines.push_back({demo.rice, 12500, 1200});
  } else {
    // The second warehouse has to be stored before the draft, since the draft points to it by the
    // id that create returns.
    auto making = c.read(depotRepositoryProvider)->create(user, QStringLiteral("Réserve Ain Sebaa"));
    in.targetDepotId = co_await making;
    in.note = QStringLiteral("Réassort du rayon boissons");
    in.lines.push_back({demo.tea, 6000});
    in.lines.push_back({demo.cola, 12000});
  }
  std::shared_ptr<StockService> stock = c.read(stockServiceProvider);
  auto saving = stock->saveDraft(user, in);
  // Nothing validates the document here, so the returned id belongs to a draft that the edit route
  // can open.
  co_return co_await saving;
}

// The form's item once its draft has loaded.
QCoro::Task<QObject*> loadedForm(ScreenStage& stage) {
  // Up to 200 tries with a pause of 20 ms after each give the form about 4 seconds, plus the time
  // the event loop spends on its own work.
  for (int i = 0; i < 200; ++i) {
    // The page is looked up by object name again on each try. It may not exist yet just after the
    // push, and no pointer is carried over a pause during which the page could be replaced.
    QObject* page = stage.runtime().root()->findChild<QObject*>(QStringLiteral("documentFormPage"));
    // A page without a "loaded" property yields an invalid variant, which reads as false, so the
    // loop goes on instead of returning a half-built form.
    if (page && page->property("loaded").toBool()) co_return page;
    // Loading needs the event loop. Without this suspension the tries would run through at once
    // and the form could not make progress between them.
    auto wait = pause(20);
    co_await wait;
  }
  // Throwing instead of returning null lets the caller use the page unchecked. The exception comes
  // out of its co_await.
  throw std::runtime_error("the document form did not load");
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("document_form_entry"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seedDraft(stage, StockDocType::entry);
                   const QString id = co_await seeding;
                   // The draft is fully saved before the push, so the form can load it by id
                   // straight away.
                   stage.router().push(Routes::documentEdit(id));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_form_transfer"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seedDraft(stage, StockDocType::transfer);
                   const QString id = co_await seeding;
                   stage.router().push(Routes::documentEdit(id));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_form_delivery"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   // No document is saved here. The form opens on a new delivery, and the query
                   // names its type and first product, so the catalogue must already hold that
                   // product.
                   stage.router().push(QStringLiteral("/bon/new?type=delivery&product=") + demo.cola);
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_form_purchase_sheet"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto seeding = seedDraft(stage, StockDocType::entry);
                   const QString id = co_await seeding;
                   stage.router().push(Routes::documentEdit(id));
                   // The wait matters because submit acts on the form's data. Called right after
                   // the push, it would find no page or one whose draft is still loading.
                   auto loading = loadedForm(stage);
                   QObject* page = co_await loading;
                   // The argument is wrapped in a QVariant because an untyped parameter of a QML
                   // function has that type in the meta-object. A plain bool would not match the
                   // signature.
                   QMetaObject::invokeMethod(page, "submit", Q_ARG(QVariant, QVariant(true)));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_detail_entry"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The flag has to agree with the scene: true yields the validated purchase
                   // entry, with its supplier, note and three lines.
                   auto seeding = seedDocument(stage, true);
                   const QString id = co_await seeding;
                   stage.router().push(Routes::documentDetail(id));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_detail_draft"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // With false the detail page gets the single-line damage exit, which has no
                   // party and no note.
                   auto seeding = seedDocument(stage, false);
                   const QString id = co_await seeding;
                   stage.router().push(Routes::documentDetail(id));
                 }});
