// The product form (details, advanced settings with variants and a colour, the pack, a refused
// save, the pack picker, the custom colour dialog) on the demo shop. The scenes drive the form
// as the shop would: typing into its state, choosing, adding, saving.

#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>

#include <QCoro/QCoroTimer>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/product_form/product_form_state.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// Registers the scenes of the product pages, each a coroutine that brings the demo shop to a given
// state and leaves it on screen. A scene signs up the shop, seeds products when it needs stored
// ones, then pushes a route; that order matters, because the pages show what the shop holds.
// Scenes that use the form wait in formOnScreen for the page and its loaded state object, then set
// values through that object. Dialogs and menus are mostly opened by calling a function of the
// page by name. The timed pause keeps the event loop running while a page moves or is laid out.
QCoro::Task<void> pause(int ms) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(ms);
  co_await timer;
}

// The form of the page on screen, once it has loaded.
ProductFormPageState* formOnScreen(ScreenStage& stage) {
  // The page is looked up by its object name, which the form of a new product and that of a stored
  // one share, so an older form page still on screen could match as well.
  QQuickItem* page = waitForItem(stage, QStringLiteral("productFormPage"));
  // An exception thrown here ends up in the scene's task, so a missing form stops the scene
  // instead of handing on a null pointer. Callers can therefore dereference the result without a
  // check.
  if (!page) throw std::runtime_error("the product form did not show");
  // No name is given to findChild, so the type alone selects the state object, searched for
  // through the page's whole object tree.
  auto* form = page->findChild<ProductFormPageState*>();
  // The null test has to stand first, since the predicate calls form->loaded(). Loading goes on in
  // the event loop, so events are processed until the flag turns true or the wait gives up.
  if (!form || !processEventsUntil([&] { return form->loaded(); }, 5000))
    throw std::runtime_error("the product form did not load");
  // The state is a descendant of the page and is destroyed with it, so the pointer must not be
  // used once the page is gone.
  return form;
}

// Finishes as soon as the route is pushed, without waiting for the page, so callers go through
// formOnScreen next. Scenes that call seedDemoProducts do these steps themselves, because the
// seeding has to fit between the sign-up and the push.
QCoro::Task<void> openNewProduct(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  stage.router().push(QStringLiteral("/product/new"));
}

// Numbers go in as the text a user would type, with a decimal comma in the sale price. Nothing is
// saved here: product_new shows the filled form as it is, while product_edit changes the unit and
// then submits it.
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

