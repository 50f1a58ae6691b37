#pragma once

// The raw side of a benchmark: a bound statement on a raw sqlite3 connection stepped to its
// end, every column of every row read as its own type (a number as a number, a text as its
// bytes, never turned into the other), as our connection reads them.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QtGlobal>

// Steps the statement to its end and resets it; gives the rows read.
inline int readEveryRow(sqlite3_stmt* stmt) {
  int rows = 0;
  const int columns = sqlite3_column_count(stmt);
  qint64 sink = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
          sink += sqlite3_column_int64(stmt, i);
          break;
        case SQLITE_TEXT:
          sink += reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))[0];
          break;
        default:
          break;
      }
    }
  }
  sqlite3_reset(stmt);
  benchmark::DoNotOptimize(sink);
  return rows;
}
