#pragma once

// What code running on the database worker sees: the one connection, with typed writes on
// the declared tables and raw SQL. A `Db&` is handed to reads, a `Tx&` to writes inside a
// transaction; nested work "inside the caller's transaction" simply takes the same `Tx&`.
//
//   co_await database->transaction<void>([=](Tx& tx) {
//     tx.insert<AuditLogsTable>(AuditLogsCompanion::insert(newUuidV7(), "sale.checkout", now));
//     StockService::saleOut(tx, …);     // same transaction
//   });

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include "core/db/sqlite.h"
#include "core/db/table.h"

class Db {
 public:
  Db(Connection& connection, QSet<QString>& changedTables) : connection_(connection), changed_(changedTables) {}
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Raw statements. Bound parameters only: never put a value into SQL text.
  void execute(const QString& sql, const SqlParams& params = {});
  SqlRows select(const QString& sql, const SqlParams& params = {});
  // The rows one at a time, for long results made into other values (Connection::each).
  void each(const QString& sql, const SqlParams& params, const std::function<void(const SqlRow&)>& visit) {
    connection_.each(sql, params, visit);
  }
  std::optional<SqlRow> selectOne(const QString& sql, const SqlParams& params = {});
  // Rows changed by the last write.
  int changes() const { return connection_.changes(); }

  // Typed writes on a declared table. The change set is checked first (InvalidDataException).
  template <class Table>
  void insert(const typename Table::Companion& changes) {
    insertInto(Table::info(), changes.toColumns(), changes.toString(), false);
  }
  // Insert, or when the primary key exists already, update that row's other present columns.
  template <class Table>
  void insertOrUpdate(const typename Table::Companion& changes) {
    insertInto(Table::info(), changes.toColumns(), changes.toString(), true);
  }
  // "UPDATE <table> SET <present columns> WHERE <where>"; the number of rows changed.
  // A change set without present columns writes nothing and answers 0.
  template <class Table>
  int update(const typename Table::Companion& changes, const QString& where, const SqlParams& whereParams = {}) {
    return updateTable(Table::info(), changes.toColumns(), changes.toString(), where, whereParams);
  }
  // Typed reads: "SELECT * FROM <table> <rest>".
  template <class Table>
  std::vector<typename Table::Row> selectAll(const QString& rest = {}, const SqlParams& params = {}) {
    std::vector<typename Table::Row> out;
    each(selectSql(Table::info(), rest), params,
         [&out](const SqlRow& row) { out.push_back(Table::Row::fromRow(row)); });
    return out;
  }
  template <class Table>
  std::optional<typename Table::Row> selectFirst(const QString& rest = {}, const SqlParams& params = {}) {
    auto row = selectOne(selectSql(Table::info(), rest), params);
    if (!row) return std::nullopt;
    return Table::Row::fromRow(*row);
  }

  // The settings store, for work that is already on the worker.
  std::optional<QString> readSetting(const QString& key);

  // Tells the live queries that these tables changed, for writes the change hook does not
  // see (bulk deletes, attached statements). The notice goes out when the work is over,
  // unless the work was a transaction that failed.
  void markChanged(const QString& table) { changed_.insert(table); }

  Connection& connection() { return connection_; }

 protected:
  Connection& connection_;
  QSet<QString>& changed_;

 private:
  void insertInto(const TableInfo& table, const ColumnValues& values, const QString& text, bool upsert);
  int updateTable(const TableInfo& table, const ColumnValues& values, const QString& text, const QString& where,
                  const SqlParams& whereParams);
  static QString selectSql(const TableInfo& table, const QString& rest);
};

// A Db inside a transaction (BEGIN IMMEDIATE … COMMIT, rolled back when the body throws).
class Tx : public Db {
 public:
  using Db::Db;

  // Runs the body in a savepoint: when it throws, only its own work is undone and the
  // error goes on to the caller, which may catch it and carry on with the transaction.
  template <class F>
  auto savepoint(F&& body) -> decltype(body(*this)) {
    const QString name = QStringLiteral("sp%1").arg(++depth_);
    execute(QStringLiteral("SAVEPOINT ") + name);
    try {
      if constexpr (std::is_void_v<decltype(body(*this))>) {
        body(*this);
        execute(QStringLiteral("RELEASE ") + name);
        --depth_;
      } else {
        auto result = body(*this);
        execute(QStringLiteral("RELEASE ") + name);
        --depth_;
        return result;
      }
    } catch (...) {
      --depth_;
      // After some failures SQLite has rolled the whole transaction back itself: there is
      // no savepoint left to undo, and the original error is the one to pass on.
      if (connection_.inTransaction()) {
        execute(QStringLiteral("ROLLBACK TO ") + name);
        execute(QStringLiteral("RELEASE ") + name);
      }
      throw;
    }
  }

  // The settings store inside this transaction: a text stores (the empty text included),
  // nullopt deletes the row.
  void writeSetting(const QString& key, const std::optional<QString>& value);

 private:
  int depth_ = 0;
};
