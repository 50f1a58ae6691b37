#pragma once

// A thin RAII layer over the SQLite C API: one connection, its prepared statements, the
// values that cross between SQL and C++, and result rows read by column name.
// A Connection belongs to one thread at a time (the database worker).

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/diagnostics/stack_trace.h"

struct sqlite3;
struct sqlite3_stmt;

// NULL, INTEGER, REAL, TEXT or BLOB.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlParams = std::vector<SqlValue>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }
// Text of a value for messages and the change sets' text forms ("null" for NULL).
QString sqlValueText(const SqlValue& v);
// The whole number a REAL holds exactly; nullopt for a fraction, a value beyond 64 bits or
// NaN. SQLite keeps such REALs even in INTEGER columns, and truncating them would misreport.
std::optional<qint64> exactInteger(double v);

// A failure reported by SQLite: its result code (extended), and its message.
class SqliteError : public TracedError {
 public:
  SqliteError(int code, const QString& message);
  int code() const { return code_; }
  // SQLITE_CONSTRAINT and its extended codes.
  bool isConstraint() const;

 private:
  int code_;
};

// One result row: values with the column names of their statement.
class SqlRow {
 public:
  // The column names of a statement's results, shared by its rows (and kept by the statement
  // from one run to the next while its columns stay the same).
  class Columns {
   public:
    explicit Columns(QStringList names);
    ~Columns();
    Columns(const Columns&) = delete;
    Columns& operator=(const Columns&) = delete;

    const QStringList& names() const { return names_; }
    // The first column of that name, or -1.
    int indexOf(const QString& name) const;
    // Where each of a fixed list of names stands (-1 where missing), each under
    // "<prefix>.<name>" when a prefix is given. Resolved on first use and kept with these
    // columns; the list is known by its name pointers, so give names that live as long as
    // the program (literals).
    const int* positions(const char* const* names, int count, QStringView prefix) const;

   private:
    struct Resolved;
    QStringList names_;
    QHash<QString, int> index_;
    // Pushed to the front as they are resolved, never removed before the columns go; rows
    // may be read on another thread than the one that runs the statement.
    mutable std::atomic<const Resolved*> resolved_{nullptr};
  };

  SqlRow() = default;
  SqlRow(std::shared_ptr<const Columns> columns, std::vector<SqlValue> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}

  int size() const { return int(values_.size()); }
  const SqlValue& at(int i) const { return values_.at(size_t(i)); }
  const QStringList& names() const;
  // The value of the named column; throws when the statement had no such column.
  const SqlValue& value(const QString& column) const;
  bool has(const QString& column) const;
  // The statement's columns, shared by every row of its result (null for an empty row).
  const Columns* columns() const { return columns_.get(); }

  std::optional<QString> text(const QString& column) const;
  std::optional<qint64> integer(const QString& column) const;
  // Shorthands that treat NULL as the given fallback.
  QString textOr(const QString& column, const QString& fallback = {}) const;
  qint64 integerOr(const QString& column, qint64 fallback = 0) const;

 private:
  friend class Statement;  // refills one row at each step (Statement::each)
  std::shared_ptr<const Columns> columns_;
  std::vector<SqlValue> values_;
};
using SqlRows = std::vector<SqlRow>;

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(const SqlParams& params);
  // Runs the statement to its end and gives every row.
  SqlRows all();
  // Runs the statement to its end and hands each row to `visit` in turn: one row, refilled at
  // every step, so that a long result is never held twice (as rows, then as what they are
  // made into). The row is valid during the call only; its values may be kept.
  void each(const std::function<void(const SqlRow&)>& visit);
  // Runs a statement that returns no rows.
  void run();
  void reset();

 private:
  SqlValue column(int i);
  void forgetTexts();
  // The columns of this statement's rows, made again only when they change (a schema change
  // can prepare a cached statement anew, and a SELECT * may gain columns).
  const std::shared_ptr<const SqlRow::Columns>& currentColumns();
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::shared_ptr<const SqlRow::Columns> columns_;
  std::vector<QByteArray> columnNames_;
  // Per column, the last short text read while the statement runs.
  struct LastText {
    std::string utf8;
    QString text;
    bool valid = false;
  };
  std::vector<LastText> lastTexts_;
};

class Connection {
 public:
  // Opens (and creates when missing) the file, for the calling thread: any other thread that
  // uses the connection is refused (SQLITE_MISUSE). A new file is made readable and writable by
  // its owner only; SQLite gives its journal the same permissions. An existing file keeps
  // its permissions until makePrivate.
  explicit Connection(const QString& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }

  // Makes the file readable and writable by its owner only, for a file that is accepted; a
  // file that is open for reading only, or that its owner may not write, is left alone.
  void makePrivate();

  // Runs one or more statements without parameters or results.
  void execScript(const QString& sql);
  void execute(const QString& sql, const SqlParams& params = {});
  SqlRows select(const QString& sql, const SqlParams& params = {});
  // The rows one at a time (Statement::each). `visit` must not run this same SQL again.
  void each(const QString& sql, const SqlParams& params, const std::function<void(const SqlRow&)>& visit);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;
  qint64 lastInsertRowid() const;
  bool inTransaction() const;

  // Called with the table's name for every row inserted, updated or deleted.
  void setChangeListener(std::function<void(const char* table)> listener);
  // Called with true when a transaction commits and with false when one is rolled back,
  // by ROLLBACK or by SQLite itself; a statement outside a transaction is one of its own.
  void setTransactionListener(std::function<void(bool committed)> listener);

  // While required, a statement refuses to run outside a transaction. After some failures
  // (a full disk, RAISE(ROLLBACK)) SQLite rolls the whole transaction back itself; the
  // work's later statements would otherwise each be committed on their own.
  void requireTransaction(bool required) { transactionRequired_ = required; }

 private:
  Statement& prepared(const QString& sql);
  void checkThread() const;

  sqlite3* db_ = nullptr;
  // Prepared statements kept by their SQL text, most recently used first.
  std::list<std::pair<QString, std::unique_ptr<Statement>>> cache_;
  std::unordered_map<QString, decltype(cache_)::iterator> cacheIndex_;
  std::function<void(const char*)> changeListener_;
  std::function<void(bool)> transactionListener_;
  bool transactionRequired_ = false;
  const std::thread::id owner_ = std::this_thread::get_id();
};

// Sets SQLite's process-wide folder for temporary files, once, before the first connection.
void setSqliteTempDirectory(const QString& folder);
