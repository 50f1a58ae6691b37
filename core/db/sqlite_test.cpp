/*
 * Runs the SQLite layer against a real database file in a temporary folder. The fixture opens a
 * fresh connection and a two-column table for each test. The tests check that values survive the
 * trip into SQLite and back, that broken texts, inexact numbers and foreign threads are refused,
 * and that a cached statement can run again after an error or a change of the table. Where results
 * are compared as SqlValue, the type must match as well as the value.
 */
#include "core/db/sqlite.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

class SqliteConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = std::make_unique<Connection>(dir.filePath(QStringLiteral("talvorin.sqlite")));
    // x has no declared type, so SQLite stores what it is given; in i, declared INTEGER, the text
    // "12" would become a number.
    connection->execute(QStringLiteral("CREATE TABLE t (i INTEGER, x)"));
  }
  SqlValue roundTrip(const SqlValue& v) {
    // The table is emptied so that front() can only be the row inserted next.
    connection->execute(QStringLiteral("DELETE FROM t"));
    connection->execute(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {v});
    return connection->select(QStringLiteral("SELECT x FROM t")).front().at(0);
  }

  // Declared before the connection and so destroyed after it: the file is closed before its folder
  // is removed.
  QTemporaryDir dir;
  std::unique_ptr<Connection> connection;
};

TEST_F(SqliteConnectionTest, ValuesComeBackExactlyAsTheyWentIn) {
  const QChar nul(u'\0');
  // Chosen at the edges: a null QString must come back as an empty text and not as NULL, a NUL
  // character must not end a text, and the ends of the qint64 range must not lose digits by
  // passing through a double.
  const SqlValue values[] = {
      QString(),
      QString(QStringLiteral("a") + nul + QStringLiteral("b")),
      QString::fromUtf8("Épicerie 🍞 بقالة"),
      std::numeric_limits<qint64>::min(),
      std::numeric_limits<qint64>::max(),
      qint64(-1),
      -0.5,
      QByteArray("\0\xff\x80", 3),
  };
  for (const SqlValue& v : values) {
    SCOPED_TRACE(sqlValueText(v).toStdString());
    EXPECT_TRUE(roundTrip(v) == v) << sqlValueText(roundTrip(v)).toStdString();
  }
}

TEST_F(SqliteConnectionTest, ATextThatIsNotValidUnicodeIsRefusedRatherThanStoredChanged) {
  // Half of a surrogate pair (a text cut in the middle of an emoji) has no UTF-8 form.
  const QString halves[] = {QString::fromUtf8("🍞").left(1), QString::fromUtf8("🍞").right(1) + QStringLiteral("x")};
  for (const QString& half : halves) {
    EXPECT_THROW(connection->execute(QStringLiteral("INSERT INTO t (x) VALUES (?)"), {half}), SqliteError);
    EXPECT_THROW(connection->select(QStringLiteral("SELECT * FROM t WHERE x = ?"), {half}), SqliteError);
  }
  // The refusal comes in bind, before the statement is stepped, so no row was written.
  EXPECT_TRUE(connection->select(QStringLiteral("SELECT * FROM t")).empty());
}

TEST_F(SqliteConnectionTest, AWholeNumberIsReadOnlyFromAnExactValue) {
  struct Case {
    const char* expression;
    std::optional<qint64> whole;  // nullopt: refused
  } cases[] = {
      {"12", 12},
      {"2.0", 2},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"12.5", std::nullopt},
      {"-0.5", std::nullopt},
      // One past the largest 64-bit integer: SQLite keeps it as a REAL.
      {"9223372036854775808", std::nullopt},
      {"1e300", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // The expression is put into the SQL itself, so SQLite decides whether it is an INTEGER or a
    // REAL; a bound value would bring its type along.
    const SqlRow row = connection->select(QStringLiteral("SELECT %1 AS n").arg(QLatin1String(c.expression))).front();
    // 2.0 arrives as a REAL and is accepted as 2, while 2^63 arrives as a REAL just past the range
    // and throws.
    if (c.whole)
      EXPECT_EQ(row.integer(QStringLiteral("n")), c.whole);
    else
      EXPECT_THROW(row.integer(QStringLiteral("n")), TracedError);
  }
}

TEST_F(SqliteConnectionTest, AnotherThreadIsRefusedAndTheOwnerCarriesOn) {
  // The connection runs without SQLite's own lock: a call from a second thread is refused
  // before it reaches SQLite, whichever call it is.
  const std::function<void(Connection&)> calls[] = {
      [](Connection& c) { c.select(QStringLiteral("SELECT i FROM t")); },
      [](Connection& c) { c.execute(QStringLiteral("INSERT INTO t (i) VALUES (1)")); },
      [](Connection& c) { c.execScript(QStringLiteral("INSERT INTO t (i) VALUES (2)")); },
      [](Connection& c) { c.changes(); },
      [](Connection& c) { c.lastInsertRowid(); },
      [](Connection& c) { c.inTransaction(); },
      [](Connection& c) { c.makePrivate(); },
      [](Connection& c) { c.setChangeListener({}); },
      [](Connection& c) { c.setTransactionListener({}); },
  };
  int i = 0;
  for (const auto& call : calls) {
    SCOPED_TRACE(i++);
    // Stays 0 if nothing is thrown, which fails the check below.
    int code = 0;
    std::thread other([&] {
      // An exception that left the thread's function would end the program, so it is caught here
      // and its code handed over.
      try {
        call(*connection);
      } catch (const SqliteError& e) {
        code = e.code();
      }
    });
    other.join();
    EXPECT_EQ(code, SQLITE_MISUSE);
  }
  connection->execute(QStringLiteral("INSERT INTO t (i) VALUES (3)"));
  const SqlRows rows = connection->select(QStringLiteral("SELECT i FROM t"));
  // One row, holding 3: the inserts of 1 and 2 tried from other threads never reached the table.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].at(0) == SqlValue(qint64(3)));
}

