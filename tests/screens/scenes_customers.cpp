// The customer book: the list, the customer form, a customer's account with its collect and
// debt adjustment sheets, the membership card, and the loyalty settings card.

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/customer_repository.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/pos/data/loyalty_repository.h"
#include "l10n/app_localizations.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// One row of the fixed customer table. Both names are UTF-8 bytes, and shopWithCustomers picks one
// by the stage's language, so a new row needs both filled in.
struct DemoCustomer {
  const char* fr;
  const char* ar;
  const char* phone;
  qint64 openingDebt;
  qint64 discountBp;
  qint64 priceLevel;
};

// Row order matters: shopWithCustomers returns the id of the first row, and karimHistory then
// builds on it, so Karim must stay on top. The rows vary on purpose: some have an empty phone,
// some a zero debt, and the discounts and price levels differ, so the list shows filled and bare
// rows side by side.
const DemoCustomer kCustomers[] = {
    {"Karim Benali", "كريم بنعلي", "0612345678", 45000, 0, 1},
    {"Fatima Zahra El Idrissi", "فاطمة الزهراء الإدريسي", "0661234567", 12550, 500, 3},
    {"Youssef Amrani", "يوسف العمراني", "", 0, 0, 1},
    {"Salma Bennis", "سلمى بنيس", "0700112233", 3200, 1000, 1},
    {"Hamid Tazi", "حميد التازي", "0522334455", 0, 0, 2},
    {"Nadia Cherkaoui", "نادية الشرقاوي", "", 98000, 0, 1},
    {"Omar Fassi", "عمر الفاسي", "0677889900", 0, 250, 1},
    {"Rachid Alaoui", "رشيد العلوي", "0655443322", 1500, 0, 1},
};

// The demo shop with its customers; loyalty on, with two levels. Answers Karim's id.
QCoro::Task<QString> shopWithCustomers(ScreenStage& stage) {
  // The sign-up has to finish first, because the customers are created under the tenant of the
  // user it leaves signed in.
  auto signup = signUpDemoShop(stage);
  co_await signup;
  ServiceContainer& c = stage.container();
  const auto l = lookupAppLocalizations(QLocale(stage.language()));
  auto methods = ensurePaymentMethods(c, *l);
  co_await methods;
  // currentUser() is dereferenced without a test, so this line relies on the sign-up awaited
  // above.
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  // The match is exact: only "ar" selects the Arabic names, and another language code falls back
  // to the French ones.
  const bool ar = stage.language() == QStringLiteral("ar");
  QString karim;
  for (const DemoCustomer& d : kCustomers) {
    CustomerInput input;
    input.name = QString::fromUtf8(ar ? d.ar : d.fr);
    // A row with "" gives an empty string here, not a missing field, so the customer is still
    // created, just without a number.
    input.phone = QString::fromUtf8(d.phone);
    input.openingDebt = d.openingDebt;
    input.discountBp = d.discountBp;
    input.priceLevel = d.priceLevel;
    // The creations run one after the other, since each is awaited before the next pass of the
    // loop begins.
    auto create = c.get(customerRepositoryProvider).create(user.tenantId, input);
    const Customer made = co_await create;
    // Only the first pass finds karim empty, so the id of the first row is kept and later rows
    // leave it alone.
    if (karim.isEmpty()) karim = made.id;
  }
  LoyaltyRules rules;
  rules.enabled = true;
  rules.expiryMonths = 12;
  LoyaltyTier silver;
  silver.id = QStringLiteral("t1");
  silver.name = ar ? QStringLiteral("فضي") : QStringLiteral("Argent");
  silver.minSpent = 200000;
  silver.multiplierPct = 150;
  LoyaltyTier gold;
  gold.id = QStringLiteral("t2");
  gold.name = ar ? QStringLiteral("ذهبي") : QStringLiteral("Or");
  gold.minSpent = 500000;
  gold.multiplierPct = 200;
  // The tiers are handed over in rising order of minSpent, 200000 and then 500000.
  rules.tiers = {silver, gold};
  auto save = c.get(loyaltyRulesProvider).save(rules);
  co_await save;
  co_return karim;
}

// Karim's account: a collection, a manual adjustment and a few point moves.
QCoro::Task<void> karimHistory(ScreenStage& stage, QString karim) {
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  const bool ar = stage.language() == QStringLiteral("ar");
  // The provider's list fills while events run, and front() on an empty list is undefined
  // behaviour, so events are processed until at least one method is there.
  processEventsUntil([&] { return !c.get(paymentMethodsProvider).value().empty(); });
  const PaymentMethod cash = c.get(paymentMethodsProvider).value().front();
  // 15000 is collected against an opening debt of 45000. It stays well below that debt, so the
  // account still has something owing when the collect and adjustment sheets open on it.
  auto collect = c.get(customerRepositoryProvider).collect(user, 15000, karim, cash);
  co_await collect;
  auto adjust = c.get(customerRepositoryProvider)
                    .adjustDebt(user, std::nullopt, karim, 2500,
                                ar ? QStringLiteral("نسيان في التذكرة") : QStringLiteral("Oubli sur le ticket"));
  co_await adjust;
  // The grant goes before the gift: 320 points come in first, then 40 go out, and the two moves
  // together leave 280. The other order would ask for 40 points before any were granted here.
  auto points = c.get(loyaltyRepositoryProvider).adjust(user, karim, 320, QString());
  co_await points;
  auto gift =
      c.get(loyaltyRepositoryProvider).adjust(user, karim, -40, ar ? QStringLiteral("هدية") : QStringLiteral("Cadeau"));
  co_await gift;
}

