#pragma once

// The frame of the five home sections on phones and tablets: which navigation it shows for the
// window's width class (a bottom bar below 600, a rail below 1024, none from 1024, where the
// desktop frame's sidebar takes over), the section labels from the catalogue, the badge of new
// online orders on "more", and what selecting a section does.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <optional>

#include "core/container/service_container.h"
#include "core/db/tables/core_tables.h"
#include "core/router/route_table.h"
#include "features/employees/domain/employee_model.h"
#include "l10n/message_keys.h"

class Router;
class SavedFlag;
class CurrentEmployee;

struct HomeSectionInfo {
  HomeSection section;
  // The section's root route, the branch's initial location.
  const char* route;
  // Material icon names: unselected (outlined) and selected (filled).
  const char* icon;
  const char* selectedIcon;
  l10n::MessageKey label;
};

// In branch order: the member's index is the router's section index.
const std::array<HomeSectionInfo, 5>& homeSections();

enum class ShellNavigation { bottomBar, rail, none };

// widthClass: 0 compact, 1 medium, 2 expanded (TvBreakpoint). The till's full-screen flag counts
// only on the pos section.
ShellNavigation shellNavigationFor(int widthClass, int currentSection, bool posFullScreen);

// The badge text of a section's icon: the count of new online orders on "more" when above 0,
// else nothing.
QString sectionBadge(int section, int newOrders);

// The employee chosen at the till has changed: the section to move to, if any. A chosen employee
// without the permission home, while home is shown, moves to the till.
std::optional<int> sectionAfterEmployeeChange(int currentSection, const std::optional<Employee>& employee);

class HomeShellState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  // TvBreakpoint.of(width), set by the view.
  Q_PROPERTY(int widthClass READ widthClass WRITE setWidthClass NOTIFY changed)
  Q_PROPERTY(int current READ current NOTIFY changed)
  // "bar", "rail" or "none".
  Q_PROPERTY(QString navigation READ navigationName NOTIFY changed)
  // [{route, icon, selectedIcon, label (catalogue key)}], in branch order.
  Q_PROPERTY(QVariantList sections READ sections CONSTANT)
  Q_PROPERTY(int newOrders READ newOrders NOTIFY changed)

 public:
  explicit HomeShellState(QObject* parent = nullptr);
  ~HomeShellState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  int widthClass() const { return widthClass_; }
  void setWidthClass(int widthClass);
  int current() const;
  ShellNavigation navigation() const;
  QString navigationName() const;
  QVariantList sections() const;
  int newOrders() const { return newOrders_; }
  // The online orders' count of new orders (none is kept by the orders' state yet).
  void setNewOrders(int count);

  Q_INVOKABLE QString badge(int section) const { return sectionBadge(section, newOrders_); }
  // Another section: shown as it was left. The current one again: back to its root page.
  Q_INVOKABLE void select(int section);

 signals:
  void servicesChanged();
  void changed();

 private:
  void attach(ServiceContainer& ref);
  void employeeChanged();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<Router> router_;
  std::shared_ptr<SavedFlag> fullScreen_;
  std::shared_ptr<CurrentEmployee> employee_;
  int widthClass_ = 0;
  int newOrders_ = 0;
};
