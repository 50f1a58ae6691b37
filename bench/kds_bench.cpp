// The kitchen display with 200 open tickets of 5 lines (and 2,000 finished ones beside them):
// its first load (the live query's first result, every ticket's items decoded, and the board
// made of it: the visible tickets and their columns) and one ticket moved to the next step
// (the move in its transaction, until the board has the moved ticket in its new column),
// each timed in turn with the same SQL on a raw sqlite3 connection on the database thread.
// Goal: within one and a half times the raw cost, or, where the raw side is under 1 ms, at
// most 100 µs more than it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <memory>

#include "bench/raw_rows.h"
#include "bench/worker_timing.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sqlite.h"
#include "core/time/clock.h"
#include "features/kds/application/kds_board.h"
#include "features/kds/data/kds_repository.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

constexpr int kOpen = 200;
constexpr int kDone = 2000;
constexpr int kLines = 5;

qint64 nowSeconds() { return SystemClock().nowSeconds(); }

const QString& ticketsFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("talvorin.sqlite"));
    {
      auto db = AppDatabase::open({file, {}});
      awaitTask(db->transaction<void>([](Tx& tx) { SalesWorld::seed(tx); }));
    }
    Connection c(file);
    c.execute(QStringLiteral("BEGIN"));
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 1 WHERE k = 'applying'"));
    const qint64 start = nowSeconds() - 3600;
    for (int i = 0; i < kOpen + kDone; ++i) {
      std::vector<KdsItem> items;
      for (int l = 0; l < kLines; ++l)
        items.push_back(KdsItem{QStringLiteral("cat-%1").arg(l), QStringLiteral("Plat du jour numéro %1").arg(l),
                                l == 2 ? std::optional<QString>(QStringLiteral("sans sel")) : std::nullopt,
                                qint64(1000 + l * 500)});
      const bool open = i >= kDone;
      const qint64 at = start + i;
      c.execute(QStringLiteral("INSERT INTO kitchen_tickets (id, created_at, updated_at, tenant_id, store_id, title, "
                               "items, note, sent_by, step, history, status) VALUES (?, ?, ?, 't1', 's1', ?, ?, ?, "
                               "'Yassine', ?, '[{\"s\":0,\"at\":1}]', ?)"),
                {QStringLiteral("k-%1").arg(i, 5, 10, QLatin1Char('0')), at, at, QStringLiteral("T%1").arg(i % 40),
                 KdsTicket::encodeItems(items), QStringLiteral("vite"), qint64(i % 3),
                 open ? QStringLiteral("open") : QStringLiteral("done")});
    }
    c.execute(QStringLiteral("UPDATE sync_flags SET v = 0 WHERE k = 'applying'"));
    c.execute(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

// One database for the whole run, so that the display and the raw SQL timed on the worker share
// one worker thread.
struct Display {
  std::shared_ptr<AppDatabase> db = AppDatabase::open({ticketsFile(), {}});
  KdsRepository kds{db, std::make_shared<SystemClock>()};
  Display() { awaitTask(db->readSetting(QStringLiteral("open"))); }
};

Display& theDisplay() {
  static Display display;
  return display;
}

// What the page makes of a list: the visible tickets and each one's column.
size_t board(const std::vector<KdsTicket>& tickets) {
  const std::vector<KdsVisibleTicket> visible = kdsVisibleTickets(tickets, {});
  size_t last = 0;
  for (const KdsVisibleTicket& v : visible) last += size_t(kdsColumnOf(v.ticket->row.step, 3) == 2);
  benchmark::DoNotOptimize(last);
  return visible.size();
}

// The open-ticket SELECT on a raw connection, prepared once, every column read as its type.
class RawTickets {
 public:
  RawTickets() {
    sqlite3_open_v2(QFile::encodeName(ticketsFile()).constData(), &raw_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    const QByteArray select =
        (QStringLiteral("SELECT * FROM kitchen_tickets ") + QLatin1String(kOpenTicketsSql)).toUtf8();
    sqlite3_prepare_v2(raw_, select.constData(), -1, &select_, nullptr);
    sqlite3_prepare_v2(raw_, "SELECT history FROM kitchen_tickets WHERE id = ?", -1, &history_, nullptr);
    sqlite3_prepare_v2(raw_,
                       "UPDATE kitchen_tickets SET step = ?, status = 'open', history = ?, updated_at = ? "
                       "WHERE id = ?",
                       -1, &update_, nullptr);
  }
  ~RawTickets() {
    sqlite3_finalize(select_);
    sqlite3_finalize(history_);
    sqlite3_finalize(update_);
    sqlite3_close(raw_);
  }
  RawTickets(const RawTickets&) = delete;
  RawTickets& operator=(const RawTickets&) = delete;

  int read() {
    sqlite3_bind_text(select_, 1, "s1", -1, SQLITE_STATIC);
    sqlite3_bind_int64(select_, 2, nowSeconds() - 86400);
    return readEveryRow(select_);
  }
  // The same move: its history read and the row written in one transaction, then the list again.
  void move(const char* id, qint64 step) {
    sqlite3_exec(raw_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(history_, 1, id, -1, SQLITE_STATIC);
    readEveryRow(history_);
    sqlite3_bind_int64(update_, 1, step);
    sqlite3_bind_text(update_, 2, R"([{"s":0,"at":1},{"s":1,"at":2}])", -1, SQLITE_STATIC);
    sqlite3_bind_int64(update_, 3, nowSeconds());
    sqlite3_bind_text(update_, 4, id, -1, SQLITE_STATIC);
    sqlite3_step(update_);
    sqlite3_reset(update_);
    sqlite3_exec(raw_, "COMMIT", nullptr, nullptr, nullptr);
    read();
  }

 private:
  sqlite3* raw_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* history_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
};

void BM_KdsFirstLoadInTurnWithRawSelect(benchmark::State& state) {
  Display& d = theDisplay();
  RawTickets raw;
  timeInTurn(
      state,
      [&] {
        const auto start = std::chrono::steady_clock::now();
        auto watch = d.kds.watchOpen(SalesWorld::kStore);
        if (!processEventsUntil([&] { return watch->loaded(); }, 60'000)) throw std::runtime_error("no first load");
        if (board(*watch->value()) != size_t(kOpen)) throw std::runtime_error("not every ticket");
        return secondsSince(start);
      },
      [&] { return secondsOnTheWorker(*d.db, [&] { raw.read(); }); });
}
BENCHMARK(BM_KdsFirstLoadInTurnWithRawSelect)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_KdsMoveOneInTurnWithRawMove(benchmark::State& state) {
  Display& d = theDisplay();
  RawTickets raw;
  auto watch = d.kds.watchOpen(SalesWorld::kStore);
  if (!processEventsUntil([&] { return watch->loaded(); }, 60'000)) throw std::runtime_error("no first load");
  // The display's ticket goes between its first two steps; the raw side moves another one.
  const QString moved = QStringLiteral("k-%1").arg(kDone + 3, 5, 10, QLatin1Char('0'));
  const QByteArray rawMoved = QStringLiteral("k-%1").arg(kDone + 4, 5, 10, QLatin1Char('0')).toUtf8();
  qint64 step = 0;
  auto stepOf = [&] {
    for (const KdsTicket& t : *watch->value())
      if (t.row.id == moved) return t.row.step;
    return qint64(-1);
  };
  timeInTurn(
      state,
      [&] {
        step = step == 0 ? 1 : 0;
        const auto start = std::chrono::steady_clock::now();
        awaitTask(d.kds.moveTo(moved, step, QStringLiteral("Chef"), 3));
        if (!processEventsUntil([&] { return stepOf() == step; }, 60'000)) throw std::runtime_error("not moved");
        board(*watch->value());
        return secondsSince(start);
      },
      [&] { return secondsOnTheWorker(*d.db, [&] { raw.move(rawMoved.constData(), step); }); });
}
BENCHMARK(BM_KdsMoveOneInTurnWithRawMove)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
