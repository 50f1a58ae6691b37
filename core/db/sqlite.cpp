/*
 * Opens a SQLite file, runs SQL on it through a small cache of prepared statements, and converts
 * values between SQLite and Qt types. A call such as select passes through prepared, which checks
 * the thread and the transaction rule and finds or compiles the statement, then bind, then a
 * stepping loop that builds rows and resets the statement. Rows share a Columns object with their
 * statement, so a result stays readable after the statement has moved on. Failures from SQLite are
 * thrown as SqliteError.
 */
#include "core/db/sqlite.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr size_t kStatementCacheSize = 64;
// The longest text (in UTF-8 bytes) that rows of one result share when it repeats.
constexpr int kSharedTextLimit = 64;

// Before SQLite starts, once per process: it counts every allocation it makes under a lock of
// its own for figures nothing here reads.
void configureSqlite() {
  // SQLite takes this setting only before it initialises itself, and even sqlite3_mprintf starts
  // it. So the Connection constructor and setSqliteTempDirectory both come here first.
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

// A REAL is written with six significant digits, so 0.1234567 gives "0.123457": fit for reading,
// not for getting the number back. SqlRow::text uses these forms too.
QString sqlValueText(const SqlValue& v) {
  struct Visitor {
    QString operator()(std::monostate) const { return QStringLiteral("null"); }
    QString operator()(qint64 i) const { return QString::number(i); }
    QString operator()(double d) const { return QString::number(d); }
    QString operator()(const QString& s) const { return s; }
    QString operator()(const QByteArray& b) const { return QStringLiteral("<%1 bytes>").arg(b.size()); }
  };
  return std::visit(Visitor{}, v);
}

// 2.0 gives 2, and -0.5 gives nothing because trunc changes it. The upper bound is exclusive since
// the largest qint64, 2^63 - 1, has no double of its own: the nearest is 2^63, which does not fit
// and could not be cast.
std::optional<qint64> exactInteger(double v) {
  // -2^63 and 2^63 are both exact doubles; NaN fails either comparison.
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0) || std::trunc(v) != v) return std::nullopt;
  return qint64(v);
}

SqliteError::SqliteError(int code, const QString& message) : TracedError(message), code_(code) {}

// An extended code keeps its primary code in the low eight bits: SQLITE_CONSTRAINT_UNIQUE is 2067,
// or 8 * 256 + 19, and the mask leaves 19, SQLITE_CONSTRAINT.
bool SqliteError::isConstraint() const { return (code_ & 0xFF) == SQLITE_CONSTRAINT; }

// --- SqlRow

struct SqlRow::Columns::Resolved {
  std::vector<const char*> names;
  QString prefix;
  std::vector<int> at;
  const Resolved* next;

  // std::equal compares addresses here, not characters: the same word at another address is simply
  // resolved again, to the same positions.
  bool answers(const char* const* list, int count, QStringView otherPrefix) const {
    return int(names.size()) == count && std::equal(names.begin(), names.end(), list) && prefix == otherPrefix;
  }
};

SqlRow::Columns::Columns(QStringList names) : names_(std::move(names)) {
  index_.reserve(names_.size());
  // Of two columns with one name the first wins: for id, name, id the index gives 0 for id.
  for (int i = 0; i < names_.size(); ++i)
    if (!index_.contains(names_[i])) index_.insert(names_[i], i);
}

SqlRow::Columns::~Columns() {
  for (const Resolved* r = resolved_.load(); r;) {
    const Resolved* next = r->next;
    delete r;
    r = next;
  }
}

int SqlRow::Columns::indexOf(const QString& name) const {
  auto it = index_.constFind(name);
  return it == index_.constEnd() ? -1 : *it;
}

