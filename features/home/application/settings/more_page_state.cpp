/*
 * Composes the More page from the signed-in account, the current employee, the preferences and the
 * online orders. A change in one of them runs rebuild, which makes the card, the groups and the
 * map from tile id to route anew, then announces them with one signal. A pressed tile comes back
 * through open as its id and leaves as a signal, so the view does the navigating, sharing and
 * asking for permission.
 */
#include "features/home/application/settings/more_page_state.h"

#include "core/async/detached.h"
#include "core/format/phone_number.h"
#include "core/settings/preferences.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/home/application/settings/about_pages.h"
#include "features/home/application/settings/settings_tiles.h"
#include "l10n/app_localizations.h"

namespace {

const QString kSettingsRoute = QStringLiteral("/settings");

// The owner's case leaves the switch for the last return, so a value outside the three roles is
// also labelled as owner.
QString roleLabel(const AppLocalizations& l, UserRole role) {
  switch (role) {
    case UserRole::manager:
      return l.roleManager();
    case UserRole::cashier:
      return l.roleCashier();
    case UserRole::owner:
      break;
  }
  return l.roleOwner();
}

// Builds the card's texts. A shop "Atlas" in "Fes" gives "Atlas · Fes", and a city of spaces alone
// gives just "Atlas". Phone and email are joined when both are present; one alone stands without a
// separator. The account counts as unverified only when neither of the two is verified.
QVariantMap profileOf(const AppLocalizations& l, const AuthUser& user) {
  const QString city = trimWhiteSpace(user.storeCity);
  QStringList contact;
  if (user.phone && !user.phone->isEmpty()) contact << PhoneNumber::display(*user.phone);
  if (user.email && !user.email->isEmpty()) contact << *user.email;
  return {
      {QStringLiteral("initial"), user.firstName().left(1).toUpper()},
      {QStringLiteral("fullName"), user.fullName},
      {QStringLiteral("storeLine"), city.isEmpty() ? user.storeName : user.storeName + QStringLiteral(" · ") + city},
      {QStringLiteral("contactLine"), contact.join(QStringLiteral("  ·  "))},
      {QStringLiteral("unverified"), !user.phoneVerified && !user.emailVerified},
      // The account's own role (the card once said owner for everyone).
      {QStringLiteral("role"), roleLabel(l, user.role)}};
}

}  // namespace

MorePageState::MorePageState(QObject* parent) : LocalizedPageState(parent) {}

MorePageState::~MorePageState() = default;

// Empty until the container is known, since the text is read from a provider in it.
QString MorePageState::version() const { return ref() ? *ref()->read(about::appVersionProvider) : QString(); }

void MorePageState::attached(ServiceContainer& ref) {
  auth_ = ref.read(authControllerProvider);
  employee_ = ref.read(currentEmployeeProvider);
  preferences_ = ref.read(preferencesProvider);
  connect(auth_.get(), &AuthController::changed, this, &MorePageState::rebuild);
  connect(employee_.get(), &CurrentEmployee::changed, this, &MorePageState::rebuild);
  connect(preferences_.get(), &PreferencesController::changed, this, &MorePageState::rebuild);
  // The last answer is kept in two fields because rebuild needs it whichever source triggered it.
  // A repeated answer is skipped, which spares the view a reset of its list.
  followOnlineOrders(ref, this, [this](bool takes, int count) {
    if (takes == takesOrders_ && count == newOrders_) return;
    takesOrders_ = takes;
    newOrders_ = count;
    rebuild();
  });
}

