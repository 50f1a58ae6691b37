/*
 * Reads suppliers, their debts and their ledgers from SQLite as live queries, and writes
 * suppliers, payments and adjustments in transactions. Debts come from one SQL expression placed
 * in every supplier select, while the ledger query lists the movements behind that figure.
 * Payments and adjustments go through the shared debt ledger, which is set up here with the
 * supplier table, audit names and debt lookup. The functions at the end tie these reads to the
 * signed-in account.
 */
#include "features/suppliers/data/supplier_repository.h"

#include "core/ids/uuid.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/sql_amounts.h"
#include "features/pos/domain/pos_models.h"

namespace {

// The table has to be named "x", because the debt expression refers to its columns by that name.
// Callers append their own WHERE and ORDER BY, hence the trailing space.
QString supplierSelect() {
  return QStringLiteral("SELECT x.*, (") + QLatin1String(kSupplierDebtSql) +
         QStringLiteral(") AS debt FROM suppliers x ");
}

SupplierWithDebt withDebtOf(const SqlRow& row) {
  return SupplierWithDebt{Supplier::fromRow(row), exactAmount(row, QStringLiteral("debt"))};
}

// The supplier of that tenant with its debt, active or not.
std::optional<SupplierWithDebt> ownSupplier(Db& d, const QString& tenantId, const QString& supplierId) {
  // A removed supplier is still answered, so its page keeps working; callers that must refuse one
  // check isActive themselves, as the debt book does.
  const std::optional<SqlRow> row =
      d.selectOne(supplierSelect() + QStringLiteral("WHERE x.id = ? AND x.tenant_id = ?"), {supplierId, tenantId});
  if (!row) return std::nullopt;
  return withDebtOf(*row);
}

// The three parts share the column names of the first SELECT, so each must give its values in the
// same order. Lines are rounded as in the debt expression, so that the ledger adds up to the debt:
// an opening debt of 1,000, a purchase line of 1,500 thousandths at 333 (499,500 + 500, divided by
// 1,000, gives 500) and a payment of 300 leave 1,200. If one rounding changes, the other must
// follow. The query filters by supplier id alone, so the tenant has to be checked before it runs.
const QString kHistorySql = QStringLiteral(
    // Each validated purchase entry raised the debt by its lines, each rounded on its own.
    "SELECT d.id AS ref, d.number AS label, d.validated_at AS at, "
    "SUM((l.qty_milli * COALESCE(l.unit_cost, 0) + 500) / 1000) AS debit, 0 AS credit, NULL AS method, 0 AS adj, "
    "NULL AS note FROM stock_documents d JOIN stock_document_lines l ON l.document_id = d.id "
    "WHERE d.supplier_id = ?1 AND d.type = 'entry' AND d.status = 'validated' GROUP BY d.id "
    "UNION ALL "
    // Payments lower it; adjustments go either way.
    "SELECT NULL, NULL, sp.created_at, CASE WHEN sp.amount < 0 THEN -sp.amount ELSE 0 END, "
    "CASE WHEN sp.amount > 0 THEN sp.amount ELSE 0 END, sp.method_name, sp.kind = 'adjust', sp.note "
    "FROM supplier_payments sp WHERE sp.supplier_id = ?1 "
    "UNION ALL "
    "SELECT NULL, NULL, x.created_at, x.opening_debt, 0, NULL, 0, NULL FROM suppliers x "
    "WHERE x.id = ?1 AND x.opening_debt > 0 "
    "ORDER BY at DESC, credit DESC");

// Turns one row of the history query into an entry; times are stored in whole seconds. A line
// without a time cannot be placed in the ledger, so it fails the read instead of showing a made-up
// date.
SupplierEntry entryOf(const SqlRow& row) {
  const std::optional<qint64> at = row.integer(QStringLiteral("at"));
  if (!at) throw TracedError("a supplier ledger line has no time");
  SupplierEntry entry;
  entry.at = QDateTime::fromSecsSinceEpoch(*at);
  entry.debit = exactAmount(row, QStringLiteral("debit"));
  entry.credit = exactAmount(row, QStringLiteral("credit"));
  entry.ref = row.text(QStringLiteral("ref"));
  entry.label = row.text(QStringLiteral("label"));
  entry.method = row.text(QStringLiteral("method"));
  entry.adj = row.integerOr(QStringLiteral("adj")) != 0;
  entry.note = row.text(QStringLiteral("note"));
  return entry;
}

}  // namespace

