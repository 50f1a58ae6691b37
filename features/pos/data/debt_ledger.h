#pragma once

// DebtLedger: what a party (a customer, a supplier) owes, kept the same way for every book. A
// book has a payments table whose rows lower the debt by their amount: a payment (above zero,
// in a payment method) or an adjustment (kind "adjust", no method, stored as the opposite of
// the change). The debt itself is never stored: each book reads it with its own SQL, inside
// the transaction of the write, so two writes at once cannot together take it below zero.
//
// pay and adjust each check the debt, insert one payments row and one audit row, in one
// transaction: the audit details are, in this order, "paymentId", the party key and "amount"
// for a payment; "paymentId", the party key, "delta", "note" (the trimmed note, "" when none)
// and, only when an employee is given, "employee" for an adjustment.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/domain/auth_model.h"

class Clock;

// One row of a book's payments table.
struct DebtMove {
  QString id;
  QDateTime at;
  QString tenantId;
  QString storeId;
  QString partyId;
  qint64 amount = 0;
  QString methodId;
  QString methodName;
  QString kind;
  std::optional<QString> note;
  QString userId;
};

// What makes one book: its audit actions, how it names the party in them, how it reads a
// debt and how it stores a move.
struct DebtBook {
  QString paymentAction;  // "customer.payment"
  QString adjustAction;   // "customer.debtAdjust"
  std::string partyKey;   // "customerId"
  // The party's debt now; none when the tenant has no such party (it owes nothing).
  std::function<std::optional<qint64>(Db&, const QString& tenantId, const QString& partyId)> debtOf;
  std::function<void(Tx&, const DebtMove&)> insert;
  // Throws the book's own error for an adjustment of a party the tenant does not have.
  std::function<void(const QString& partyId)> notFound;
};

// The insert of a payments table whose generated change set takes the party's id in the
// sixth place (customer_payments, supplier_payments).
template <class Table, class Companion>
void insertDebtMove(Tx& tx, const DebtMove& m) {
  Companion row = Companion::insert(m.id, m.at, m.at, m.tenantId, m.storeId, m.partyId, m.amount, m.methodId,
                                    m.methodName, m.kind, m.userId);
  if (m.note) row.note = m.note;
  tx.template insert<Table>(row);
}

class DebtLedger {
 public:
  DebtLedger(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock, DebtBook book);

  // Records money paid against the debt of a party of the user's tenant: SaleException
  // insufficientPayment for an amount below 1 or above the current debt. The note is
  // trimmed; blank stores none.
  QCoro::Task<void> pay(AuthUser user, qint64 amount, PaymentMethod method, QString partyId, QString note = {}) const;
  // Records a manual change of the debt (positive raises it): SaleException
  // insufficientPayment for 0 or for a change that would leave the debt below 0, then the
  // book's not-found error for a party the tenant does not have.
  QCoro::Task<void> adjust(AuthUser user, std::optional<QString> employeeName, qint64 delta, QString note,
                           QString partyId) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
  DebtBook book_;
};
