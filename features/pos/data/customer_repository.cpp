/*
 * Stores customers and reads them together with what they owe. The debt is worked out in SQL by
 * customerSelect, and the list, the total, the single customer and the ledger's balance all build
 * on it, so they agree on one figure. Live queries name debtTables as their sources and run again
 * when one of those changes. Collections and adjustments go through a ledger that debtBook sets up
 * for customers, while other writes are transactions here. The functions at the end tie the
 * queries to the signed-in user's tenant.
 */
#include "features/pos/data/customer_repository.h"

#include <QtCore/QSet>

#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/sql_amounts.h"
#include "features/pos/domain/pos_models.h"

namespace {

// The start of a query, with a trailing space so that a caller can append its WHERE directly.
// Conditions added to it must use the alias c.
QString customerSelect() {
  return QStringLiteral("SELECT c.*, ") + QLatin1String(kCustomerDebtSql) +
         QStringLiteral(" AS debt FROM customers c ");
}

// Needs a row with all customer columns plus debt, which the SELECT * wrappers further down pass
// through unchanged.
CustomerWithDebt withDebtOf(const SqlRow& row) {
  return CustomerWithDebt{Customer::fromRow(row), exactAmount(row, QStringLiteral("debt"))};
}

// The customer of that tenant with its debt, active or not.
std::optional<CustomerWithDebt> ownCustomer(Db& d, const QString& tenantId, const QString& customerId) {
  // A missing customer and one of another tenant give the same answer, none. Whether the customer
  // is active is not looked at, so the debt of an inactive one can still be read.
  const std::optional<SqlRow> row =
      d.selectOne(customerSelect() + QStringLiteral("WHERE c.id = ? AND c.tenant_id = ?"), {customerId, tenantId});
  if (!row) return std::nullopt;
  return withDebtOf(*row);
}

// Four sources in one list. UNION ALL takes the column names from the first SELECT and matches the
// others by position, so a column must be added to all four in the same place. A payment of 500
// becomes a credit of 500 and one of -300 a debit of 300. The opening debt is dated at the
// customer's creation. ?1 is one parameter used throughout. The tenant isn't checked here, so the
// caller must do it first. At equal times the larger credit comes first.
const QString kHistorySql = QStringLiteral(
    // Every credit payment of a completed sale raised the debt.
    "SELECT s.id AS ref, s.number AS label, s.created_at AS at, p.amount AS debit, 0 AS credit, NULL AS method, "
    "0 AS adj, NULL AS note FROM sale_payments p JOIN sales s ON s.id = p.sale_id "
    "WHERE s.customer_id = ?1 AND s.status = 'completed' AND p.kind = 'credit' "
    "UNION ALL "
    // Collections lower it; adjustments go either way.
    "SELECT NULL, NULL, cp.created_at, CASE WHEN cp.amount < 0 THEN -cp.amount ELSE 0 END, "
    "CASE WHEN cp.amount > 0 THEN cp.amount ELSE 0 END, cp.method_name, CASE WHEN cp.kind = 'adjust' THEN 1 ELSE 0 "
    "END, cp.note FROM customer_payments cp WHERE cp.customer_id = ?1 "
    "UNION ALL "
    "SELECT NULL, NULL, c.created_at, c.opening_debt, 0, NULL, 0, NULL FROM customers c "
    "WHERE c.id = ?1 AND c.opening_debt > 0 "
    "UNION ALL "
    "SELECT s.id, r.number, r.created_at, 0, r.total, r.method_name, 0, NULL FROM sale_refunds r "
    "JOIN sales s ON s.id = r.sale_id WHERE s.customer_id = ?1 AND r.kind = 'credit' "
    "ORDER BY at DESC, credit DESC");

CustomerEntry entryOf(const SqlRow& row) {
  CustomerEntry entry;
  // The query's times are seconds since the epoch, not milliseconds.
  entry.at = QDateTime::fromSecsSinceEpoch(row.integerOr(QStringLiteral("at")));
  entry.debit = exactAmount(row, QStringLiteral("debit"));
  entry.credit = exactAmount(row, QStringLiteral("credit"));
  entry.ref = row.text(QStringLiteral("ref"));
  entry.label = row.text(QStringLiteral("label"));
  entry.method = row.text(QStringLiteral("method"));
  entry.isAdjust = row.integerOr(QStringLiteral("adj")) != 0;
  entry.note = row.text(QStringLiteral("note"));
  return entry;
}

}  // namespace

