#pragma once

// The PIN lock screen and everything that turns the lock on or off, for the whole window.
//
// The lock screen shows while the lock is on, a user is signed in, a lock mode is set and some
// active employee has a PIN. On it an employee types a PIN (the employee becomes current), or
// the owner of the shop types the account password, under the sign-in lock-out of the
// account. The lock engages when the PIN settings first load with a lock mode (each start), at
// each sign-in while a mode is set, after the idle minutes without a pointer press, and when
// the application comes back after as long in the background (mode after minutes).
//
// Signing out from the lock screen and in again never leaves the till open without a current
// employee: the owner's account makes the owner employee current, any other account locks.
//
// One per run (pinGateProvider); every page's PIN gate shows this one state.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/employees/application/pin_pad_state.h"
#include "shared/widgets/tv_timer.h"

class AppLifecycle;
class AuthController;
class Clock;
class CurrentEmployee;
class EmployeeRepository;
class EmployeesList;
class LocalAuthRepository;
class PinAttemptGuard;
class PinInUse;
class PinLock;
class PinSettingsController;
class PointerPressFilter;

class PinGateState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // The title of the lock screen: the signed-in user's store.
  Q_PROPERTY(QString storeName READ storeName NOTIFY changed)
  Q_PROPERTY(QObject* pad READ padObject CONSTANT)
  // The password view is offered to the shop's owner account only.
  Q_PROPERTY(bool passwordOffered READ passwordOffered NOTIFY changed)
  Q_PROPERTY(bool passwordView READ passwordView NOTIFY changed)
  // The password field's text; typing clears the error.
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(bool passwordBusy READ passwordBusy NOTIFY changed)
  Q_PROPERTY(bool passwordWrong READ passwordWrong NOTIFY changed)
  // The seconds of the account's sign-in lock-out to show, 0 when there is none.
  Q_PROPERTY(int passwordRetrySeconds READ passwordRetrySeconds NOTIFY changed)
  // The check could not run.
  Q_PROPERTY(bool passwordFailed READ passwordFailed NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<AuthController> auth;
    std::shared_ptr<LocalAuthRepository> accounts;
    std::shared_ptr<EmployeeRepository> employees;
    std::shared_ptr<EmployeesList> list;
    std::shared_ptr<CurrentEmployee> current;
    std::shared_ptr<PinLock> lock;
    std::shared_ptr<PinSettingsController> settings;
    std::shared_ptr<PinInUse> inUse;
    std::shared_ptr<PinAttemptGuard> guard;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<AppLifecycle> lifecycle;
    TvTimerFactory timers;
  };

  explicit PinGateState(Services services, QObject* parent = nullptr);
  ~PinGateState() override;

  bool shown() const { return shown_; }
  QString storeName() const;
  PinPadState* pad() const { return pad_; }
  QObject* padObject() const { return pad_; }
  bool passwordOffered() const;
  bool passwordView() const { return passwordView_ && passwordOffered(); }
  const QString& password() const { return password_; }
  void setPassword(const QString& password);
  bool passwordBusy() const { return passwordBusy_; }
  bool passwordWrong() const { return passwordWrong_; }
  int passwordRetrySeconds() const { return passwordRetrySeconds_; }
  bool passwordFailed() const { return passwordFailed_; }

  // Where the owner goes after a password unlock (the employees page, to change the codes).
  void setNavigator(std::function<void(const QString& location)> push) { push_ = std::move(push); }

  // The lock screen's pad: whether the PIN is that of an active employee of the account; if
  // so that employee is current and the till opens.
  QCoro::Task<bool> unlock(QString pin);

  Q_INVOKABLE void showPasswordView();
  Q_INVOKABLE void backToPad();
  Q_INVOKABLE void submitPassword();
  // Signs out from the lock screen.
  Q_INVOKABLE void logout();
  // A pointer press anywhere: the idle time starts again.
  Q_INVOKABLE void touch();
  // Hears the pointer presses of this window (once per window).
  Q_INVOKABLE void watchPresses(QObject* window);

 signals:
  void changed();

 private:
  void authChanged();
  void settingsChanged();
  void listChanged();
  void updateShown();
  void paused();
  void resumed();
  void openForOwner();
  QCoro::Task<void> checkPassword(AuthUser user, QString password);
  std::optional<AuthUser> user() const;

  Services s_;
  PinPadState* pad_;
  std::unique_ptr<TvTimer> idle_;
  PointerPressFilter* presses_;
  QPointer<QObject> watched_;
  std::function<void(const QString&)> push_;

  bool shown_ = false;
  bool hadUser_ = false;
  bool settingsLoaded_ = false;
  // The last sign-out was made from the lock screen (until the next sign-in).
  bool signedOutHere_ = false;
  // The account whose owner employee opens the till once its list arrives.
  std::optional<QString> ownerOpening_;
  std::optional<qint64> backgroundSinceMs_;

  bool passwordView_ = false;
  QString password_;
  bool passwordBusy_ = false;
  bool passwordWrong_ = false;
  int passwordRetrySeconds_ = 0;
  bool passwordFailed_ = false;
};

// The run's timers; tests fire their own.
extern const Provider<TvTimerFactory> gateTimersProvider;
extern const Provider<PinGateState> pinGateProvider;