// Finds the list among those already resolved, or resolves it and pushes the answer onto a
// lock-free chain. With prefix "o" and the names id and total it looks up "o.id" and "o.total"; if
// the result has just the first, as column 4, the answer is {4, -1}.
const int* SqlRow::Columns::positions(const char* const* names, int count, QStringView prefix) const {
  // Acquire pairs with the release of the push below, so a thread that sees an entry also sees its
  // filled vectors.
  const Resolved* head = resolved_.load(std::memory_order_acquire);
  for (const Resolved* r = head; r; r = r->next)
    if (r->answers(names, count, prefix)) return r->at.data();
  auto fresh = std::make_unique<Resolved>(Resolved{{names, names + count}, prefix.toString(), {}, head});
  fresh->at.reserve(size_t(count));
  QString name = prefix.isEmpty() ? QString() : prefix.toString() + QLatin1Char('.');
  const qsizetype stem = name.size();
  for (int i = 0; i < count; ++i) {
    name.truncate(stem);
    name += QLatin1String(names[i]);
    fresh->at.push_back(indexOf(name));
  }
  // Two threads may resolve the same list at once: both answers are the same, and both are kept.
  while (!resolved_.compare_exchange_weak(fresh->next, fresh.get(), std::memory_order_release,
                                          std::memory_order_acquire)) {
  }
  // The chain now owns the entry. Its vector is not changed again, so the pointer holds for as
  // long as these columns live.
  return fresh.release()->at.data();
}

const QStringList& SqlRow::names() const {
  static const QStringList none;
  return columns_ ? columns_->names() : none;
}

bool SqlRow::has(const QString& column) const { return columns_ && columns_->indexOf(column) >= 0; }

// A missing column throws, while SQL NULL is an ordinary value that is returned; text and integer
// rest on that difference.
const SqlValue& SqlRow::value(const QString& column) const {
  if (columns_) {
    const int i = columns_->indexOf(column);
    if (i >= 0) return values_[size_t(i)];
  }
  throw TracedError(QStringLiteral("no column named %1 in the result").arg(column));
}

std::optional<QString> SqlRow::text(const QString& column) const {
  const SqlValue& v = value(column);
  // Must come before sqlValueText, which would turn NULL into the word "null".
  if (isNull(v)) return std::nullopt;
  if (auto s = std::get_if<QString>(&v)) return *s;
  return sqlValueText(v);
}

// A REAL is taken only when exactInteger accepts it: 7.0 gives 7, while 7.5 throws. A text throws
// even when it reads like a number, so "12" is not converted.
std::optional<qint64> SqlRow::integer(const QString& column) const {
  const SqlValue& v = value(column);
  if (auto i = std::get_if<qint64>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) {
    if (auto whole = exactInteger(*d)) return whole;
    throw TracedError(QStringLiteral("column %1 does not hold a whole number").arg(column));
  }
  if (isNull(v)) return std::nullopt;
  throw TracedError(QStringLiteral("column %1 does not hold a number").arg(column));
}

QString SqlRow::textOr(const QString& column, const QString& fallback) const { return text(column).value_or(fallback); }

qint64 SqlRow::integerOr(const QString& column, qint64 fallback) const { return integer(column).value_or(fallback); }

