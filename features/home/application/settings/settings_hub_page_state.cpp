/*
 * Builds the hub's groups of tiles as plain maps and keeps the folded search text beside them.
 * attached() takes the two controllers from the container and connects their change signals to
 * rebuild(), which makes the whole list anew from the current texts and settings and then
 * announces it. rebuild() reads both controllers without a check, so attached() has to run first.
 * A search leaves the groups alone: it stores the folded query, and whoever shows the list filters
 * it with the two properties together.
 */
#include "features/home/application/settings/settings_hub_page_state.h"

#include "core/settings/preferences.h"
#include "core/settings/settings_list.h"
#include "core/settings/tax_settings_controller.h"
#include "features/home/application/settings/settings_tiles.h"
#include "l10n/app_localizations.h"

SettingsHubPageState::SettingsHubPageState(QObject* parent) : LocalizedPageState(parent) {}

SettingsHubPageState::~SettingsHubPageState() = default;

void SettingsHubPageState::attached(ServiceContainer& ref) {
  tax_ = ref.read(taxSettingsProvider);
  preferences_ = ref.read(preferencesProvider);
  // Either signal rebuilds the full list, not just its own tile. With the page state as receiver,
  // Qt cuts the connections when it is destroyed, even if the controllers live on.
  connect(tax_.get(), &TaxSettingsController::changed, this, &SettingsHubPageState::rebuild);
  connect(preferences_.get(), &PreferencesController::changed, this, &SettingsHubPageState::rebuild);
}

void SettingsHubPageState::rebuild() {
  const AppLocalizations& l = l10n();
  // Off until the stored settings are read.
  const QString taxState = tax_->loaded() && tax_->value().enabled()
                               ? l.taxOn(TaxSettings::formatRate(tax_->value().defaultRate()))
                               : l.taxOff();
  auto tile = [](const char* id, const char* icon, const QString& title, const QString& subtitle, const char* route) {
    return settingsTile(QString::fromLatin1(id), QString::fromLatin1(icon), title, subtitle,
                        QString::fromLatin1(route));
  };
  // The order here is the order on the page, and the hub's search test lists the same ids in it,
  // so a tile added or moved here changes that expected list too.
  groups_ = {
      settingsGroup(l.groupApp(), {appearanceTile(l, preferences_->state())}),
      settingsGroup(l.shopSettingsTitle(),
                    {tile("shop", "storefront", l.shopSettingsTitle(), l.settingsSubtitle(), "/settings/shop")}),
      settingsGroup(
          l.groupSelling(),
          {tile("paymentMethods", "payments", l.paymentMethodsTitle(), l.paymentMethodsSubtitle(),
                "/settings/payment-methods"),
           tile("tax", "percent", l.taxSettingsTitle(), taxState, "/settings/tax"),
           tile("ticket", "receipt_long", l.ticketSettingsTitle(), l.ticketSettingsSubtitle(), "/settings/ticket"),
           tile("registers", "storefront", l.registersTitle(), l.registersSubtitle(), "/settings/registers"),
           tile("restaurant", "restaurant", l.restaurantTitle(), l.restaurantSubtitle(), "/settings/restaurant"),
           tile("display", "connected_tv", l.displaySettingsTitle(), l.displaySettingsHint(), "/settings/display")}),
      settingsGroup(
          l.groupPrinting(),
          {tile("printer", "print", l.printerTitle(), l.printerSubtitle(), "/settings/printer"),
           tile("documents", "description", l.docSettingsTitle(), l.docSettingsSubtitle(), "/settings/documents"),
           tile("labelPrinter", "qr_code_2", l.labelPrinterTitle(), l.labelPrinterSubtitle(),
                "/settings/label-printer"),
           tile("sheetPrinter", "article", l.sheetPrinterTitle(), l.sheetPrinterSubtitle(),
                "/settings/sheet-printer")}),
      settingsGroup(l.groupTeam(),
                    {tile("sellers", "badge", l.sellersTitle(), l.sellersSubtitle(), "/settings/sellers")}),
  };
  emit groupsChanged();
}

void SettingsHubPageState::search(const QString& typed) {
  const QString folded = settings_layout::foldQuery(typed);
  // Compared after folding: "TVA" typed over "tva" gives the same query and emits nothing.
  if (folded == query_) return;
  query_ = folded;
  emit queryChanged();
}
