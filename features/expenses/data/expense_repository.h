#pragma once

// ExpenseRepository: the shop's outgoing money that is neither a supplier payment nor a refund
// (rent, electricity, salaries…). It records an expense, lists a month of them as a live
// list, offers the categories most used, and removes one by marking it inactive with an audit
// row ("expense.remove", naming no employee). An addition writes no audit row.
//
// Removal is held to the account's tenant and to active expenses: a device may hold several
// accounts, and an expense removed already is not removed twice.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/auth/domain/auth_model.h"

class Clock;

// What the expense sheet hands over.
struct ExpenseInput {
  QString category;  // as typed
  qint64 amount = 0;
  QDateTime day;  // only its date is used
  PaymentMethod method;
  QString note;  // as typed, may be blank
};

// A month's bounds on the calendar: its first day at 00:00 local time and the first day of the
// next month at 00:00, so a month with a clock change holds its whole days.
std::pair<QDateTime, QDateTime> expenseMonthBounds(const QDate& month);

class ExpenseRepository {
 public:
  ExpenseRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The new expense's id. std::invalid_argument "category and a positive amount are required"
  // for a blank category or an amount of 0 or less; the table refuses a category longer than
  // 80 characters. Nothing is written then.
  QCoro::Task<QString> add(AuthUser user, ExpenseInput input) const;
  // Marks that active expense of the user's tenant removed, with its audit row, in one
  // transaction; answers whether one was removed.
  QCoro::Task<bool> remove(AuthUser user, Expense expense) const;
  // The store's active expenses of that month (its year and month), newest day first, then
  // newest recorded first.
  std::unique_ptr<LiveQuery<std::vector<Expense>>> watchMonth(QString storeId, QDate month) const;
  // The store's categories, most used first (removed expenses count too), at most 20.
  QCoro::Task<QStringList> usedCategories(QString storeId) const;

  // The trimmed text, or none when nothing is left.
  static std::optional<QString> clean(const QString& text);

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<ExpenseRepository> expenseRepositoryProvider;

// A month of the signed-in user's store, kept current for as long as the caller holds it; one
// empty list while nobody is signed in.
std::unique_ptr<SignedInList<Expense>> expensesMonthProvider(ServiceContainer& c, QDate month);
