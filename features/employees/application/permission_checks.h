#pragma once

// The permission checks of the screens: requirePermission (the action passes when the current
// employee may do it, otherwise the PIN of any active employee of the account who may do it
// lends it for that one action), the permission gate of a page (decided once per opening) and
// the access wall (a page blurred until a manager's PIN opens it for the current employee).
//
// A lent permission changes nothing by itself: the current employee stays, nothing is
// granted and no audit row is written. Screens build these through QML with their `services`
// (App.services) and a permission by its stored name ("refund").

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/employees/application/pin_pad_state.h"
#include "features/employees/domain/employee_model.h"

enum class PermissionAnswer { allowed, refused, ask };

// What requirePermission does before any dialog: allowed while the current employee may (or
// nobody is current), refused while nobody is signed in, otherwise ask for a PIN.
PermissionAnswer permissionAnswer(ServiceContainer& ref, Permission permission);

// The manager's PIN question of a view-model, one at a time: `ask` answers at once when the
// current employee may (or while nobody is signed in, no); otherwise it hands the permission's
// stored name to `wanted` (the view-model's permissionWanted signal) and waits for `answer`,
// which the view calls with the PIN dialog's outcome. A second question while one is open is
// answered no; dropping the question (the page went away) answers the open one no.
class PermissionQuestion {
 public:
  PermissionQuestion() = default;
  PermissionQuestion(const PermissionQuestion&) = delete;
  PermissionQuestion& operator=(const PermissionQuestion&) = delete;
  ~PermissionQuestion();

  QCoro::Task<bool> ask(ServiceContainer& ref, Permission permission, std::function<void(const QString&)> wanted);
  // The same with the decision before any dialog given (null: allowed), for view-models whose
  // services are handed in.
  QCoro::Task<bool> ask(std::function<PermissionAnswer(Permission)> decide, Permission permission,
                        std::function<void(const QString&)> wanted);
  void answer(bool allowed);

 private:
  std::unique_ptr<QPromise<bool>> asking_;
};

// The manager's PIN dialog of one request.
class PermissionRequest : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString permission READ permissionText WRITE setPermissionText NOTIFY changed)
  // Null until the services are set.
  Q_PROPERTY(QObject* pad READ padObject NOTIFY changed)

 public:
  explicit PermissionRequest(QObject* parent = nullptr);
  PermissionRequest(ServiceContainer& ref, Permission permission, QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QString permissionText() const { return permission_ ? permissionName(*permission_) : QString(); }
  void setPermissionText(const QString& name);
  PinPadState* pad() const { return pad_; }
  QObject* padObject() const { return pad_; }

  // "allowed", "refused" or "ask" (see permissionAnswer); "refused" for an unknown name.
  Q_INVOKABLE QString answer() const;
  // Right before opening a gated page after a yes: the page's gate takes that yes instead of
  // asking again (nothing is lent when the current employee holds the permission anyway).
  Q_INVOKABLE void lendToOpen(const QString& location);
  // The pad's check: whether the PIN is that of an active employee of the account whose own
  // rights include the permission.
  QCoro::Task<bool> check(QString pin);

 signals:
  void changed();
  // A PIN lent the permission: the dialog closes with yes.
  void granted();

 private:
  void attach(ServiceContainer& ref);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::optional<Permission> permission_;
  PinPadState* pad_ = nullptr;
};

// The gate of a page behind a permission: it decides once, when the page opens, whether the
// page shows (the current employee may, or a manager's PIN was given to open this very page);
// otherwise the view asks for a PIN and grants or leaves. The decision is not revisited while
// the page stays open.
class PermissionGateState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString permission READ permissionText WRITE setPermissionText NOTIFY changed)
  // The page's path, for a PIN given before it opened.
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
  Q_PROPERTY(bool decided READ decided NOTIFY changed)
  Q_PROPERTY(bool allowed READ allowed NOTIFY changed)

 public:
  explicit PermissionGateState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  QString permissionText() const { return permission_ ? permissionName(*permission_) : QString(); }
  void setPermissionText(const QString& name);
  const QString& path() const { return path_; }
  void setPath(const QString& path);
  bool decided() const { return decided_; }
  bool allowed() const { return allowed_; }

  // Decides once; later calls change nothing.
  Q_INVOKABLE void decide();
  // A manager's PIN was given at the gate.
  Q_INVOKABLE void grant();

  void decide(ServiceContainer& ref, Permission permission, const QString& path);

 signals:
  void changed();

 private:
  QPointer<QObject> services_;
  std::optional<Permission> permission_;
  QString path_;
  bool decided_ = false;
  bool allowed_ = false;
};

// The wall over a page that needs a permission to be seen. It follows the current employee
// and the access grants: open while nobody is current, while the employee may, or while a
// manager's PIN has granted the permission to this employee. A wall of a tab that ends its
// grant when hidden revokes it once the tab is hidden, so the next visit asks again.
class AccessWallState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString permission READ permissionText WRITE setPermissionText NOTIFY changed)
  Q_PROPERTY(bool revokeWhenHidden READ revokeWhenHidden WRITE setRevokeWhenHidden NOTIFY changed)
  // The page is not on screen (an inactive tab).
  Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY changed)
  Q_PROPERTY(bool walled READ walled NOTIFY changed)

 public:
  explicit AccessWallState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  QString permissionText() const { return permission_ ? permissionName(*permission_) : QString(); }
  void setPermissionText(const QString& name);
  void setPermission(Permission permission);
  bool revokeWhenHidden() const { return revokeWhenHidden_; }
  void setRevokeWhenHidden(bool revoke);
  bool hidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool walled() const { return walled_; }

  // A manager's PIN was given at the wall: every wall of the permission opens for the
  // current employee.
  Q_INVOKABLE void open();

 signals:
  void changed();

 private:
  void update();
  void revokeIfHidden();

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  std::optional<Permission> permission_;
  bool revokeWhenHidden_ = false;
  bool hidden_ = false;
  bool walled_ = true;
  bool revokeQueued_ = false;
};
