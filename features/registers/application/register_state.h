#pragma once

// The register state of this device: whether the shop works with several registers
// ("pos.multiRegister"), the register chosen here, the register the till works on and the
// registers the current employee may choose.
//
// The till's product lists that follow the active register (watchPosProducts, posProductsNow,
// depotProductsProvider) are in pos_products.h.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"

class AppDatabase;
class CurrentEmployee;

// The multi-register switch. Off until the stored value has been read, and only the stored
// text "1" is on. Read once: a value another device syncs meanwhile applies at the next start.
class MultiRegisterController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY changed)
 public:
  explicit MultiRegisterController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  bool value() const { return value_; }

  // Reads the stored value; run once by the provider. A failed read changes nothing.
  QCoro::Task<void> load();
  // Shows the new value at once, then stores "1" or "0". A failed write fails the task; the
  // new value stays for this run.
  QCoro::Task<void> set(bool value);

 signals:
  void changed();

 private:
  void apply(bool value);

  std::shared_ptr<AppDatabase> db_;
  bool value_ = false;
  // Counts the calls of set: a read that started before one must not undo it.
  quint64 sets_ = 0;
};

// The id of the register chosen on this device, or none. Never stored: every run starts
// without one, and any change of the current employee (another one, nobody, or the same one
// with other data) clears it, so that the next person chooses again.
class CurrentRegister : public QObject {
  Q_OBJECT
 public:
  explicit CurrentRegister(std::shared_ptr<CurrentEmployee> employee, QObject* parent = nullptr);

  const std::optional<QString>& value() const { return value_; }
  // Emits changed only when the id differs.
  void set(std::optional<QString> registerId);

 signals:
  void changed();

 private:
  std::shared_ptr<CurrentEmployee> employee_;
  std::optional<QString> value_;
};

// The register the till works on: the chosen one while the multi-register mode is on and it is
// among the store's active registers; none otherwise. It is not held to the registers the
// current employee may choose. Without it a sale names no register and sells from the store's
// default depot.
class ActiveRegister : public QObject {
  Q_OBJECT
 public:
  ActiveRegister(std::shared_ptr<MultiRegisterController> mode, std::shared_ptr<CurrentRegister> chosen,
                 std::shared_ptr<SignedInList<Register>> registers, QObject* parent = nullptr);

  const std::optional<Register>& value() const { return value_; }

 signals:
  void changed();

 private:
  void update();

  std::shared_ptr<MultiRegisterController> mode_;
  std::shared_ptr<CurrentRegister> chosen_;
  std::shared_ptr<SignedInList<Register>> registers_;
  std::optional<Register> value_;
};

// The store's active registers that the current employee may choose, in the list's order:
// all of them while nobody is current or for the owner; otherwise those whose list allows the
// employee (a manager gets no more than a cashier).
class AllowedRegisters : public QObject {
  Q_OBJECT
 public:
  AllowedRegisters(std::shared_ptr<SignedInList<Register>> registers, std::shared_ptr<CurrentEmployee> employee,
                   QObject* parent = nullptr);

  const std::vector<Register>& value() const { return value_; }

 signals:
  void changed();

 private:
  void update();

  std::shared_ptr<SignedInList<Register>> registers_;
  std::shared_ptr<CurrentEmployee> employee_;
  std::vector<Register> value_;
};

// Built on first read: starts off and reads the stored value.
extern const Provider<MultiRegisterController> multiRegisterProvider;
extern const Provider<CurrentRegister> currentRegisterIdProvider;
extern const Provider<ActiveRegister> activeRegisterProvider;
extern const Provider<AllowedRegisters> allowedRegistersProvider;