// The tables whose changes refresh the live queries below. The history query reads all five; a
// table read by a query but absent from this list would leave its watchers showing old figures.
// The list is built once, so the reference stays valid.
const QStringList& CustomerRepository::debtTables() {
  static const QStringList tables{QStringLiteral("customers"), QStringLiteral("sales"), QStringLiteral("sale_payments"),
                                  QStringLiteral("customer_payments"), QStringLiteral("sale_refunds")};
  return tables;
}

// Builds the filtered list without order or limit, which callers add around it. Parameters are
// pushed in the order their question marks appear: the tenant, then the pattern twice. A new
// condition must keep text and parameters in step.
CustomerRepository::ListQuery CustomerRepository::listSql(const QString& tenantId, const QString& query,
                                                          CustomerFilter filter) {
  const QString text = trimWhiteSpace(query);
  ListQuery out;
  out.sql = customerSelect() + QStringLiteral("WHERE c.tenant_id = ? AND c.is_active = 1 ");
  out.params.push_back(tenantId);
  if (!text.isEmpty()) {
    // The user's own "%" and "_" keep their pattern meaning.
    out.sql += QStringLiteral("AND (c.name LIKE ? OR c.phone LIKE ?) ");
    // The pattern matches anywhere in the name or phone: "ali" becomes "%ali%". A query of blanks
    // trims to nothing and adds no condition.
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
    out.params.push_back(pattern);
    out.params.push_back(pattern);
  }
  switch (filter) {
    case CustomerFilter::all:
      break;
    case CustomerFilter::withDiscount:
      out.sql += QStringLiteral("AND c.discount_bp > 0 ");
      break;
    case CustomerFilter::withDebt:
      // The debt is a computed column, so the list is wrapped and the outer query tests it by
      // name. The parameters stay inside and keep their order.
      out.sql = QStringLiteral("SELECT * FROM (") + out.sql + QStringLiteral(") WHERE debt > 0");
      break;
    case CustomerFilter::noDebt:
      // Also takes in customers whose debt is below zero, so this filter and withDebt split the
      // list with nobody in both.
      out.sql = QStringLiteral("SELECT * FROM (") + out.sql + QStringLiteral(") WHERE debt <= 0");
      break;
  }
  return out;
}

// Tells the shared ledger how customers' debts are named, read and written.
DebtBook CustomerRepository::debtBook() {
  DebtBook book;
  book.paymentAction = QStringLiteral("customer.payment");
  book.adjustAction = QStringLiteral("customer.debtAdjust");
  book.partyKey = "customerId";
  // Reads through the Db it is given instead of opening its own access. None means that the tenant
  // has no such customer.
  book.debtOf = [](Db& d, const QString& tenantId, const QString& customerId) -> std::optional<qint64> {
    const std::optional<CustomerWithDebt> customer = ownCustomer(d, tenantId, customerId);
    if (!customer) return std::nullopt;
    return customer->debt;
  };
  book.insert = insertDebtMove<CustomerPaymentsTable, CustomerPaymentsCompanion>;
  // Throws the same error as update and ensureCardCode, so callers handle one type for a missing
  // customer.
  book.notFound = [](const QString& customerId) { throw CustomerNotFoundError(customerId); };
  return book;
}

// db_ and clock_ copy the parameters and ledger_ then moves them away. Members are initialised in
// the order of their declaration, so ledger_ must be declared after the other two, or they would
// copy emptied pointers.
CustomerRepository::CustomerRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(db), clock_(clock), ledger_(std::move(db), std::move(clock), debtBook()) {}

