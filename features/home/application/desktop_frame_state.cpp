/*
 * Works out what the menu beside a wide window shows and where its entries and function keys lead.
 * Free functions hold the rules: they turn two flags into groups of entries, a path into the
 * selected entry and a key into a route. The state object feeds them with live values from the
 * container's services and passes the results to the view. Changes in those services end in one
 * changed signal, on which the view reads everything again. Until services are set, the getters
 * fall back to empty or default values.
 */
#include "features/home/application/desktop_frame_state.h"

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/catalogue/application/online_orders.h"
#include "features/home/application/app_version.h"
#include "features/pos/application/pos_providers.h"

const Provider<Toggle> sidebarCollapsedProvider{"sidebarCollapsedProvider",
                                                [](ServiceContainer&) { return std::make_shared<Toggle>(); }};

// The optional entries are pushed at their place in the display order, so the first two groups are
// built step by step. With both flags on, online orders stand between sales and invoices.
std::vector<SidebarGroup> sidebarGroups(bool cafeMode, bool takesOrders) {
  std::vector<SidebarGroup> groups;
  SidebarGroup first{{}, {{"space_dashboard", "navHome", "/home"}, {"point_of_sale", "navPos", "/pos"}}};
  if (cafeMode) first.entries.push_back({"table_restaurant", "tablesTitle", "/tables"});
  groups.push_back(std::move(first));

  SidebarGroup sales{"navGroupSales", {{"receipt_long", "navGroupSales", "/sales"}}};
  if (takesOrders) sales.entries.push_back({"shopping_bag", "onlineOrdersTitle", "/online-orders"});
  sales.entries.push_back({"request_quote", "invoicesTitle", "/invoices"});
  sales.entries.push_back({"event_available", "endOfDay", "/pos/end-of-day"});
  groups.push_back(std::move(sales));

  groups.push_back({"navGroupCatalog",
                    {{"inventory_2", "navStock", "/stock"},
                     {"category", "stationCategories", "/categories"},
                     {"tune", "navOptions", "/options"},
                     {"warehouse", "depotsTitle", "/depots"}}});
  groups.push_back({"navGroupPeople",
                    {{"groups", "customersTitle", "/customers"},
                     {"local_shipping", "permSuppliers", "/suppliers"},
                     {"badge", "sellersTitle", "/settings/sellers"}}});
  groups.push_back(
      {"navGroupMoney", {{"bar_chart", "reportsTitle", "/reports"}, {"payments", "permExpenses", "/expenses"}}});
  groups.push_back({{}, {{"settings", "permSettings", "/settings"}, {"grid_view", "moreActions", "/more"}}});
  return groups;
}

// "/settings/sellers/4" matches both "/settings" and "/settings/sellers", and the longer one wins.
// The added "/" keeps "/stockroom" from selecting "/stock". The strict comparison keeps the first
// of two equal routes.
QString selectedSidebarRoute(const std::vector<SidebarGroup>& groups, const QString& path) {
  QString best;
  for (const auto& group : groups)
    for (const auto& entry : group.entries) {
      const QString route = QString::fromLatin1(entry.route);
      const bool matches = path == route || path.startsWith(route + QLatin1Char('/'));
      if (matches && route.size() > best.size()) best = route;
    }
  return best;
}

// Built once, on the first call; the reference stays valid because the table is static.
const std::vector<FunctionKey>& functionKeyMap() {
  static const std::vector<FunctionKey> keys{
      {"/pos", Qt::Key_F2, "F2"},       {"/sales", Qt::Key_F3, "F3"},   {"/stock", Qt::Key_F4, "F4"},
      {"/customers", Qt::Key_F6, "F6"}, {"/reports", Qt::Key_F8, "F8"}, {"/settings", Qt::Key_F9, "F9"},
  };
  return keys;
}

std::optional<QString> functionKeyRoute(int key) {
  for (const auto& k : functionKeyMap())
    if (k.key == key) return QString::fromLatin1(k.route);
  return std::nullopt;
}

// Compares whole routes, unlike the selection: "/pos" has a label, "/pos/end-of-day" has none.
QString functionKeyLabel(const QString& route) {
  for (const auto& k : functionKeyMap())
    if (route == QLatin1String(k.route)) return QString::fromLatin1(k.label);
  return {};
}

bool tillHidesMenu(bool posFullScreen, const QString& path) { return posFullScreen && path == QLatin1String("/pos"); }

// Without the character, indexOf gives -1 and left(-1) returns the whole string, so a plain path
// passes unchanged. The fragment goes first: "/sales?x=1#y" becomes "/sales?x=1", then "/sales".
QString locationPath(const QString& location) {
  QString path = location.left(location.indexOf(QLatin1Char('#')));
  return path.left(path.indexOf(QLatin1Char('?')));
}

DesktopFrameState::DesktopFrameState(QObject* parent) : QObject(parent) {}

DesktopFrameState::~DesktopFrameState() = default;

