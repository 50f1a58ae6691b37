#pragma once

// SupplierRepository: the shop's suppliers and what it owes each of them. A debt is never
// stored: every read derives it from the opening debt, the validated purchase entries naming
// the supplier and the supplier payments (adjustments included), with kSupplierDebtSql.
//
// Reads and writes by id are held to the caller's tenant: a device may hold several, and
// another account's supplier is not found (and owes nothing).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/data/debt_ledger.h"
#include "features/suppliers/domain/supplier_models.h"

class Clock;

// The debt of the supplier row "x": its opening debt, plus every line of its validated entry
// documents rounded to whole centimes on its own (half up, a missing unit cost counting 0),
// less every one of its supplier payments, adjustments included. Every reader of a supplier's
// debt (the supplier screens, the suppliers report) uses this one expression.
inline constexpr char kSupplierDebtSql[] =
    "x.opening_debt + COALESCE((SELECT SUM((l.qty_milli * COALESCE(l.unit_cost, 0) + 500) / 1000) FROM "
    "stock_document_lines l JOIN stock_documents d ON d.id = l.document_id WHERE d.supplier_id = x.id AND d.type = "
    "'entry' AND d.status = 'validated'), 0) - COALESCE((SELECT SUM(sp.amount) FROM supplier_payments sp WHERE "
    "sp.supplier_id = x.id), 0)";

class SupplierRepository {
 public:
  SupplierRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The tenant's active suppliers with their debts, by name ignoring the case of ASCII
  // letters; a search text that is not blank keeps those whose name or phone contains it
  // (its "%" and "_" keep their pattern meaning).
  std::unique_ptr<LiveQuery<std::vector<SupplierWithDebt>>> watchSuppliers(QString tenantId, QString search) const;
  // That supplier of the tenant with its debt, active or not; none while the tenant has no
  // such supplier.
  std::unique_ptr<LiveQuery<std::optional<SupplierWithDebt>>> watchSupplier(QString tenantId, QString supplierId) const;
  // The ledger of a supplier of the tenant, newest first (at the same second the larger credit
  // first): one line per validated purchase entry with lines, per payment or adjustment, and
  // the opening debt when it is above zero. Empty for a supplier the tenant does not have.
  std::unique_ptr<LiveQuery<std::vector<SupplierEntry>>> watchHistory(QString tenantId, QString supplierId) const;

  // A new active supplier of the tenant without a note, read back as stored: name and phone
  // trimmed (a blank phone stores none). The table refuses a name that is empty after trimming
  // or longer than 120 characters.
  QCoro::Task<Supplier> create(QString tenantId, SupplierInput input) const;
  // Rewrites the name, phone and opening debt of that active supplier of the tenant; answers
  // the rows changed (0 for a supplier the tenant does not have, or one removed).
  QCoro::Task<qint64> update(QString tenantId, QString supplierId, SupplierInput input) const;

  // Records money paid to an active supplier of the user's tenant: SaleException
  // insufficientPayment for an amount below 1 or above what is owed now (a removed supplier, or
  // another account's, owes nothing). Audited as "supplier.payment", naming no employee.
  QCoro::Task<void> pay(AuthUser user, qint64 amount, PaymentMethod method, QString supplierId,
                        QString note = {}) const;
  // Records a manual change of what is owed (positive raises it): SaleException
  // insufficientPayment for 0 or for a change that would leave the debt below 0, then
  // SupplierNotFoundError for a supplier the tenant does not have (or one removed). Audited as
  // "supplier.debtAdjust", naming the employee only when one is chosen at the PIN pad.
  QCoro::Task<void> adjustDebt(AuthUser user, std::optional<QString> employeeName, qint64 delta, QString note,
                               QString supplierId) const;

 private:
  // The tables a debt or a ledger is read from: every live read follows all four.
  static const QStringList& reads();
  // The suppliers' debt book: "supplier_payments", audited "supplier.payment" and
  // "supplier.debtAdjust", held to the account's active suppliers.
  static DebtBook debtBook();

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
  DebtLedger ledger_;
};

extern const Provider<SupplierRepository> supplierRepositoryProvider;

// The families of the supplier screens: each call makes one reader, kept current for as long
// as the caller holds it.
// The signed-in tenant's suppliers for the search text; one empty list while nobody is
// signed in, started again when another account signs in.
std::unique_ptr<SignedInList<SupplierWithDebt>> suppliersSearchProvider(ServiceContainer& c, QString search);
// A supplier of the signed-in tenant.
std::unique_ptr<LiveQuery<std::optional<SupplierWithDebt>>> supplierProvider(ServiceContainer& c, QString supplierId);
// The ledger of a supplier of the signed-in tenant.
std::unique_ptr<LiveQuery<std::vector<SupplierEntry>>> supplierHistoryProvider(ServiceContainer& c, QString supplierId);