// The id and the time are taken once, before the transaction, so both timestamps of the new row
// are equal. The row is read back inside the transaction, so the result also holds the columns not
// set here.
QCoro::Task<Customer> CustomerRepository::create(QString tenantId, CustomerInput input) const {
  const QDateTime now = clock_->now();
  const QString id = newUuidV7();
  auto insert = db_->transaction<Customer>([=](Tx& tx) {
    CustomersCompanion row = CustomersCompanion::insert(id, now, now, tenantId, trimWhiteSpace(input.name));
    row.phone = input.cleanPhone();
    row.openingDebt = input.openingDebt;
    row.discountBp = input.discountBp;
    // Without a price level a new customer gets 1; a given one is clamped.
    row.priceLevel = clampPriceLevel(input.priceLevel.value_or(1));
    tx.insert<CustomersTable>(row);
    return *tx.selectFirst<CustomersTable>(QStringLiteral("WHERE id = ?"), {id});
  });
  co_return co_await insert;
}

// Replaces name, phone, opening debt and discount as a whole, so the input must carry the values
// to keep. A changed opening debt also changes the computed debt and the opening entry of the
// history, as both are read anew.
QCoro::Task<void> CustomerRepository::update(QString tenantId, QString customerId, CustomerInput input) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<void>([=](Tx& tx) {
    CustomersCompanion changes;
    changes.name = trimWhiteSpace(input.name);
    changes.phone = input.cleanPhone();
    changes.openingDebt = input.openingDebt;
    changes.discountBp = input.discountBp;
    changes.updatedAt = now;
    // Unlike in create, a missing price level leaves the stored one alone instead of setting 1.
    if (input.priceLevel) changes.priceLevel = clampPriceLevel(*input.priceLevel);
    // No row changed means an unknown id or another tenant's customer; both are reported as not
    // found.
    if (tx.update<CustomersTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {customerId, tenantId}) == 0)
      throw CustomerNotFoundError(customerId);
  });
  co_await write;
}

QCoro::Task<std::optional<Customer>> CustomerRepository::findByCard(QString tenantId, QString code) const {
  const QString trimmed = trimWhiteSpace(code);
  // A blank code ends here, without a query.
  if (trimmed.isEmpty()) co_return std::nullopt;
  auto read = db_->run<std::optional<Customer>>([=](Db& d) {
    // Only active customers are found. Should two hold the same code, the earliest created wins,
    // then the smaller id, so the same card gives the same customer each time.
    return d.selectFirst<CustomersTable>(
        QStringLiteral("WHERE tenant_id = ? AND is_active = 1 AND card_code = ? ORDER BY created_at, id LIMIT 1"),
        {tenantId, trimmed});
  });
  co_return co_await read;
}

