#pragma once

// CustomerRepository: a tenant's customer book. It creates and edits customers, finds one by
// the code of its loyalty card and gives each a card code on demand, lists customers with
// their running debts, gives a customer's account history, and records debt collections and
// manual debt adjustments, each in one transaction with its audit row.
//
// A debt is never stored: every read derives it from the customers, sales, sale payments,
// customer payments and refunds tables (debtTables), so a credit sale, a cancellation, a credit
// refund, a collection or an adjustment shows at once in every live list.
//
// Reads and writes by id are held to the caller's tenant: a device may hold several, and
// another account's customer is not found.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/signed_in.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/data/debt_ledger.h"
#include "features/pos/domain/customer_models.h"

class Clock;

class CustomerRepository {
 public:
  // The tables the debt rule reads; every live read built on it follows all five.
  static const QStringList& debtTables();

  // The customer list query before ordering: every column of the tenant's active customers
  // and their "debt", narrowed by the trimmed query text (name or phone, LIKE patterns kept)
  // and the filter.
  struct ListQuery {
    QString sql;
    SqlParams params;
  };
  static ListQuery listSql(const QString& tenantId, const QString& query, CustomerFilter filter);

  CustomerRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // A new active customer of the tenant: name and phone trimmed (a blank phone stores none),
  // the price level held to 1..5 (1 when none was chosen). Read back as stored. The table
  // refuses a name that is empty after trimming or longer than 120 characters.
  QCoro::Task<Customer> create(QString tenantId, CustomerInput input) const;
  // Rewrites the name, phone, opening debt and discount, and the price level (held to 1..5)
  // only when one was chosen.
  QCoro::Task<void> update(QString tenantId, QString customerId, CustomerInput input) const;
  // The tenant's active customer holding the trimmed code; none for a blank code. Should two
  // hold it (rows that came by sync), the earliest created.
  QCoro::Task<std::optional<Customer>> findByCard(QString tenantId, QString code) const;
  // The customer's card code. A customer without one gets the code of the clock's reading, or
  // of the next millisecond free within the tenant (inactive customers included); the test
  // and the write are one transaction. A code stored meanwhile (another screen, a sync) is
  // answered as it is.
  QCoro::Task<QString> ensureCardCode(Customer customer) const;

  // The tenant's active customers with their debts, by name ignoring letter case (largest debt
  // first with byDebt), at most limit of them.
  std::unique_ptr<LiveQuery<std::vector<CustomerWithDebt>>> watchCustomers(
      QString tenantId, qint64 limit, QString query, bool byDebt = false,
      CustomerFilter filter = CustomerFilter::all) const;
  // The sum of the debts of every customer the same list selects (no limit); 0 when none.
  std::unique_ptr<LiveQuery<qint64>> watchDebtTotal(QString tenantId, CustomerFilter filter, QString query) const;
  // That customer of the tenant, active or not; none when the tenant has no such customer.
  std::unique_ptr<LiveQuery<std::optional<CustomerWithDebt>>> watchCustomer(QString tenantId, QString customerId) const;
  // The account history of a customer of the tenant, newest first; at the same second the
  // larger credit first. Empty for a customer the tenant does not have.
  std::unique_ptr<LiveQuery<std::vector<CustomerEntry>>> watchHistory(QString tenantId, QString customerId) const;

  // Records money received against the debt of a customer of the user's tenant: SaleException
  // insufficientPayment for an amount below 1 or above the current debt (a customer the tenant
  // does not have owes nothing). Audited as "customer.payment".
  QCoro::Task<void> collect(AuthUser user, qint64 amount, QString customerId, PaymentMethod method) const;
  // Records a manual change of the debt (positive raises it): SaleException
  // insufficientPayment for 0 or for a change that would leave the debt below 0, then
  // CustomerNotFoundError for a customer the tenant does not have. Audited as
  // "customer.debtAdjust", naming the employee when one is given.
  QCoro::Task<void> adjustDebt(AuthUser user, std::optional<QString> employeeName, QString customerId, qint64 delta,
                               QString note) const;

 private:
  // The customers' debt book: "customer_payments", audited "customer.payment" and
  // "customer.debtAdjust".
  static DebtBook debtBook();

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
  DebtLedger ledger_;
};

extern const Provider<CustomerRepository> customerRepositoryProvider;

// The families of the customer screens: each call makes one reader, kept current for as long
// as the caller holds it.
std::unique_ptr<SignedInList<CustomerWithDebt>> customersPageProvider(ServiceContainer& c, bool byDebt,
                                                                      CustomerFilter filter, qint64 limit,
                                                                      QString query);
std::unique_ptr<SignedInValue<qint64>> customersDebtTotalProvider(ServiceContainer& c, CustomerFilter filter,
                                                                  QString query);
std::unique_ptr<LiveQuery<std::optional<CustomerWithDebt>>> customerProvider(ServiceContainer& c, QString customerId);
std::unique_ptr<LiveQuery<std::vector<CustomerEntry>>> customerHistoryProvider(ServiceContainer& c, QString customerId);
// The till's customer picker: at most 100 customers by name, every filter off.
std::unique_ptr<SignedInList<CustomerWithDebt>> customersSearchProvider(ServiceContainer& c, QString query);
