#pragma once

// Whether the till is locked, the device's PIN lock settings ("pin.mode", "pin.minutes"),
// whether the PIN lock is in use at all, and the lock that follows a sale.

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/employees/domain/employee_model.h"

class AppDatabase;
class EmployeesList;

// True while the till is locked. Never stored: every run starts unlocked.
class PinLock : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool locked READ locked NOTIFY changed)
 public:
  using QObject::QObject;
  bool locked() const { return locked_; }
  void lock() { setLocked(true); }
  void unlock() { setLocked(false); }

 signals:
  void changed();

 private:
  void setLocked(bool locked);
  bool locked_ = false;
};

struct PinSettings {
  PinMode mode = PinMode::never;
  // Minutes without a pointer press before the lock, in mode afterMinutes.
  int minutes = 5;
  // False until the stored values have been read.
  bool loaded = false;
  bool operator==(const PinSettings&) const = default;
};

class PinSettingsController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(int minutes READ minutes NOTIFY changed)
 public:
  explicit PinSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  // Never, 5 minutes, not loaded until the stored values arrive.
  const PinSettings& value() const { return value_; }
  bool loaded() const { return value_.loaded; }
  int minutes() const { return value_.minutes; }

  // Reads the stored settings; run once by the provider. A failure leaves the value as it is.
  // Stored minutes other than the offered 1, 5, 15 and 30 read as 5.
  QCoro::Task<void> load();
  // Shows the new settings at once (a missing one keeps its value), then stores both keys.
  // A failed write fails the task; the new value stays for this run.
  QCoro::Task<void> set(std::optional<PinMode> mode, std::optional<int> minutes);

 signals:
  void changed();

 private:
  void apply(const PinSettings& settings);

  std::shared_ptr<AppDatabase> db_;
  PinSettings value_;
  // Counts the calls of set: a read that started before one must not undo it.
  quint64 sets_ = 0;
};

// Whether the till can be locked at all: a lock mode is set and some active employee of the
// account has a PIN (a list that is still loading counts as empty).
class PinInUse : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY changed)
 public:
  PinInUse(std::shared_ptr<PinSettingsController> settings, std::shared_ptr<EmployeesList> employees,
           QObject* parent = nullptr);
  bool value() const { return value_; }

 signals:
  void changed();

 private:
  void update();

  std::shared_ptr<PinSettingsController> settings_;
  std::shared_ptr<EmployeesList> employees_;
  bool value_ = false;
};

extern const Provider<PinLock> pinLockProvider;
// Built on first read: starts with the initial value and reads the stored one.
extern const Provider<PinSettingsController> pinSettingsProvider;
extern const Provider<PinInUse> pinInUseProvider;

// Called by the till after a payment and when a new sale starts from the finished ticket:
// locks only in mode afterSale.
void lockAfterSale(ServiceContainer& ref);