// Answers the customer's card code, making and storing one on first need. Calling it again gives
// the same code.
QCoro::Task<QString> CustomerRepository::ensureCardCode(Customer customer) const {
  if (customer.cardCode) co_return *customer.cardCode;
  // One reading gives both the code and the time written.
  const qint64 ms = clock_->nowMs();
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(ms);
  const QString customerId = customer.id;
  const QString tenantId = customer.tenantId;
  auto write = db_->transaction<QString>([=](Tx& tx) {
    const std::optional<Customer> stored =
        tx.selectFirst<CustomersTable>(QStringLiteral("WHERE id = ? AND tenant_id = ?"), {customerId, tenantId});
    if (!stored) throw CustomerNotFoundError(customerId);
    // Checked again on the stored row: the customer passed in may be an older copy, and a code
    // written since then must not be replaced, or a card already handed out would stop working.
    if (stored->cardCode) return *stored->cardCode;
    // Holds the codes of the whole tenant, inactive customers included, so a new code doesn't
    // repeat one of theirs.
    QSet<QString> taken;
    for (const SqlRow& row :
         tx.select(QStringLiteral("SELECT card_code FROM customers WHERE tenant_id = ? AND card_code IS NOT NULL"),
                   {tenantId}))
      taken.insert(row.textOr(QStringLiteral("card_code")));
    // Each held code rules out at most one millisecond, so a free one is found within
    // taken.size() + 1 tries.
    QString code = LoyaltyCard::codeAt(ms);
    // Tries the following milliseconds while the code is taken. For ms 1750000000123 the remainder
    // is 123, so the steps use 124, 125 and so on. With two codes held there are at most two
    // steps, three tries in all.
    for (qint64 step = 1; taken.contains(code) && step <= taken.size(); ++step)
      code = LoyaltyCard::codeAt((ms % 10'000'000'000) + step);
    CustomersCompanion changes;
    changes.cardCode = std::optional<QString>(code);
    changes.updatedAt = now;
    tx.update<CustomersTable>(changes, QStringLiteral("id = ? AND tenant_id = ?"), {customerId, tenantId});
    return code;
  });
  co_return co_await write;
}

std::unique_ptr<LiveQuery<std::vector<CustomerWithDebt>>> CustomerRepository::watchCustomers(
    QString tenantId, qint64 limit, QString query, bool byDebt, CustomerFilter filter) const {
  const ListQuery list = listSql(tenantId, query, filter);
  // The outer SELECT lets the order use debt and name whichever filter built the inner list. By
  // debt, the highest comes first and the name settles ties. NOCASE folds only ASCII letters, so
  // accented ones sort after them. The limit is put in as text, which is fine for a number but not
  // for user input.
  const QString sql = QStringLiteral("SELECT * FROM (") + list.sql + QStringLiteral(") ORDER BY ") +
                      (byDebt ? QStringLiteral("debt DESC, ") : QString()) +
                      QStringLiteral("name COLLATE NOCASE LIMIT ") + QString::number(limit);
  const SqlParams params = list.params;
  // The query runs again after each change, long after this call has returned, so the text and the
  // parameters are captured by copy.
  return db_->watch<std::vector<CustomerWithDebt>>(debtTables(), [sql, params](Db& d) {
    std::vector<CustomerWithDebt> out;
    d.each(sql, params, [&out](const SqlRow& row) { out.push_back(withDebtOf(row)); });
    return out;
  });
}

// Sums over the same list as watchCustomers but without its limit, so the total can cover more
// customers than a page shows. Debts below zero count too: under the filter all, 500 and -200 give
// 300.
std::unique_ptr<LiveQuery<qint64>> CustomerRepository::watchDebtTotal(QString tenantId, CustomerFilter filter,
                                                                      QString query) const {
  const ListQuery list = listSql(tenantId, query, filter);
  // SUM over no rows is NULL, which COALESCE turns into 0. An aggregate without GROUP BY gives
  // exactly one row, so the result can be dereferenced below.
  const QString sql = QStringLiteral("SELECT COALESCE(SUM(debt), 0) AS total FROM (") + list.sql + QStringLiteral(")");
  const SqlParams params = list.params;
  return db_->watch<qint64>(
      debtTables(), [sql, params](Db& d) { return exactAmount(*d.selectOne(sql, params), QStringLiteral("total")); });
}

// The value is none while the tenant has no such customer. An inactive one is still shown.
std::unique_ptr<LiveQuery<std::optional<CustomerWithDebt>>> CustomerRepository::watchCustomer(
    QString tenantId, QString customerId) const {
  return db_->watch<std::optional<CustomerWithDebt>>(
      debtTables(), [tenantId, customerId](Db& d) { return ownCustomer(d, tenantId, customerId); });
}

std::unique_ptr<LiveQuery<std::vector<CustomerEntry>>> CustomerRepository::watchHistory(QString tenantId,
                                                                                        QString customerId) const {
  // The owner check is part of the watched function and is made on each run, since the history
  // query itself selects by customer id alone.
  return db_->watch<std::vector<CustomerEntry>>(debtTables(), [tenantId, customerId](Db& d) {
    std::vector<CustomerEntry> out;
    // Another account's customer has no history here.
    if (!d.selectOne(QStringLiteral("SELECT 1 AS found FROM customers WHERE id = ? AND tenant_id = ?"),
                     {customerId, tenantId}))
      return out;
    for (const SqlRow& row : d.select(kHistorySql, {customerId})) out.push_back(entryOf(row));
    return out;
  });
}

QCoro::Task<void> CustomerRepository::collect(AuthUser user, qint64 amount, QString customerId,
                                              PaymentMethod method) const {
  // The ledger takes the customer last, after the method; mind the order, as it differs from this
  // method's own.
  auto write = ledger_.pay(std::move(user), amount, std::move(method), std::move(customerId));
  co_await write;
}

QCoro::Task<void> CustomerRepository::adjustDebt(AuthUser user, std::optional<QString> employeeName, QString customerId,
                                                 qint64 delta, QString note) const {
  // The delta goes before the note and the customer comes last, unlike in this method's
  // parameters.
  auto write = ledger_.adjust(std::move(user), std::move(employeeName), delta, std::move(note), std::move(customerId));
  co_await write;
}

const Provider<CustomerRepository> customerRepositoryProvider{"customerRepositoryProvider", [](ServiceContainer& c) {
                                                                return std::make_shared<CustomerRepository>(
                                                                    c.read(appDatabaseProvider), c.read(clockProvider));
                                                              }};

// Makes a list that runs watchCustomers for the user handed to it. The lambda holds the repository
// by shared pointer, because it is called after this function has returned.
std::unique_ptr<SignedInList<CustomerWithDebt>> customersPageProvider(ServiceContainer& c, bool byDebt,
                                                                      CustomerFilter filter, qint64 limit,
                                                                      QString query) {
  std::shared_ptr<CustomerRepository> repository = c.read(customerRepositoryProvider);
  return std::make_unique<SignedInList<CustomerWithDebt>>(
      c.read(authControllerProvider), [repository, byDebt, filter, limit, query](const AuthUser& user) {
        return repository->watchCustomers(user.tenantId, limit, query, byDebt, filter);
      });
}

// Takes the same filter and query as the page. Pass equal values to both, or the total won't
// belong to the list beside it.
std::unique_ptr<SignedInValue<qint64>> customersDebtTotalProvider(ServiceContainer& c, CustomerFilter filter,
                                                                  QString query) {
  std::shared_ptr<CustomerRepository> repository = c.read(customerRepositoryProvider);
  return std::make_unique<SignedInValue<qint64>>(
      c.read(authControllerProvider),
      [repository, filter, query](const AuthUser& user) {
        return repository->watchDebtTotal(user.tenantId, filter, query);
      },
      0);
}

std::unique_ptr<LiveQuery<std::optional<CustomerWithDebt>>> customerProvider(ServiceContainer& c, QString customerId) {
  // The user is read once, at this call. The query stays with that tenant, so after a change of
  // user it has to be requested again.
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  // Nobody signed in: a tenant that no customer has.
  return c.get(customerRepositoryProvider).watchCustomer(user ? user->tenantId : QString(), std::move(customerId));
}

// Bound to the tenant at the time of the call, as in customerProvider.
std::unique_ptr<LiveQuery<std::vector<CustomerEntry>>> customerHistoryProvider(ServiceContainer& c,
                                                                               QString customerId) {
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  return c.get(customerRepositoryProvider).watchHistory(user ? user->tenantId : QString(), std::move(customerId));
}

std::unique_ptr<SignedInList<CustomerWithDebt>> customersSearchProvider(ServiceContainer& c, QString query) {
  // By name, with no filter and at most 100 rows. A blank query lists the first 100 active
  // customers.
  return customersPageProvider(c, false, CustomerFilter::all, 100, std::move(query));
}
