#pragma once

// The desktop frame on wide windows: the sidebar's six groups of destinations, the entry of the
// current location, the function keys (F2 till, F3 sales, F4 stock, F6 customers, F8 reports, F9
// settings) and whether the till in full screen hides the sidebar.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "l10n/message_keys.h"

class Router;
class SavedFlag;
class Toggle;
class AuthController;

struct SidebarEntry {
  // A Material icon name.
  const char* icon;
  l10n::MessageKey label;
  const char* route;
};

struct SidebarGroup {
  // Empty: a group without title.
  l10n::MessageKey title;
  std::vector<SidebarEntry> entries;
};

// The groups in display order: "/tables" only in café mode, "/online-orders" only while the
// online catalogue takes orders. No entry is filtered by permission: the routes' gates decide.
std::vector<SidebarGroup> sidebarGroups(bool cafeMode, bool takesOrders);

// The longest entry route equal to the path or that the path continues with "/"; the first of
// equal length; empty when none matches.
QString selectedSidebarRoute(const std::vector<SidebarGroup>& groups, const QString& path);

struct FunctionKey {
  const char* route;
  int key;  // Qt::Key
  const char* label;
};

// In order: the key handler and the sidebar's hints both read it.
const std::vector<FunctionKey>& functionKeyMap();
// The route of a key, none for any other key.
std::optional<QString> functionKeyRoute(int key);
// The key label of a route ("F2"), empty when it has none.
QString functionKeyLabel(const QString& route);

// The till in full screen hides the sidebar on "/pos" exactly.
bool tillHidesMenu(bool posFullScreen, const QString& path);

// The path of a location (without query or fragment).
QString locationPath(const QString& location);

// The online orders the running program keeps: whether the catalogue takes orders and how many
// orders are new, told now and on every change, while `receiver` lives. Nothing before the
// program keeps them (a screen on its own reads no service for its badge).
void followOnlineOrders(ServiceContainer& ref, QObject* receiver, std::function<void(bool takes, int count)> told);

// The sidebar's collapsed flag, expanded at every start and never saved.
extern const Provider<Toggle> sidebarCollapsedProvider;

class DesktopFrameState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  // TvBreakpoint.of(width), set by the view: the frame adds nothing below expanded.
  Q_PROPERTY(int widthClass READ widthClass WRITE setWidthClass NOTIFY changed)
  Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
  Q_PROPERTY(bool showSidebar READ showSidebar NOTIFY changed)
  Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
  // [{title (catalogue key or ""), entries: [{icon, label (key), route, keyHint, badge}]}]
  Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
  Q_PROPERTY(QString selectedRoute READ selectedRoute NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  Q_PROPERTY(QString userInitial READ userInitial NOTIFY changed)
  Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
  Q_PROPERTY(QString userName READ userName NOTIFY changed)
  // "TALVORIN " and the version, empty while it is not known.
  Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)

 public:
  explicit DesktopFrameState(QObject* parent = nullptr);
  ~DesktopFrameState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  int widthClass() const { return widthClass_; }
  void setWidthClass(int widthClass);
  bool expanded() const { return widthClass_ >= 2; }
  bool showSidebar() const;
  bool collapsed() const;
  QVariantList groups() const;
  QString selectedRoute() const;
  bool signedIn() const;
  QString userInitial() const;
  QString storeName() const;
  QString userName() const;
  QString versionLine() const;
  // Whether the online catalogue takes orders (followed from the online orders, see above).
  void setTakesOrders(bool takes);
  void setNewOrders(int count);

  // Makes the route the current location, replacing it.
  Q_INVOKABLE void open(const QString& route);
  Q_INVOKABLE void toggleCollapsed();
  // The key handler: true when the key was one of the function keys and its page was opened.
  Q_INVOKABLE bool functionKey(int key);

 signals:
  void servicesChanged();
  void changed();

 private:
  void attach(ServiceContainer& ref);
  std::vector<SidebarGroup> currentGroups() const;

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::shared_ptr<Router> router_;
  std::shared_ptr<SavedFlag> fullScreen_;
  std::shared_ptr<SavedFlag> cafeMode_;
  std::shared_ptr<Toggle> collapsed_;
  std::shared_ptr<AuthController> auth_;
  int widthClass_ = 0;
  bool takesOrders_ = false;
  int newOrders_ = 0;
};