// --- Statement

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The reset comes first because SQLite refuses to bind to a statement that has been stepped and
// not reset since. A reset keeps the old bindings, hence the separate clearing.
void Statement::bind(const SqlParams& params) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  // This is the highest parameter index, not the number of marks: a lone ?3 expects three values,
  // and a :name used twice expects one.
  const int expected = sqlite3_bind_parameter_count(stmt_);
  if (int(params.size()) != expected)
    throw SqliteError(SQLITE_RANGE,
                      QStringLiteral("statement expects %1 parameters, %2 given").arg(expected).arg(params.size()));
  for (int i = 0; i < expected; ++i) {
    const SqlValue& v = params[size_t(i)];
    int rc = SQLITE_OK;
    if (isNull(v)) {
      rc = sqlite3_bind_null(stmt_, i + 1);
    } else if (auto n = std::get_if<qint64>(&v)) {
      rc = sqlite3_bind_int64(stmt_, i + 1, *n);
    } else if (auto d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt_, i + 1, *d);
    } else if (auto s = std::get_if<QString>(&v)) {
      // Half of a surrogate pair has no UTF-8 form: the text would be stored with "?" in
      // its place.
      if (!s->isValidUtf16())
        throw SqliteError(SQLITE_MISMATCH,
                          QStringLiteral("parameter %1 is a text with half of a surrogate pair, which cannot be "
                                         "stored unchanged")
                              .arg(i + 1));
      // This buffer dies at the end of the branch, before the statement is stepped, so
      // SQLITE_TRANSIENT makes SQLite take its own copy. The explicit size keeps a NUL character
      // inside the text from ending it.
      const QByteArray utf8 = s->toUtf8();
      rc = sqlite3_bind_text(stmt_, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (auto b = std::get_if<QByteArray>(&v)) {
      rc = sqlite3_bind_blob(stmt_, i + 1, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throw SqliteError(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
  }
}

// Expects the statement to stand on a row and lastTexts_ to have an entry per column, which all
// and each see to at their first row.
SqlValue Statement::column(int i) {
  // One call of the statement for the value, then the value's own accessors, which check
  // nothing more (the connection is this thread's alone).
  sqlite3_value* value = sqlite3_column_value(stmt_, i);
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return qint64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
      return sqlite3_value_double(value);
    case SQLITE_TEXT: {
      const char* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // Asked after the text: sqlite3_value_text may convert the value to UTF-8, and the size must
      // be that of the converted form.
      const int size = sqlite3_value_bytes(value);
      if (size > kSharedTextLimit) return QString::fromUtf8(utf8, size);
      // A column often holds the same short text row after row (a store, a status, a
      // method's name): the rows share one copy of it.
      LastText& last = lastTexts_[size_t(i)];
      // For s1, s1, s2 the first row converts, the second takes the copy and the third replaces
      // it. The valid flag is needed because forgetTexts empties the text but leaves the bytes: a
      // new run starting with s1 would otherwise match them and get an empty text.
      if (!last.valid || last.utf8.size() != size_t(size) || std::memcmp(last.utf8.data(), utf8, size_t(size)) != 0) {
        last.utf8.assign(utf8, size_t(size));
        last.text = QString::fromUtf8(utf8, size);
        last.valid = true;
      }
      return last.text;
    }
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default:
      return std::monostate{};
  }
}

// Once a column y is added, a SELECT * that gave i, x gives i, x, y. A new Columns is then made
// and the old one left alone, since rows of earlier results may still hold it.
const std::shared_ptr<const SqlRow::Columns>& Statement::currentColumns() {
  // Looked at once the statement has stepped: after a schema change SQLite prepares a cached
  // statement again there.
  const int count = sqlite3_column_count(stmt_);
  bool same = columns_ && int(columnNames_.size()) == count;
  for (int i = 0; same && i < count; ++i) same = columnNames_[size_t(i)] == sqlite3_column_name(stmt_, i);
  if (!same) {
    columnNames_.clear();
    QStringList names;
    for (int i = 0; i < count; ++i) {
      columnNames_.emplace_back(sqlite3_column_name(stmt_, i));
      names.append(QString::fromUtf8(columnNames_.back()));
    }
    columns_ = std::make_shared<const SqlRow::Columns>(std::move(names));
  }
  return columns_;
}

SqlRows Statement::all() {
  SqlRows rows;
  const SqlRow::Columns* columns = nullptr;
  int count = 0;
  for (;;) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // Copied before the reset, because SQLite owns the message and a later call may replace it.
      const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
      sqlite3_reset(stmt_);
      forgetTexts();
      throw SqliteError(sqlite3_extended_errcode(db_), message);
    }
    if (!columns) {
      columns = currentColumns().get();
      count = int(columns->names().size());
      lastTexts_.resize(size_t(count));
    }
    std::vector<SqlValue> values;
    values.reserve(size_t(count));
    for (int i = 0; i < count; ++i) values.push_back(column(i));
    rows.emplace_back(columns_, std::move(values));
  }
  sqlite3_reset(stmt_);
  forgetTexts();
  return rows;
}

// Reads like all, but into a single row. The catch covers a failed step and an exception from
// visit alike, so a half-read SELECT does not stay open in the cache.
void Statement::each(const std::function<void(const SqlRow&)>& visit) {
  SqlRow row;
  int count = -1;
  try {
    for (;;) {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) throw SqliteError(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
      if (count < 0) {
        row.columns_ = currentColumns();
        count = int(row.columns_->names().size());
        lastTexts_.resize(size_t(count));
        row.values_.resize(size_t(count));
      }
      for (int i = 0; i < count; ++i) row.values_[size_t(i)] = column(i);
      visit(row);
    }
  } catch (...) {
    sqlite3_reset(stmt_);
    forgetTexts();
    throw;
  }
  sqlite3_reset(stmt_);
  forgetTexts();
}

