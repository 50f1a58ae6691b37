/*
 * Decides what frames the five home sections and moves between them. The free functions hold the
 * rules and need no container; HomeShellState feeds them the router's section, the width class,
 * the full-screen flag and the count of new orders. Navigation and badges are worked out when
 * asked, so a change in a source just has to emit changed. Until setServices finds a container,
 * the shell reports section 0 and ignores select.
 */
#include "features/home/application/home_shell_state.h"

#include "core/container/service_scope.h"
#include "core/router/router.h"
#include "features/auth/application/auth_router.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/desktop_frame_state.h"
#include "features/pos/application/pos_providers.h"

namespace {

constexpr int kPosSection = int(HomeSection::pos);

}  // namespace

// The position in the array must equal the enum value: select() takes the router's index and reads
// the route at that place, so two swapped rows would send a second tap on one section to the
// other's page.
const std::array<HomeSectionInfo, 5>& homeSections() {
  static const std::array<HomeSectionInfo, 5> sections{{
      {HomeSection::home, "/home", "space_dashboard", "space_dashboard", "navHome"},
      {HomeSection::pos, "/pos", "point_of_sale", "point_of_sale", "navPos"},
      {HomeSection::stock, "/stock", "inventory_2", "inventory_2", "navStock"},
      {HomeSection::sales, "/sales", "receipt_long", "receipt_long", "navGroupSales"},
      {HomeSection::more, "/more", "grid_view", "grid_view", "moreActions"},
  }};
  return sections;
}

ShellNavigation shellNavigationFor(int widthClass, int currentSection, bool posFullScreen) {
  // Width is tested first, so class 2 gives none whatever the section. Below that, class 1 with
  // the flag on gives none on section 1 but a rail on section 2.
  if (widthClass >= 2) return ShellNavigation::none;
  if (currentSection == kPosSection && posFullScreen) return ShellNavigation::none;
  return widthClass == 0 ? ShellNavigation::bottomBar : ShellNavigation::rail;
}

QString sectionBadge(int section, int newOrders) {
  if (section != int(HomeSection::more) || newOrders <= 0) return {};
  return QString::number(newOrders);
}

std::optional<int> sectionAfterEmployeeChange(int currentSection, const std::optional<Employee>& employee) {
  // No value means stay: this covers a cleared employee and a section other than home.
  if (!employee || currentSection != int(HomeSection::home)) return std::nullopt;
  if (employeeCan(employee->role, employee->permissions, Permission::home)) return std::nullopt;
  return kPosSection;
}

HomeShellState::HomeShellState(QObject* parent) : QObject(parent) {}

HomeShellState::~HomeShellState() = default;

void HomeShellState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches once. A later services object is stored and announced, but the first container stays,
  // as a second attach would add a second set of connections. An object without a container leaves
  // the shell unattached and open to a later call.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit servicesChanged();
}

void HomeShellState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  router_ = ref.read(routerProvider);
  fullScreen_ = ref.read(posFullScreenProvider);
  employee_ = ref.read(currentEmployeeProvider);
  connect(router_.get(), &Router::changed, this, &HomeShellState::changed);
  connect(fullScreen_.get(), &SavedFlag::changed, this, &HomeShellState::changed);
  // Changes only: the employee already chosen when the shell appears moves nobody.
  connect(employee_.get(), &CurrentEmployee::changed, this, &HomeShellState::employeeChanged);
  followOnlineOrders(ref, this, [this](bool, int count) { setNewOrders(count); });
  emit changed();
}

void HomeShellState::setWidthClass(int widthClass) {
  if (widthClass == widthClass_) return;
  widthClass_ = widthClass;
  emit changed();
}

int HomeShellState::current() const { return router_ ? router_->currentSection() : 0; }

ShellNavigation HomeShellState::navigation() const {
  return shellNavigationFor(widthClass_, current(), fullScreen_ && fullScreen_->value());
}

QString HomeShellState::navigationName() const {
  switch (navigation()) {
    case ShellNavigation::bottomBar:
      return QStringLiteral("bar");
    case ShellNavigation::rail:
      return QStringLiteral("rail");
    case ShellNavigation::none:
      break;
  }
  return QStringLiteral("none");
}

QVariantList HomeShellState::sections() const {
  QVariantList out;
  for (const auto& s : homeSections())
    out.append(QVariantMap{{QStringLiteral("route"), QString::fromLatin1(s.route)},
                           {QStringLiteral("icon"), QString::fromLatin1(s.icon)},
                           {QStringLiteral("selectedIcon"), QString::fromLatin1(s.selectedIcon)},
                           {QStringLiteral("label"), s.label.toString()}});
  return out;
}

void HomeShellState::setNewOrders(int count) {
  if (count == newOrders_) return;
  newOrders_ = count;
  emit changed();
}

void HomeShellState::select(int section) {
  if (!router_ || section < 0 || section >= int(homeSections().size())) return;
  // The section shown again goes back to its root page, whatever it held.
  if (section == router_->currentSection())
    router_->go(QString::fromLatin1(homeSections()[size_t(section)].route));
  else
    router_->goSection(section);
}

// Reads the section at the moment of the change: a cashier without the permission home goes from 0
// to 1, while one chosen on section 2 stays there.
void HomeShellState::employeeChanged() {
  if (!router_ || !employee_) return;
  if (const auto to = sectionAfterEmployeeChange(router_->currentSection(), employee_->value()))
    router_->goSection(*to);
}