TEST_F(SqliteConnectionTest, TextsRepeatedFromRowToRowComeBackExactly) {
  // Rows of one result share a short text that repeats in a column: each must still read as
  // it was written, whatever came before it and however long it is.
  const QChar nul(u'\0');
  // Neighbours are equal, differ after a NUL, or sit on both sides of the 64-byte limit for
  // sharing, which counts bytes and not characters.
  const QString texts[] = {
      QStringLiteral("s1"),
      QStringLiteral("s1"),
      QStringLiteral("s2"),
      QString(),
      QString(),
      QStringLiteral("a") + nul + QStringLiteral("b"),
      QStringLiteral("a") + nul + QStringLiteral("c"),
      QString(64, QLatin1Char('x')),
      QString(64, QLatin1Char('x')),
      QString(65, QLatin1Char('x')),
      QString(65, QLatin1Char('x')),
      QString(63, QLatin1Char('x')) + QString::fromUtf8("é"),  // 65 bytes, 64 units
      QString(63, QLatin1Char('x')) + QString::fromUtf8("è"),
      QString::fromUtf8("Espèces"),
      QString::fromUtf8("Espèces"),
      QStringLiteral("s1"),
  };
  int i = 0;
  for (const QString& text : texts)
    connection->execute(QStringLiteral("INSERT INTO t (i, x) VALUES (?, ?)"), {qint64(i++), text});
  connection->execute(QStringLiteral("INSERT INTO t (i, x) VALUES (?, 7)"), {qint64(i++)});
  // The second run uses the same cached statement. The last text of the first run and the first of
  // the second are both s1, so a kept text that was not properly forgotten would show here.
  for (int run = 0; run < 2; ++run) {
    const SqlRows rows = connection->select(QStringLiteral("SELECT x FROM t ORDER BY i"));
    ASSERT_EQ(rows.size(), std::size(texts) + 1);
    for (size_t r = 0; r < std::size(texts); ++r) {
      SCOPED_TRACE(r);
      EXPECT_TRUE(rows[r].at(0) == SqlValue(texts[r])) << sqlValueText(rows[r].at(0)).toStdString();
    }
    EXPECT_TRUE(rows.back().at(0) == SqlValue(qint64(7)));
  }
  // Row by row the same, and what was kept of an earlier row is not changed by the next ones.
  std::vector<SqlValue> kept;
  connection->each(QStringLiteral("SELECT x FROM t ORDER BY i"), {},
                   [&](const SqlRow& row) { kept.push_back(row.at(0)); });
  ASSERT_EQ(kept.size(), std::size(texts) + 1);
  for (size_t r = 0; r < std::size(texts); ++r) EXPECT_TRUE(kept[r] == SqlValue(texts[r])) << r;
}

TEST_F(SqliteConnectionTest, ARowByRowReadStoppedByAnErrorLeavesItsStatementReadyToRunAgain) {
  for (qint64 i = 0; i < 5; ++i) connection->execute(QStringLiteral("INSERT INTO t (i, x) VALUES (?, 'a')"), {i});
  const QString sql = QStringLiteral("SELECT i FROM t ORDER BY i");
  int seen = 0;
  EXPECT_THROW(connection->each(sql, {},
                                [&](const SqlRow&) {
                                  if (++seen == 2) throw std::runtime_error("stop");
                                }),
               std::runtime_error);
  std::vector<qint64> again;
  connection->each(sql, {}, [&](const SqlRow& row) { again.push_back(std::get<qint64>(row.at(0))); });
  // All five values, from 0: nothing of the stopped run is left.
  EXPECT_EQ(again, (std::vector<qint64>{0, 1, 2, 3, 4}));
  // A failing step (a type the statement cannot make) is told, and the statement runs again.
  const QString failing = QStringLiteral("SELECT json(CASE WHEN i < 3 THEN '[]' ELSE '{' END) FROM t");
  seen = 0;
  // '{' is not valid JSON, so the step for i = 3 fails after the rows for 0, 1 and 2 were
  // delivered.
  EXPECT_THROW(connection->each(failing, {}, [&](const SqlRow&) { ++seen; }), SqliteError);
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(connection->select(sql).size(), 5u);
}

TEST_F(SqliteConnectionTest, ACachedStatementSeesAColumnAddedSinceItsLastRun) {
  connection->execute(QStringLiteral("INSERT INTO t (i, x) VALUES (1, 'a')"));
  const QString sql = QStringLiteral("SELECT * FROM t");
  EXPECT_EQ(connection->select(sql).front().names(), (QStringList{"i", "x"}));
  // Gives the existing row a 7 and changes what SELECT * stands for, while the statement compiled
  // with two columns is still in the cache.
  connection->execute(QStringLiteral("ALTER TABLE t ADD COLUMN y INTEGER NOT NULL DEFAULT 7"));
  const SqlRow row = connection->select(sql).front();
  EXPECT_EQ(row.names(), (QStringList{"i", "x", "y"}));
  EXPECT_EQ(row.integer(QStringLiteral("y")), 7);
}

}  // namespace