void Statement::forgetTexts() {
  // Nothing read is kept past the rows that hold it (the buffers keep their room).
  for (LastText& last : lastTexts_) {
    last.valid = false;
    last.text = QString();
  }
}

void Statement::run() {
  for (;;) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_ROW) continue;
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
    throw SqliteError(sqlite3_extended_errcode(db_), message);
  }
  sqlite3_reset(stmt_);
}

void Statement::reset() { sqlite3_reset(stmt_); }

// --- Connection

Connection::Connection(const QString& path) {
  configureSqlite();
  const QByteArray file = QFile::encodeName(path);
  // A missing file is created here, private from the first byte (whatever the umask). An
  // existing one is left as it is: it may yet be refused (makePrivate).
  const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
  }
  // One thread at a time uses a connection (the worker), so SQLite's own lock around every call
  // of the connection (each step, each column read) would only cost time.
  const int rc = sqlite3_open_v2(file.constData(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The destructor does not run when a constructor throws, so the handle is closed here. SQLite
  // usually gives one even when the open fails, and it carries the message.
  if (rc != SQLITE_OK) {
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(rc, QStringLiteral("cannot open %1: %2").arg(path, message));
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another process on the same file waits for its turn instead of failing.
  sqlite3_busy_timeout(db_, 5000);
}

void Connection::checkThread() const {
  // Opened without SQLite's own lock: a second thread would corrupt the connection's state
  // instead of waiting for its turn, so it is refused before it reaches SQLite.
  if (std::this_thread::get_id() != owner_)
    throw SqliteError(SQLITE_MISUSE, QStringLiteral("a connection is used only by the thread that opened it"));
}

void Connection::makePrivate() {
  checkThread();
  // A file SQLite could only open for reading, or one its owner may not write, stays as it
  // is: making it private would give its owner the right to write it.
  if (sqlite3_db_readonly(db_, "main") != 0) return;
  const char* file = sqlite3_db_filename(db_, "main");
  struct stat info {};
  if (!file || !*file || ::stat(file, &info) != 0 || !(info.st_mode & S_IWUSR)) return;
  // The mask keeps the permission bits and drops the file type: 0644 becomes 0600, and a file
  // already at 0600 is not touched.
  if ((info.st_mode & 0777) != (S_IRUSR | S_IWUSR)) ::chmod(file, S_IRUSR | S_IWUSR);
}

// The hooks hold a plain pointer to this object, so they go first. The index holds iterators into
// cache_, so it is emptied before the list, and clearing the list finalizes the statements before
// the close.
Connection::~Connection() {
  sqlite3_update_hook(db_, nullptr, nullptr);
  sqlite3_commit_hook(db_, nullptr, nullptr);
  sqlite3_rollback_hook(db_, nullptr, nullptr);
  cacheIndex_.clear();
  cache_.clear();
  sqlite3_close_v2(db_);
}

// Gives the statement for this exact SQL text, from the cache or newly compiled. The reference is
// for immediate use: enough other statements push it out of the cache and destroy it.
Statement& Connection::prepared(const QString& sql) {
  checkThread();
  // Autocommit is on when no transaction is open. The test refuses BEGIN as well, so
  // requireTransaction(true) has to come after the transaction has begun.
  if (transactionRequired_ && sqlite3_get_autocommit(db_))
    throw SqliteError(SQLITE_ABORT_ROLLBACK,
                      QStringLiteral("the transaction was rolled back after an earlier failure; nothing of it was "
                                     "written"));
  auto it = cacheIndex_.find(sql);
  if (it != cacheIndex_.end()) {
    // splice moves the node without copying it, so the iterator in cacheIndex_ stays good.
    cache_.splice(cache_.begin(), cache_, it->second);
    return *cache_.front().second;
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    throw SqliteError(sqlite3_extended_errcode(db_), message + QStringLiteral(" in: ") + sql);
  }
  if (!stmt) throw SqliteError(SQLITE_MISUSE, QStringLiteral("empty statement: ") + sql);
  // Only the first statement is compiled; the rest is left in tail. "SELECT 1; " passes, while
  // "SELECT 1; SELECT 2" is refused rather than half run. A comment after the semicolon is refused
  // too.
  if (tail && *tail) {
    for (const char* p = tail; *p; ++p) {
      if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
        sqlite3_finalize(stmt);
        throw SqliteError(SQLITE_MISUSE, QStringLiteral("one statement expected: ") + sql);
      }
    }
  }
  cache_.emplace_front(sql, std::make_unique<Statement>(db_, stmt));
  cacheIndex_[sql] = cache_.begin();
  // The 65th text pushes out the one used longest ago. Its index entry is erased first, as the key
  // is read from the node that pop_back destroys.
  if (cache_.size() > kStatementCacheSize) {
    cacheIndex_.erase(cache_.back().first);
    cache_.pop_back();
  }
  return *cache_.front().second;
}

// Goes round the cache and accepts several statements. sqlite3_exec stops at the first that fails;
// what ran before it stays done unless a surrounding transaction is rolled back.
void Connection::execScript(const QString& sql) {
  checkThread();
  if (transactionRequired_ && sqlite3_get_autocommit(db_))
    throw SqliteError(SQLITE_ABORT_ROLLBACK,
                      QStringLiteral("the transaction was rolled back after an earlier failure; nothing of it was "
                                     "written"));
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(error);
    throw SqliteError(sqlite3_extended_errcode(db_), message);
  }
}