const QStringList& SupplierRepository::reads() {
  // Changes to these tables make the live reads run again. A table newly used by the debt
  // expression or the history query must be added here, or open screens would keep showing old
  // figures.
  static const QStringList tables{QStringLiteral("suppliers"), QStringLiteral("supplier_payments"),
                                  QStringLiteral("stock_documents"), QStringLiteral("stock_document_lines")};
  return tables;
}

// Gives the shared ledger what is particular to suppliers: where a movement is stored, how it is
// audited, how much is owed and which error tells of an unknown party.
DebtBook SupplierRepository::debtBook() {
  DebtBook book;
  book.paymentAction = QStringLiteral("supplier.payment");
  book.adjustAction = QStringLiteral("supplier.debtAdjust");
  book.partyKey = "supplierId";
  // Only an active supplier of the account is paid or adjusted: one removed (on another
  // device, by sync) owes nothing here.
  book.debtOf = [](Db& d, const QString& tenantId, const QString& supplierId) -> std::optional<qint64> {
    const std::optional<SupplierWithDebt> supplier = ownSupplier(d, tenantId, supplierId);
    if (!supplier || !supplier->supplier.isActive) return std::nullopt;
    return supplier->debt;
  };
  book.insert = insertDebtMove<SupplierPaymentsTable, SupplierPaymentsCompanion>;
  book.notFound = [](const QString& supplierId) { throw SupplierNotFoundError(supplierId); };
  return book;
}

// The database and clock are copied into their members first and moved into the ledger last.
// Members are initialised in the order the class declares them, so declaring the ledger above the
// other two would leave them null.
SupplierRepository::SupplierRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(db), clock_(clock), ledger_(std::move(db), std::move(clock), debtBook()) {}

// The SQL text and its parameters are built once and captured by value, because the query runs
// again long after this call has returned.
std::unique_ptr<LiveQuery<std::vector<SupplierWithDebt>>> SupplierRepository::watchSuppliers(QString tenantId,
                                                                                             QString search) const {
  const QString text = trimWhiteSpace(search);
  QString sql = supplierSelect() + QStringLiteral("WHERE x.tenant_id = ? AND x.is_active = 1 ");
  // Parameters are matched by position: the tenant first, then the same pattern twice, for the
  // name and for the phone. A search of spaces only is trimmed to nothing and adds no condition,
  // so the list stays whole.
  SqlParams params{tenantId};
  if (!text.isEmpty()) {
    // The user's own "%" and "_" keep their pattern meaning.
    sql += QStringLiteral("AND (x.name LIKE ? OR x.phone LIKE ?) ");
    const QString pattern = QStringLiteral("%") + text + QStringLiteral("%");
    params.push_back(pattern);
    params.push_back(pattern);
  }
  sql += QStringLiteral("ORDER BY x.name COLLATE NOCASE");
  return db_->watch<std::vector<SupplierWithDebt>>(reads(), [sql, params](Db& d) {
    std::vector<SupplierWithDebt> out;
    for (const SqlRow& row : d.select(sql, params)) out.push_back(withDebtOf(row));
    return out;
  });
}

std::unique_ptr<LiveQuery<std::optional<SupplierWithDebt>>> SupplierRepository::watchSupplier(
    QString tenantId, QString supplierId) const {
  return db_->watch<std::optional<SupplierWithDebt>>(
      reads(), [tenantId, supplierId](Db& d) { return ownSupplier(d, tenantId, supplierId); });
}

// The ownership check is part of the watched read, so it is made again each time the tables
// change: a supplier that arrives later gets its ledger without a new reader.
std::unique_ptr<LiveQuery<std::vector<SupplierEntry>>> SupplierRepository::watchHistory(QString tenantId,
                                                                                        QString supplierId) const {
  return db_->watch<std::vector<SupplierEntry>>(reads(), [tenantId, supplierId](Db& d) {
    std::vector<SupplierEntry> out;
    // Another account's supplier has no ledger here.
    if (!d.selectOne(QStringLiteral("SELECT 1 AS found FROM suppliers WHERE id = ? AND tenant_id = ?"),
                     {supplierId, tenantId}))
      return out;
    for (const SqlRow& row : d.select(kHistorySql, {supplierId})) out.push_back(entryOf(row));
    return out;
  });
}