void MorePageState::rebuild() {
  const AppLocalizations& l = l10n();
  // Emptied together with the entries, so a tile that is no longer shown, such as the online
  // orders, cannot be opened through an old route.
  routes_.clear();
  // Makes a tile and records its route on the way. Tiles given no route (settings, rate, share)
  // are the ones open handles by their id.
  auto tile = [this](const char* id, const char* icon, const QString& title, const QString& subtitle,
                     const char* route = nullptr) {
    if (route) routes_.insert(QString::fromLatin1(id), QString::fromLatin1(route));
    return settingsTile(QString::fromLatin1(id), QString::fromLatin1(icon), title, subtitle);
  };
  entries_.clear();
  // Signed out, the profile is empty and the card's entry is left out, but the groups below are
  // still built.
  const std::optional<AuthUser> user = auth_->currentUser();
  profile_ = user ? profileOf(l, *user) : QVariantMap();
  if (user) entries_.append(QVariantMap{{QStringLiteral("element"), QStringLiteral("profile")}});
  // The online orders' tile heads the list while the online catalogue takes orders, with the
  // number of new ones in place of its arrow.
  QVariantList manage;
  if (takesOrders_) {
    QVariantMap orders =
        tile("onlineOrders", "shopping_bag", l.onlineOrdersTitle(), l.onlineOrdersSubtitle(), "/online-orders");
    // Added to the finished tile, so it is the only one in this group with a badge; a count of 0
    // is passed on as well.
    orders.insert(QStringLiteral("badge"), newOrders_);
    manage.append(orders);
  }
  manage.append({tile("catalogue", "storefront", l.catalogueTitle(), l.catalogueSubtitle(), "/catalogue"),
                 tile("reports", "query_stats", l.reportsTitle(), l.reportsSubtitle(), "/reports"),
                 tile("categories", "category", l.stationCategories(), l.categoriesSubtitle(), "/categories"),
                 tile("options", "checklist", l.optionsTitle(), l.optionsSubtitle(), "/options"),
                 tile("expenses", "receipt_long", l.permExpenses(), l.expensesSubtitle(), "/expenses"),
                 tile("invoices", "request_quote", l.invoicesTitle(), l.invoicesSubtitle(), "/invoices"),
                 tile("customers", "people", l.customersTitle(), l.customersSubtitle(), "/customers"),
                 tile("suppliers", "local_shipping", l.permSuppliers(), l.suppliersSubtitle(), "/suppliers"),
                 tile("depots", "warehouse", l.depotsTitle(), l.depotsSubtitle(), "/depots")});
  entries_.append(settingsGroup(l.groupManage(), manage));
  entries_.append(
      settingsGroup(l.permSettings(), {tile("settings", "settings", l.permSettings(), l.settingsHubSubtitle())}));
  // Someone who may not open the settings still reaches the language and the theme.
  if (!currentCan(*ref(), Permission::settings)) {
    // This tile is built by a shared helper that brings its own route, so the route is copied into
    // routes_ by hand; without it open would find nothing for "appearance".
    QVariantMap appearance = appearanceTile(l, preferences_->state());
    routes_.insert(QStringLiteral("appearance"), appearance.value(QStringLiteral("route")).toString());
    entries_.append(settingsGroup(l.settingsSection(), {appearance}));
  }
  entries_.append(settingsGroup(
      l.groupTalvorin(),
      {tile("shop", "storefront", l.shopTitle(), l.shopSubtitle(), "/shop"),
       tile("contact", "support_agent", l.contactUs(), l.contactUsSubtitle(), "/contact"),
       tile("rate", "star", l.rateUs(), l.rateUsSubtitle()), tile("share", "share", l.shareApp(), l.shareAppSubtitle()),
       tile("about", "info", l.aboutUs(), l.versionLabel() + u' ' + version(), "/about"),
       tile("policies", "policy", l.policies(), l.policiesSubtitle(), "/policies")}));
  // Also the notify signal of profile and version, so all three are read again together.
  emit entriesChanged();
}

// The three ids with their own action are tested first, and the others are looked up in routes_:
// "catalogue" emits navigate("/catalogue"). An id found in neither place does nothing.
void MorePageState::open(const QString& tileId) {
  if (!ref()) return;
  if (tileId == QLatin1String("settings")) {
    // Nothing is opened yet: the view asks, then calls answerPermission, which does the navigating
    // on a yes.
    emit permissionWanted(QStringLiteral("settings"), kSettingsRoute);
  } else if (tileId == QLatin1String("rate")) {
    emit openAddress(about::storePage());
  } else if (tileId == QLatin1String("share")) {
    emit shareText(about::shareAppText(l10n().shareAppText()));
  } else if (const auto route = routes_.constFind(tileId); route != routes_.constEnd()) {
    emit navigate(*route);
  }
}

void MorePageState::answerPermission(bool granted) {
  // A refused PIN leaves the user here.
  if (granted) emit navigate(kSettingsRoute);
}

void MorePageState::logout() {
  // Runs detached because the view does not wait for the session to end; before the services are
  // attached there is nothing to sign out of.
  if (auth_) runDetached(auth_->logout());
}
