// The settings hub and the pages it shares with the More page: the More page itself, the about
// and policies pages, the appearance, documents and tax settings.

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickItem>

#include "core/container/service_container.h"
#include "core/router/router.h"
#include "core/settings/tax_settings_controller.h"
#include "shared/printing/document_info.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// The demo shop charging VAT at its default rates, one of its own added.
QCoro::Task<void> shopWithTaxes(ScreenStage& stage) {
  auto shop = signUpDemoShop(stage);
  co_await shop;
  TaxSettingsController& tax = stage.container().get(taxSettingsProvider);
  // The settings must be loaded before value() is read, because the save below starts from a copy
  // of them. Saved sooner, the copy could carry values that were not yet the shop's own.
  processEventsUntil([&] { return tax.loaded(); });
  // copyWith replaces the fields named here and keeps the others. The list of rates is given
  // whole, not added to. The 550 has to stay in it, since tax_settings waits for the row named
  // after that rate.
  auto save =
      tax.save(tax.value().copyWith({.enabled = true, .rates = std::vector<qint64>{2000, 1400, 1000, 700, 550, 0}}));
  // The page or hub is opened by the callers after this await, so it finds the taxes already
  // switched on and stored.
  co_await save;
}

// Types into the hub's search field as a user would.
void searchHub(ScreenStage& stage, const QString& typed) {
  QQuickItem* field = waitForItem(stage, QStringLiteral("settingsSearch"));
  // Without the field nothing is typed, and the scene goes on to its own wait.
  if (!field) return;
  // Setting the property shows the text but does not count as typing, so the field's edited is
  // then invoked by hand with the same text. Without that call the hub would not be told of the
  // query. The argument is a QString here, not a QVariant, since the parameter type has to match
  // the declared one.
  field->setProperty("text", typed);
  QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, typed));
}

}  // namespace

TV_SCREEN_SCENE({.name = QStringLiteral("settings_hub_search"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithTaxes(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings"));
                   // The hub's tile is awaited before the search, so the query is typed into a hub
                   // that is already filled.
                   waitForItem(stage, QStringLiteral("settingsTile_tax"));
                   // The query is written in the stage's language: the Arabic word for ar, the
                   // French one for any other. One fixed word would be foreign to the hub in one
                   // of the two.
                   searchHub(stage, stage.language() == QStringLiteral("ar") ? QStringLiteral("طابعة")
                                                                             : QStringLiteral("imprimante"));
                   // The wait is on the clear button and not on a result, so it does not hang on
                   // which entries match.
                   waitForItem(stage, QStringLiteral("settingsSearchClear"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("settings_hub_nothing"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The plain shop is enough here, as the search is meant to leave no entry whose
                   // tax state could show.
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings"));
                   waitForItem(stage, QStringLiteral("settingsTile_tax"));
                   // The same letters serve in both languages, so this query needs no choice by
                   // language. They are typed once the tiles are there, which makes the empty
                   // result the work of the search and not of a hub still loading.
                   searchHub(stage, QStringLiteral("zzz"));
                   waitForItem(stage, QStringLiteral("settingsNoResults"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("settings_hub"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The taxes are saved before the hub opens, so the tax tile is drawn for a shop
                   // that charges them.
                   auto shop = shopWithTaxes(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings"));
                   waitForItem(stage, QStringLiteral("settingsTile_tax"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("more_page"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().go(QStringLiteral("/more"));
                   waitForItem(stage, QStringLiteral("moreProfile"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("about_page"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/about"));
                   waitForItem(stage, QStringLiteral("aboutVersion"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("policies_page"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/policies"));
                   waitForItem(stage, QStringLiteral("policiesTerms"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("appearance_page"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings/appearance"));
                   waitForItem(stage, QStringLiteral("appearancePage"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("document_settings"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = signUpDemoShop(stage);
                   co_await shop;
                   DocumentInfoController& docs = stage.container().get(documentInfoProvider);
                   // As with the taxes, the stored document details must be loaded first, because
                   // copyWith builds on the current value and save writes the result back.
                   processEventsUntil([&] { return docs.loaded(); });
                   // Four fields are filled and the others keep their loaded values. The address
                   // holds a line break, so its field is drawn with two lines of text.
                   auto save =
                       docs.save(docs.value().copyWith({.address = QStringLiteral("12, rue Ibnou Batouta\nCasablanca"),
                                                        .phone = QStringLiteral("05 22 45 67 89"),
                                                        .ice = QStringLiteral("001234567000089"),
                                                        .footer = QStringLiteral("RIB 007 780 0001234567890123 45")}));
                   // The save ends before the page is opened. Opened earlier, the page could read
                   // the details from before and show empty fields.
                   co_await save;
                   stage.router().push(QStringLiteral("/settings/documents"));
                   waitForItem(stage, QStringLiteral("docField_address"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("tax_settings"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithTaxes(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings/tax"));
                   // The row's name carries the rate itself. It is there because shopWithTaxes
                   // saved 550 among the rates, so this wait also shows that the saved list has
                   // reached the page.
                   waitForItem(stage, QStringLiteral("taxRate_550"));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("tax_rate_dialog"),
                 .dark = false,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto shop = shopWithTaxes(stage);
                   co_await shop;
                   stage.router().push(QStringLiteral("/settings/tax"));
                   // The dialog is opened through the page's own function, which takes no
                   // argument. If the page does not show, the call is skipped.
                   if (QQuickItem* page = waitForItem(stage, QStringLiteral("taxSettingsPage")))
                     QMetaObject::invokeMethod(page, "openAddRate");
                   // The field belongs to the dialog and not to the page, so finding it tells that
                   // the dialog has opened.
                   waitForItem(stage, QStringLiteral("taxRateField"));
                 }});
