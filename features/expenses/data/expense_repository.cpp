/*
 * Stores expenses, reads them back by month and removes them by marking the row inactive. Writes
 * run in a transaction and take their time from the injected clock; the month's rows come as a
 * live query that follows the expenses table. The functions at the end connect the repository to
 * the service container and tie a month's list to the signed-in user's store.
 */
#include "features/expenses/data/expense_repository.h"

#include <stdexcept>

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"

// The range is half open: the second value already belongs to the next month, so callers compare
// with "<". Going to day 1 before adding a month carries the year: 20 December 2024 gives 1
// December 2024 and 1 January 2025.
std::pair<QDateTime, QDateTime> expenseMonthBounds(const QDate& month) {
  const QDate first(month.year(), month.month(), 1);
  return {first.startOfDay(), first.addMonths(1).startOfDay()};
}

std::optional<QString> ExpenseRepository::clean(const QString& text) {
  const QString trimmed = trimWhiteSpace(text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

ExpenseRepository::ExpenseRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

// The input is checked before an id is made or the database is touched. As this is a coroutine,
// the exception reaches the caller when it awaits the task.
QCoro::Task<QString> ExpenseRepository::add(AuthUser user, ExpenseInput input) const {
  const QString category = trimWhiteSpace(input.category);
  if (category.isEmpty() || input.amount <= 0)
    throw std::invalid_argument("category and a positive amount are required");
  const QDateTime now = clock_->now();
  const QString id = newUuidV7();
  // Creation and update time start equal. The row keeps the method's name and kind beside its id,
  // and the day is cut to local midnight, the form the month bounds compare with.
  ExpensesCompanion row = ExpensesCompanion::insert(id, now, now, user.tenantId, user.storeId, category, input.amount,
                                                    input.day.date().startOfDay(), input.method.id, input.method.name,
                                                    input.method.kind, user.id);
  row.note = clean(input.note);
  auto insert = db_->transaction<void>([row](Tx& tx) { tx.insert<ExpensesTable>(row); });
  co_await insert;
  co_return id;
}

QCoro::Task<bool> ExpenseRepository::remove(AuthUser user, Expense expense) const {
  const QDateTime now = clock_->now();
  const QString auditId = newUuidV7();
  auto write = db_->transaction<bool>([=](Tx& tx) {
    ExpensesCompanion changes;
    changes.updatedAt = now;
    changes.isActive = false;
    // The conditions do the checking inside the update itself: a second removal, or one from
    // another tenant, matches 0 rows and returns before an audit row is written.
    if (tx.update<ExpensesTable>(changes, QStringLiteral("id = ? AND tenant_id = ? AND is_active = 1"),
                                 {expense.id, user.tenantId}) == 0)
      return false;
    // The details come from the expense the caller passed in, not from a fresh read of the row.
    Json details = Json::object();
    details["expenseId"] = expense.id;
    details["category"] = expense.category;
    details["amount"] = expense.amount;
    writeAudit(tx, QStringLiteral("expense.remove"), details, AuditActor{user.tenantId, user.id}, now);
    return true;
  });
  co_return co_await write;
}

std::unique_ptr<LiveQuery<std::vector<Expense>>> ExpenseRepository::watchMonth(QString storeId, QDate month) const {
  const auto [from, to] = expenseMonthBounds(month);
  // The table named here is what the query watches, so additions and removals both refresh the
  // list. The bounds are passed in seconds, the unit spent_on is compared in.
  return db_->watch<std::vector<Expense>>({QStringLiteral("expenses")}, [storeId, from, to](Db& d) {
    return d.selectAll<ExpensesTable>(
        QStringLiteral("WHERE store_id = ? AND is_active = 1 AND spent_on >= ? AND spent_on < ? "
                       "ORDER BY spent_on DESC, created_at DESC"),
        {storeId, from.toSecsSinceEpoch(), to.toSecsSinceEpoch()});
  });
}

QCoro::Task<QStringList> ExpenseRepository::usedCategories(QString storeId) const {
  auto read = db_->run<QStringList>([storeId](Db& d) {
    QStringList out;
    // There is no filter on is_active, so a removed expense still counts towards its category.
    // Categories with equal counts come in no fixed order.
    for (const SqlRow& row : d.select(QStringLiteral("SELECT category, COUNT(*) AS n FROM expenses WHERE store_id = ? "
                                                     "GROUP BY category ORDER BY n DESC LIMIT 20"),
                                      {storeId}))
      out << row.textOr(QStringLiteral("category"));
    return out;
  });
  co_return co_await read;
}

const Provider<ExpenseRepository> expenseRepositoryProvider{"expenseRepositoryProvider", [](ServiceContainer& c) {
                                                              return std::make_shared<ExpenseRepository>(
                                                                  c.read(appDatabaseProvider), c.read(clockProvider));
                                                            }};

// The lambda shares ownership of the repository, so the list can ask for the month again for as
// long as it lives. The month is fixed; the store comes from the user it is given.
std::unique_ptr<SignedInList<Expense>> expensesMonthProvider(ServiceContainer& c, QDate month) {
  std::shared_ptr<ExpenseRepository> repository = c.read(expenseRepositoryProvider);
  return std::make_unique<SignedInList<Expense>>(
      c.read(authControllerProvider),
      [repository, month](const AuthUser& user) { return repository->watchMonth(user.storeId, month); });
}