// Chains the shared setup of the account scenes: shop, then history, then the page, so that the
// page opens on data already written. The result may be null if the page does not appear, which is
// why callers test it before invoking anything on it.
QCoro::Task<QQuickItem*> karimPage(ScreenStage& stage) {
  auto shop = shopWithCustomers(stage);
  const QString karim = co_await shop;
  auto history = karimHistory(stage, karim);
  co_await history;
  stage.router().push(QStringLiteral("/customers/") + karim);
  co_return waitForItem(stage, QStringLiteral("customerDetailPage"));
}

// QML source compiled at run time by the loyalty_settings scene, so mistakes in it show up only
// when that scene runs. The card is at most 720 wide with a 16 margin: a 400 wide board gives 368
// at x 16, a 1000 wide one gives 720 at x 140. The extra 32 of contentHeight is the 16 above the
// card plus 16 below.
const char kLoyaltyBoard[] = R"(
import QtQuick
import QtQuick.Controls.Material
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme

Rectangle {
    color: TvThemeX.tv.background
    // Outside the root view, as the overlay is: it sets the theme itself.
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.colors.surface
    Material.foreground: TvThemeX.colors.onSurface
    Flickable {
        anchors.fill: parent
        contentHeight: card.implicitHeight + 32
        LoyaltySettingsCard {
            id: card
            width: Math.min(720, parent.width - 32)
            x: (parent.width - width) / 2
            y: 16
        }
    }
}
)";

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("customers_list"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithCustomers(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/customers"));
                   // Waiting for a row rather than for the page means the customers have been
                   // loaded, not just the empty frame.
                   waitForItem(stage, QStringLiteral("customerRow"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("customer_editor"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithCustomers(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/customers"));
                   // The form is opened by calling the page's own QML function by name. The name
                   // is looked up at run time, so renaming the function in QML breaks this scene
                   // without a compile error.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("customersPage")))
                     QMetaObject::invokeMethod(page, "create");
                   waitForItem(stage, QStringLiteral("customerName"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("customer_detail"),
                 .dark = true,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = karimPage(stage);
                   co_await page;
                   waitForItem(stage, QStringLiteral("customerLoyaltyCard"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("customer_collect"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = karimPage(stage);
                   QQuickItem* detail = co_await page;
                   // The sheet is asked for only after the loyalty card is up, so the page's
                   // content is in place before collectDebt is called on it.
                   waitForItem(stage, QStringLiteral("customerLoyaltyCard"));
                   if (detail) QMetaObject::invokeMethod(detail, "collectDebt");
                   waitForItem(stage, QStringLiteral("collectAmount"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("customer_debt_adjust"),
                 .dark = false,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = karimPage(stage);
                   QQuickItem* detail = co_await page;
                   waitForItem(stage, QStringLiteral("customerLoyaltyCard"));
                   if (detail) QMetaObject::invokeMethod(detail, "adjustDebt");
                   waitForItem(stage, QStringLiteral("debtAdjustAmount"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("customer_card"),
                 .dark = false,
                 .settleMs = 1400,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto page = karimPage(stage);
                   co_await page;
                   // Here the call goes to the loyalty card item, not to the page: openCard is
                   // looked up on the card.
                   if (QQuickItem* card = waitForItem(stage, QStringLiteral("customerLoyaltyCard")))
                     QMetaObject::invokeMethod(card, "openCard");
                   waitForItem(stage, QStringLiteral("customerCardPicture"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("loyalty_settings"),
                 .dark = true,
                 .settleMs = 1200,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithCustomers(stage);
                   co_await shop;
                   QQmlEngine* engine = stage.runtime().engine();
                   // The window is reached through the root item, which may itself be missing, so
                   // both steps are tested before use.
                   QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
                   if (!engine || !window) co_return;
                   // The window owns the component at first, so it is still released if the
                   // creation below fails.
                   auto* component = new QQmlComponent(engine, window);
                   component->setData(kLoyaltyBoard, QUrl(QStringLiteral("qrc:/talvorin/screens/LoyaltyBoard.qml")));
                   auto* board = qobject_cast<QQuickItem*>(component->create(engine->rootContext()));
                   if (!board) {
                     qWarning("%s", qPrintable(component->errorString()));
                     co_return;
                   }
                   // Ownership and display are set separately: the QObject parent decides when the
                   // board is deleted, while the parent item further down decides where it is
                   // drawn. The component then moves under the board and goes away with it.
                   board->setParent(stage.runtime().root());
                   component->setParent(board);
                   board->setParentItem(window->contentItem());
                   // The size is copied once, not bound, so the board does not follow a later
                   // resize of the window.
                   board->setSize(window->contentItem()->size());
                   // Items with a higher z are drawn over their siblings, so the board covers the
                   // app's own view in the window.
                   board->setZ(1000);
                   waitForItem(stage, QStringLiteral("loyaltyTierRow"));
                 }});
