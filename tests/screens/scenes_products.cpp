// The product form (details, advanced settings with variants and a colour, the pack, a refused
// save, the pack picker, the custom colour dialog) on the demo shop. The scenes drive the form
// as the shop would: typing into its state, choosing, adding, saving.

#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <QCoro/QCoroTimer>

#include "core/app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/product_form/product_form_state.h"
#include "features/stock/data/catalog_repository.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

QCoro::Task<void> pause(int ms) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
}

// The form of the page on screen, once it has loaded.
ProductFormPageState* formOnScreen(ScreenStage& stage) {
  QQuickItem* page = waitForItem(stage, QStringLiteral("productFormPage"));
  if (!page) throw std::runtime_error("the product form did not show");
  auto* form = page->findChild<ProductFormPageState*>();
  if (!form || !processEventsUntil([&] { return form->loaded(); }, 5000))
    throw std::runtime_error("the product form did not load");
  return form;
}

// A few products of the demo grocery for the pack and the pickers.
QCoro::Task<void> seedGroceries(ScreenStage& stage) {
  const std::optional<AuthUser> user = stage.container().get(authControllerProvider).currentUser();
  if (!user) throw std::runtime_error("nobody is signed in");
  std::shared_ptr<CatalogRepository> catalog = stage.container().read(catalogRepositoryProvider);
  struct Row {
    const char* name;
    const char* barcode;
    qint64 price;
    ProductUnit unit;
  } rows[] = {{"Thé vert Sultan 200 g", "6111245570012", 1850, ProductUnit::piece},
              {"Sucre en morceaux 1 kg", "6111002000014", 1200, ProductUnit::piece},
              {"Menthe fraîche", "", 500, ProductUnit::kg},
              {"Verres à thé (6)", "6111000000222", 4500, ProductUnit::box}};
  for (const Row& r : rows) {
    ProductInput in;
    in.nameFr = QString::fromUtf8(r.name);
    if (*r.barcode) in.barcode = QString::fromLatin1(r.barcode);
    in.salePrice = r.price;
    in.unit = r.unit;
    in.trackStock = true;
    in.priceIncludesTax = true;
    auto saving = catalog->saveProduct(*user, in);
    co_await saving;
  }
}

QCoro::Task<void> openNewProduct(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  stage.router().push(QStringLiteral("/product/new"));
}

void fillOil(ProductFormPageState& form) {
  form.setName(QStringLiteral("Huile de table 1 L"));
  form.setBarcode(QStringLiteral("6111250000018"));
  form.setSku(QStringLiteral("HT-1L"));
  form.setSalePrice(QStringLiteral("12,5"));
  form.setPurchasePrice(QStringLiteral("10"));
  form.setUnitName(QStringLiteral("l"));
  form.setMinStock(QStringLiteral("6"));
  form.setOpeningStock(QStringLiteral("24"));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("product_new"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openNewProduct(stage);
                   co_await open;
                   fillOil(*formOnScreen(stage));
                 }});

// Saving with an empty name and a refused quantity: the messages under the fields.
TV_SCREEN_SCENE({.name = QStringLiteral("product_new_refused"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openNewProduct(stage);
                   co_await open;
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setSalePrice(QStringLiteral("12,5"));
                   form->setMinStock(QStringLiteral("0,5"));
                   auto saving = form->submit();
                   co_await saving;
                 }});

// Variants with their entries, a chosen colour and price levels.
TV_SCREEN_SCENE({.name = QStringLiteral("product_advanced"),
                 .dark = true,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openNewProduct(stage);
                   co_await open;
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setName(QStringLiteral("Djellaba brodée"));
                   form->setSalePrice(QStringLiteral("350"));
                   form->setColor(QVariant(double(0xFF7448A8)));
                   form->setLevelsOn(true);
                   form->setLevelText(2, QStringLiteral("330"));
                   form->setCurrentTab(1);
                   form->addGroup();
                   const int size = form->data().groups[0].key;
                   form->setGroupName(size, QStringLiteral("Taille"));
                   form->setChoiceInput(size, QStringLiteral("S, M, L"));
                   form->addChoices(size);
                   form->addGroup();
                   const int colour = form->data().groups[1].key;
                   form->setGroupName(colour, QStringLiteral("Couleur"));
                   form->setChoiceInput(colour, QStringLiteral("Blanc, Bleu"));
                   form->addChoices(colour);
                   form->setVariantText(QStringLiteral("M / Bleu"), QStringLiteral("price"), QStringLiteral("370"));
                   auto generating = form->generateVariantBarcodeFor(QStringLiteral("S / Blanc"));
                   co_await generating;
                 }});

// A pack of three products of the shop.
TV_SCREEN_SCENE({.name = QStringLiteral("product_pack"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedGroceries(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/product/new"));
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setName(QStringLiteral("Coffret thé à la menthe"));
                   form->setSalePrice(QStringLiteral("79"));
                   form->setIsPack(true);
                   form->setCurrentTab(2);
                   auto reading = form->preparePackPicker();
                   co_await reading;
                   // The picker offers them in name order.
                   const std::vector<Product> offered = form->packPicker()->shown();
                   for (const Product& p : offered)
                     if (!p.nameFr.contains(QStringLiteral("Verres"))) form->choosePackComponent(p.id);
                   form->setPackQty(0, QStringLiteral("0,25"));
                 }});

// The pack picker open over the form.
TV_SCREEN_SCENE({.name = QStringLiteral("product_pack_picker"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedGroceries(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/product/new"));
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setIsPack(true);
                   form->setCurrentTab(2);
                   form->addToPack();
                   auto wait = pause(300);
                   co_await wait;
                 }});

// The custom colour dialog.
TV_SCREEN_SCENE({.name = QStringLiteral("product_color_dialog"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openNewProduct(stage);
                   co_await open;
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setName(QStringLiteral("Thé vert"));
                   form->setCurrentTab(1);
                   QQuickItem* page = waitForItem(stage, QStringLiteral("productFormPage"));
                   QMetaObject::invokeMethod(page, "openColorDialog");
                 }});

// Editing a stored product: the title, the menu, no opening stock.
TV_SCREEN_SCENE({.name = QStringLiteral("product_edit"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto open = openNewProduct(stage);
                   co_await open;
                   ProductFormPageState* form = formOnScreen(stage);
                   fillOil(*form);
                   form->setUnitName(QStringLiteral("piece"));
                   auto saving = form->submit();
                   co_await saving;
                   const std::optional<QString> id = form->data().productId;
                   if (!id) throw std::runtime_error("the product was not saved");
                   auto leaving = pause(300);
                   co_await leaving;
                   stage.router().push(Routes::productEdit(*id));
                   formOnScreen(stage);
                 }});