// The lambda captures nothing and takes the stage by reference, so the stage has to outlive every
// suspension of the coroutine. A capture would live in the closure object, not in the coroutine
// frame, and could be gone after a co_await.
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
                   // This price is the one fillOil uses and is not what gets refused; the refusal
                   // comes from the name, which is never set, and from the quantity below.
                   form->setSalePrice(QStringLiteral("12,5"));
                   form->setMinStock(QStringLiteral("0,5"));
                   // The outcome is not checked, because a refusal is what the scene wants. The
                   // await is still needed: without it show could end before the messages are in
                   // place.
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
                   // The value, 4285810856, is above the largest signed 32-bit integer,
                   // 2147483647. A double holds it exactly, where an int would turn it negative.
                   form->setColor(QVariant(double(0xFF7448A8)));
                   form->setLevelsOn(true);
                   // The level price, 330, is set below the sale price of 350 so that the two can
                   // be told apart on screen.
                   form->setLevelText(2, QStringLiteral("330"));
                   form->setCurrentTab(1);
                   form->addGroup();
                   // Later calls address a group by its key, not by its position. The key is
                   // copied into a plain int right after addGroup, so it stays usable when the
                   // second group is added.
                   const int size = form->data().groups[0].key;
                   form->setGroupName(size, QStringLiteral("Taille"));
                   // The choices are typed as one text and only become entries with addChoices, so
                   // the input has to be set first. Three sizes here and two colours below give
                   // six combinations.
                   form->setChoiceInput(size, QStringLiteral("S, M, L"));
                   form->addChoices(size);
                   form->addGroup();
                   // The second group is at index 1 because groups are appended in the order of
                   // the addGroup calls.
                   const int colour = form->data().groups[1].key;
                   form->setGroupName(colour, QStringLiteral("Couleur"));
                   form->setChoiceInput(colour, QStringLiteral("Blanc, Bleu"));
                   form->addChoices(colour);
                   // A variant is named by its choices in group order, joined with " / ", so the
                   // text must match the choices above letter for letter. It has to come after
                   // both addChoices calls, since "M / Bleu" needs an entry from each group. Its
                   // price of 370 departs from the product's 350.
                   form->setVariantText(QStringLiteral("M / Bleu"), QStringLiteral("price"), QStringLiteral("370"));
                   // Only this one variant gets a barcode, so the list shows entries with and
                   // without a generated one. The await lets the code arrive before show ends.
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
                   // The products must be stored before the picker's candidates are computed from
                   // allProductsProvider further down, or there would be nothing to choose from.
                   auto seed = seedDemoProducts(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/product/new"));
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setName(QStringLiteral("Coffret thé à la menthe"));
                   form->setSalePrice(QStringLiteral("79"));
                   form->setIsPack(true);
                   form->setCurrentTab(2);
                   // Three of what the picker would offer, without opening it.
                   form->packPicker()->setCandidates(
                       ProductForm::packCandidates(form->data(), stage.container().get(allProductsProvider).value()));
                   // This is a copy, so choosing components can change what the picker shows
                   // without disturbing the loop over it.
                   const std::vector<Product> offered = form->packPicker()->shown();
                   // Stops at three or at the end of the list, whichever comes first; with two
                   // products offered, only two would be chosen.
                   for (size_t i = 0; i < offered.size() && i < 3; ++i) form->choosePackComponent(offered[i].id);
                   // Components are addressed by position, 0 being the first one chosen. The
                   // quantity is a fraction typed with a comma, while the other components keep
                   // the quantity they were added with.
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
                   auto seed = seedDemoProducts(stage);
                   co_await seed;
                   stage.router().push(QStringLiteral("/product/new"));
                   ProductFormPageState* form = formOnScreen(stage);
                   // The form has to be a pack before its third tab, index 2, is shown and the
                   // picker is opened from it.
                   form->setIsPack(true);
                   form->setCurrentTab(2);
                   form->addToPack();
                   // Keeps the event loop running for 300 ms so that the picker can open before
                   // show ends.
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
                   // formOnScreen returns the state object only, so the page item is looked up
                   // again; the dialog is opened by a function of the page, not of its state.
                   QQuickItem* page = waitForItem(stage, QStringLiteral("productFormPage"));
                   // The function is found by name at run time. A renamed one would not break the
                   // build: invokeMethod would just return false, which is not looked at here, and
                   // the scene would show the form without its dialog.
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
                   // Replaces the litre that fillOil has set, and must come after it to take
                   // effect.
                   form->setUnitName(QStringLiteral("piece"));
                   auto saving = form->submit();
                   co_await saving;
                   // The id is copied out before the page leaves, because form belongs to that
                   // page. It is still empty when the save was refused, and the throw below then
                   // stops the scene before the id is used in a route.
                   const std::optional<QString> id = form->data().productId;
                   if (!id) throw std::runtime_error("the product was not saved");
                   // The form just saved has the same object name as the one pushed next, so it is
                   // given time to leave; otherwise formOnScreen could find the old page.
                   auto leaving = pause(300);
                   co_await leaving;
                   stage.router().push(Routes::productEdit(*id));
                   // Called only for its wait and its throw: show must not end before the stored
                   // product has loaded.
                   formOnScreen(stage);
                 }});