void Connection::execute(const QString& sql, const SqlParams& params) {
  Statement& statement = prepared(sql);
  statement.bind(params);
  statement.run();
}

SqlRows Connection::select(const QString& sql, const SqlParams& params) {
  Statement& statement = prepared(sql);
  statement.bind(params);
  return statement.all();
}

// Running the same SQL inside visit would fetch this very Statement from the cache, and its bind
// would reset the loop that is still reading.
void Connection::each(const QString& sql, const SqlParams& params, const std::function<void(const SqlRow&)>& visit) {
  Statement& statement = prepared(sql);
  statement.bind(params);
  statement.each(visit);
}

int Connection::changes() const {
  checkThread();
  return sqlite3_changes(db_);
}

qint64 Connection::lastInsertRowid() const {
  checkThread();
  return sqlite3_last_insert_rowid(db_);
}

bool Connection::inTransaction() const {
  checkThread();
  return sqlite3_get_autocommit(db_) == 0;
}

// SQLite takes a plain function, so the lambda captures nothing and gets the object as `self`. An
// empty listener removes the hook, since calling an empty std::function throws. The listener must
// not run SQL on this connection: SQLite does not allow that inside an update hook.
void Connection::setChangeListener(std::function<void(const char*)> listener) {
  checkThread();
  changeListener_ = std::move(listener);
  if (!changeListener_) {
    sqlite3_update_hook(db_, nullptr, nullptr);
    return;
  }
  sqlite3_update_hook(
      db_,
      [](void* self, int, const char*, const char* table, sqlite3_int64) {
        static_cast<Connection*>(self)->changeListener_(table);
      },
      this);
}

void Connection::setTransactionListener(std::function<void(bool)> listener) {
  checkThread();
  transactionListener_ = std::move(listener);
  if (!transactionListener_) {
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    return;
  }
  sqlite3_commit_hook(
      db_,
      [](void* self) {
        static_cast<Connection*>(self)->transactionListener_(true);
        // Zero lets the commit go on; any other value would make SQLite roll back instead.
        return 0;
      },
      this);
  sqlite3_rollback_hook(
      db_, [](void* self) { static_cast<Connection*>(self)->transactionListener_(false); }, this);
}

void setSqliteTempDirectory(const QString& folder) {
  static std::once_flag once;
  configureSqlite();
  std::call_once(once, [&] {
    // Even an empty folder uses up the one call: a folder given later is ignored.
    if (folder.isEmpty()) return;
    // SQLite reads this process-wide pointer; it must come from sqlite3_mprintf.
    sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(folder).constData());
  });
}