// The id and time are fixed before the transaction starts, and the same time serves as creation
// and update time.
QCoro::Task<Supplier> SupplierRepository::create(QString tenantId, SupplierInput input) const {
  const QDateTime now = clock_->now();
  const QString id = newUuidV7();
  auto insert = db_->transaction<Supplier>([=](Tx& tx) {
    SuppliersCompanion row = SuppliersCompanion::insert(id, now, now, tenantId, trimWhiteSpace(input.name));
    row.phone = input.cleanPhone();
    row.openingDebt = input.openingDebt;
    tx.insert<SuppliersTable>(row);
    // The row was inserted just above in this same transaction, so it is there to be read.
    return *tx.selectFirst<SuppliersTable>(QStringLiteral("WHERE id = ?"), {id});
  });
  co_return co_await insert;
}

// The opening debt is always overwritten with the one given. A caller that must not change it has
// to pass the stored value: an input of 0 on a supplier that began at 7,000 would erase that sum.
QCoro::Task<qint64> SupplierRepository::update(QString tenantId, QString supplierId, SupplierInput input) const {
  const QDateTime now = clock_->now();
  auto write = db_->transaction<qint64>([=](Tx& tx) {
    SuppliersCompanion changes;
    changes.updatedAt = now;
    changes.name = trimWhiteSpace(input.name);
    changes.phone = input.cleanPhone();
    changes.openingDebt = input.openingDebt;
    // The conditions belong to the update itself, so a supplier removed or owned by another tenant
    // changes no row and the answer is 0, not an error.
    return qint64(tx.update<SuppliersTable>(changes, QStringLiteral("id = ? AND tenant_id = ? AND is_active = 1"),
                                            {supplierId, tenantId}));
  });
  co_return co_await write;
}

// The arguments are taken by value, since the coroutine can outlive the caller's own variables.
// The refusals thrown by the ledger reach the caller through the awaited task.
QCoro::Task<void> SupplierRepository::pay(AuthUser user, qint64 amount, PaymentMethod method, QString supplierId,
                                          QString note) const {
  auto write = ledger_.pay(std::move(user), amount, std::move(method), std::move(supplierId), std::move(note));
  co_await write;
}

// The sign of the change is that of the debt, the reverse of the stored payments: a reduction
// lowers the debt as a payment does, and shows as a credit in the history.
QCoro::Task<void> SupplierRepository::adjustDebt(AuthUser user, std::optional<QString> employeeName, qint64 delta,
                                                 QString note, QString supplierId) const {
  auto write = ledger_.adjust(std::move(user), std::move(employeeName), delta, std::move(note), std::move(supplierId));
  co_await write;
}

const Provider<SupplierRepository> supplierRepositoryProvider{"supplierRepositoryProvider", [](ServiceContainer& c) {
                                                                return std::make_shared<SupplierRepository>(
                                                                    c.read(appDatabaseProvider), c.read(clockProvider));
                                                              }};

// The lambda shares ownership of the repository, because it is called again for the tenant of each
// account that signs in while the list is held.
std::unique_ptr<SignedInList<SupplierWithDebt>> suppliersSearchProvider(ServiceContainer& c, QString search) {
  std::shared_ptr<SupplierRepository> repository = c.read(supplierRepositoryProvider);
  return std::make_unique<SignedInList<SupplierWithDebt>>(
      c.read(authControllerProvider),
      [repository, search](const AuthUser& user) { return repository->watchSuppliers(user.tenantId, search); });
}

// The account is looked up once, when the reader is made. Unlike the supplier list, this reader
// stays with that tenant, so a change of account calls for a new one.
std::unique_ptr<LiveQuery<std::optional<SupplierWithDebt>>> supplierProvider(ServiceContainer& c, QString supplierId) {
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  // Nobody signed in: a tenant that no supplier has.
  return c.get(supplierRepositoryProvider).watchSupplier(user ? user->tenantId : QString(), std::move(supplierId));
}

// Bound to the account signed in at the time of the call, like the reader of the supplier itself,
// so the two should be made together.
std::unique_ptr<LiveQuery<std::vector<SupplierEntry>>> supplierHistoryProvider(ServiceContainer& c,
                                                                               QString supplierId) {
  const std::optional<AuthUser> user = c.get(authControllerProvider).currentUser();
  return c.get(supplierRepositoryProvider).watchHistory(user ? user->tenantId : QString(), std::move(supplierId));
}
