#pragma once

// RegisterRepository: the only code that writes the registers table. A register is one point
// of sale of a store, bound to one of its depots and possibly reserved to some employees. The
// repository lists a store's active registers as a live query, creates, edits and removes
// (deactivates) them, and codes a register's employee list.
//
// Each write and its audit row are separate statements, as is the count that gives a new
// register its place: a failure after the write leaves the change without its audit row, and
// two creates started together may get the same sort order. Nothing is caught here.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/auth/domain/auth_model.h"
#include "features/registers/domain/register_employees.h"

class Clock;

class RegisterRepository {
 public:
  RegisterRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The store's active registers by sort order, then creation time; read again after every
  // change of the table.
  std::unique_ptr<LiveQuery<std::vector<Register>>> watch(QString storeId) const;

  // A new active register of the user's store under the trimmed name; answers its id. No
  // employee set means everyone. Its sort order is the number of rows the whole table holds
  // (every store, removed registers included), so the first register ever gets 0.
  QCoro::Task<QString> create(AuthUser user, QString depotId, std::optional<EmployeeIdSet> employees,
                              QString name) const;
  // Rewrites the name (trimmed), the depot and the employee list (none: everyone) of a register
  // of the user's store. Any other register, or an unknown id, is left alone; the audit row is
  // written all the same.
  QCoro::Task<void> update(AuthUser user, QString registerId, QString depotId, std::optional<EmployeeIdSet> employees,
                           QString name) const;
  // Creates (no id) or edits a register bound to a new depot of the user's store named like
  // it: the depot, the register and their audit rows are one transaction, so a failure leaves
  // neither behind. A depot name holds at most 80 characters: a longer register name is cut
  // for its depot. Answers the register's id.
  QCoro::Task<QString> saveWithNewDepot(AuthUser user, std::optional<QString> registerId,
                                        std::optional<EmployeeIdSet> employees, QString name) const;
  // Deactivates a register of the user's store: the row stays for the sales and closings that
  // name it, and its depot is not touched. Audited even when nothing matched.
  QCoro::Task<void> remove(AuthUser user, QString registerId) const;

  // Everyone may use a register without a list; otherwise only the listed employees.
  static bool allows(const Register& registerRow, const QString& employeeId);
  // None stays none (NULL); a set becomes its ids in ascending order joined with ",", the
  // empty set the empty text.
  static std::optional<QString> encodeEmployees(const std::optional<EmployeeIdSet>& employees);
  // None stays none. A text is cut at every ",", each piece trimmed, empty pieces skipped; a
  // text without any id ("", ",") is an empty set, which lets no employee in.
  static std::optional<EmployeeIdSet> decodeEmployees(const std::optional<QString>& text);

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<RegisterRepository> registerRepositoryProvider;
// watch of the signed-in user's store; one empty list while nobody is signed in, started
// again when another account signs in. A failed re-read keeps the last list.
extern const Provider<SignedInList<Register>> registersProvider;