// A stored product with variants opened in the form: its groups and entries.
TV_SCREEN_SCENE({.name = QStringLiteral("product_edit_variants"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   // The seeding answers with the ids of what it stored, and the scene picks the
                   // product to open by field.
                   const DemoProducts demo = co_await seed;
                   stage.router().push(Routes::productEdit(demo.shirt));
                   ProductFormPageState* form = formOnScreen(stage);
                   form->setCurrentTab(1);
                   // The tab has just been switched, so layout gets some time before positions and
                   // heights are read; measured too early, they could be those of an unfinished
                   // page.
                   auto wait = pause(200);
                   co_await wait;
                   // Scrolled to the variants section.
                   QQuickItem* tab = waitForItem(stage, QStringLiteral("advancedTab"));
                   QQuickItem* variants = waitForItem(stage, QStringLiteral("variantsSection"));
                   // If either item is missing the tab is simply left unscrolled, as this step
                   // only changes which part is visible.
                   if (tab && variants) {
                     // The section's position is measured against the content item, which moves
                     // with the scrolling, so the result does not depend on where the tab stands
                     // now.
                     auto* content = tab->property("contentItem").value<QQuickItem*>();
                     // Leaves 12 pixels of space above the section.
                     const double top = variants->mapToItem(content, QPointF(0, 0)).y() - 12;
                     // The furthest the tab can scroll: the height of the content less the height
                     // of the view.
                     const double end = tab->property("contentHeight").toDouble() - tab->height();
                     // The smaller value wins, so the tab never scrolls past its end. With a
                     // content height of 1400 and a view of 600, end is 800: a section at 900
                     // gives a top of 888 and is held to 800, while one at 500 is scrolled to 488.
                     tab->setProperty("contentY", std::min(top, end));
                   }
                 }});

// The detail page of a product with a photo and stock in its depot.
TV_SCREEN_SCENE({.name = QStringLiteral("product_detail"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   // Nothing waits for the detail page here, so it loads after show has returned.
                   stage.router().push(Routes::productDetail(demo.tea));
                 }});

// The detail page of a product with variants.
TV_SCREEN_SCENE({.name = QStringLiteral("product_detail_variants"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   stage.router().push(Routes::productDetail(demo.shirt));
                 }});

// The detail page of a low product sold by the kilogram.
TV_SCREEN_SCENE({.name = QStringLiteral("product_detail_low"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   stage.router().push(Routes::productDetail(demo.cola));
                 }});

// A stored product with its photo, the photo menu open (take, choose, remove).
TV_SCREEN_SCENE({.name = QStringLiteral("product_photo_menu"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   stage.router().push(Routes::productEdit(demo.tea));
                   // The result is dropped, but the call makes sure the product has loaded before
                   // its photo menu is opened.
                   formOnScreen(stage);
                   QQuickItem* page = waitForItem(stage, QStringLiteral("productFormPage"));
                   QMetaObject::invokeMethod(page, "openPhotoOptions");
                 }});

// Removing a product: the confirmation.
TV_SCREEN_SCENE({.name = QStringLiteral("product_archive"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   stage.router().push(Routes::productEdit(demo.rice));
                   // Waits for the stored product, so that the confirmation opens over a loaded
                   // form.
                   formOnScreen(stage);
                   QQuickItem* page = waitForItem(stage, QStringLiteral("productFormPage"));
                   QMetaObject::invokeMethod(page, "openArchive");
                 }});

// The labels of a product with variants: one per variant in the label sheet.
TV_SCREEN_SCENE({.name = QStringLiteral("product_detail_labels"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   auto seed = seedDemoProducts(stage);
                   const DemoProducts demo = co_await seed;
                   stage.router().push(Routes::productDetail(demo.shirt));
                   QQuickItem* page = waitForItem(stage, QStringLiteral("productDetailPage"));
                   // The labels are made one per variant, so the rows have to be there before
                   // printLabels runs. The result of the wait is not checked: when no row turns
                   // up, the call is made all the same.
                   processEventsUntil([&] { return waitForItem(stage, QStringLiteral("variantRow")) != nullptr; },
                                      3000);
                   QMetaObject::invokeMethod(page, "printLabels");
                 }});