void followOnlineOrders(ServiceContainer& ref, QObject* receiver, std::function<void(bool takes, int count)> told) {
  // Checked before reading, since a read would build the controllers just for a badge. In that
  // case nothing is connected either, and told is never called.
  if (!ref.isBuilt(onlineOrdersProvider) || !ref.isBuilt(catalogueProvider)) return;
  std::shared_ptr<OnlineOrdersController> orders = ref.read(onlineOrdersProvider);
  std::shared_ptr<CatalogueController> catalogue = ref.read(catalogueProvider);
  // The connections store the lambda inside the controllers' own signals, so shared pointers there
  // would keep the controllers alive through themselves.
  std::weak_ptr<OnlineOrdersController> weakOrders = orders;
  std::weak_ptr<CatalogueController> weakCatalogue = catalogue;
  auto tell = [weakOrders, weakCatalogue, told = std::move(told)] {
    const auto o = weakOrders.lock();
    const auto c = weakCatalogue.lock();
    if (!o || !c) return;
    const bool takes = c->takesOrders();
    told(takes, takes ? int(o->newOrders()) : 0);
  };
  QObject::connect(orders.get(), &OnlineOrdersController::stateChanged, receiver, tell);
  QObject::connect(catalogue.get(), &CatalogueController::stateChanged, receiver, tell);
  tell();
}

void DesktopFrameState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once only: a second pass would double the connections. An object without a container
  // leaves ref_ null, so a later one can still attach.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit servicesChanged();
}

// The shared pointers keep the services alive, but ref_ is a plain pointer: the container must
// outlive this object, because versionLine reads through it later.
void DesktopFrameState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  router_ = ref.read(routerProvider);
  fullScreen_ = ref.read(posFullScreenProvider);
  cafeMode_ = ref.read(cafeModeProvider);
  collapsed_ = ref.read(sidebarCollapsedProvider);
  auth_ = ref.read(authControllerProvider);
  connect(router_.get(), &Router::changed, this, &DesktopFrameState::changed);
  connect(fullScreen_.get(), &SavedFlag::changed, this, &DesktopFrameState::changed);
  connect(cafeMode_.get(), &SavedFlag::changed, this, &DesktopFrameState::changed);
  connect(collapsed_.get(), &Toggle::changed, this, &DesktopFrameState::changed);
  connect(auth_.get(), &AuthController::changed, this, &DesktopFrameState::changed);
  followOnlineOrders(ref, this, [this](bool takes, int count) {
    setTakesOrders(takes);
    setNewOrders(count);
  });
  // The two setters above stay silent when their values are unchanged, so the newly read location,
  // flags and user need their own signal.
  emit changed();
}

void DesktopFrameState::setWidthClass(int widthClass) {
  if (widthClass == widthClass_) return;
  widthClass_ = widthClass;
  emit changed();
}

// Before there is a router the path is empty, which is not "/pos", so an expanded window shows the
// sidebar.
bool DesktopFrameState::showSidebar() const {
  if (!expanded()) return false;
  const QString path = router_ ? locationPath(router_->location()) : QString();
  return !tillHidesMenu(fullScreen_ && fullScreen_->value(), path);
}

bool DesktopFrameState::collapsed() const { return collapsed_ && collapsed_->value(); }

// Shared by groups() and selectedRoute(), so a hidden entry can't be selected: with café mode off,
// "/tables" selects nothing.
std::vector<SidebarGroup> DesktopFrameState::currentGroups() const {
  return sidebarGroups(cafeMode_ && cafeMode_->value(), takesOrders_);
}

QVariantList DesktopFrameState::groups() const {
  QVariantList out;
  for (const auto& group : currentGroups()) {
    QVariantList entries;
    for (const auto& e : group.entries) {
      const QString route = QString::fromLatin1(e.route);
      entries.append(QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(e.icon)},
                                 {QStringLiteral("label"), e.label.toString()},
                                 {QStringLiteral("route"), route},
                                 {QStringLiteral("keyHint"), functionKeyLabel(route)},
                                 {QStringLiteral("badge"), route == QLatin1String("/online-orders") ? newOrders_ : 0}});
    }
    out.append(QVariantMap{{QStringLiteral("title"), group.title.toString()}, {QStringLiteral("entries"), entries}});
  }
  return out;
}

QString DesktopFrameState::selectedRoute() const {
  return router_ ? selectedSidebarRoute(currentGroups(), locationPath(router_->location())) : QString();
}

bool DesktopFrameState::signedIn() const { return auth_ && auth_->currentUser().has_value(); }

QString DesktopFrameState::userInitial() const {
  const auto user = auth_ ? auth_->currentUser() : std::nullopt;
  return user ? user->firstName().left(1).toUpper() : QString();
}

QString DesktopFrameState::storeName() const {
  const auto user = auth_ ? auth_->currentUser() : std::nullopt;
  return user ? user->storeName : QString();
}

QString DesktopFrameState::userName() const {
  const auto user = auth_ ? auth_->currentUser() : std::nullopt;
  return user ? user->fullName : QString();
}

QString DesktopFrameState::versionLine() const {
  if (!ref_) return {};
  const QString version = updateVersionText(*ref_->read(appVersionInfoProvider));
  // The prefix is never shown on its own.
  return version.isEmpty() ? QString() : QStringLiteral("TALVORIN ") + version;
}

// The controllers report every change of state, and changed refreshes every bound property, so an
// equal value must not emit.
void DesktopFrameState::setTakesOrders(bool takes) {
  if (takes == takesOrders_) return;
  takesOrders_ = takes;
  emit changed();
}

void DesktopFrameState::setNewOrders(int count) {
  if (count == newOrders_) return;
  newOrders_ = count;
  emit changed();
}

void DesktopFrameState::open(const QString& route) {
  if (router_) router_->go(route);
}

void DesktopFrameState::toggleCollapsed() {
  if (collapsed_) collapsed_->toggle();
}

// False leaves the key to other handlers: an unknown key, no router yet, or a window below the
// expanded width, where F2 does nothing.
bool DesktopFrameState::functionKey(int key) {
  const auto route = functionKeyRoute(key);
  if (!route || !router_ || !expanded()) return false;
  router_->go(*route);
  return true;
}
