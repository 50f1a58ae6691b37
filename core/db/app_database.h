#pragma once

// AppDatabase: the one local SQLite database of the application and the only way any part
// reads or writes stored data.
//
// One connection lives on a worker thread of its own. The interface thread hands it work
// as synchronous functions and awaits the answer:
//
//   auto name = co_await db->run<QString>([=](Db& d) { return d.selectOne(…)->textOr("name"); });
//   co_await db->transaction<void>([=](Tx& tx) { tx.insert<StoresTable>(…); });
//
// Work runs one piece at a time in the order it was handed over. The file is opened (and
// created or upgraded) by the first piece of work; anything handed over before that waits
// for it. When opening fails, that piece and every later one fail with the same error.
// Reactive reads are live queries: watch() runs a read now and again after every commit
// that touched one of the tables it names (never after a rollback).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <atomic>
#include <concepts>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "core/container/service_container.h"
#include "core/db/db.h"

// The file was written by a newer TALVORIN: it is neither opened nor changed.
class DatabaseTooNewError : public TracedError {
 public:
  DatabaseTooNewError(int fileVersion, int ourVersion);
  int fileVersion() const { return fileVersion_; }

 private:
  int fileVersion_;
};

// What opening does to a new file, to an older one and at every opening. All three run in
// one transaction with the new user_version, so a failure leaves the file as it was.
struct MigrationStrategy {
  std::function<void(Tx&)> onCreate;
  std::function<void(Tx&, int from, int to)> onUpgrade;
  std::function<void(Tx&)> beforeOpen;
};

namespace db_detail {

// Resumes a coroutine on the thread that awaited, through that thread's event loop.
QObject* threadPoster();
// On the awaiting thread: an answer of the worker is awaited, and an awaited answer has
// arrived. Meanwhile that thread's event loop keeps looking for events a short while instead
// of sleeping: most answers come back sooner than a sleeping thread wakes.
void answerAwaited();
void answerArrived();

template <class T>
struct CallState {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  std::mutex mutex;
  bool done = false;
  std::optional<Stored> value;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
  QPointer<QObject> poster;

  void finish() {
    std::coroutine_handle<> h;
    QPointer<QObject> target;
    {
      std::lock_guard lock(mutex);
      done = true;
      h = waiter;
      target = poster;
    }
    if (h && target)
      QMetaObject::invokeMethod(
          target.data(),
          [h] {
            answerArrived();
            h.resume();
          },
          Qt::QueuedConnection);
  }
};

template <class T>
struct CallAwaiter {
  std::shared_ptr<CallState<T>> state;

  bool await_ready() {
    std::lock_guard lock(state->mutex);
    return state->done;
  }
  bool await_suspend(std::coroutine_handle<> h) {
    std::lock_guard lock(state->mutex);
    if (state->done) return false;
    state->waiter = h;
    state->poster = threadPoster();
    answerAwaited();
    return true;
  }
  T await_resume() {
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state->value);
  }
};

struct WatchEntry;

// Where the large values of the live queries are destroyed: on the worker, rather than on
// the thread that lets go of them last (the UI thread, between two frames, where freeing a
// list of 20,000 products took 6 to 12 ms). `take` is set while the worker runs; it takes a
// value handed over from another thread and says so.
struct Burial {
  std::mutex mutex;
  std::function<bool(const void*, void (*)(const void*))> take;
};
void bury(const std::shared_ptr<Burial>& burial, const void* value, void (*destroy)(const void*));
// A container of at least this many elements is destroyed on the worker.
inline constexpr std::size_t kBuriedFrom = 256;

}  // namespace db_detail

// A read that is kept current. value() is empty until the first result arrives.
class LiveQueryBase : public QObject {
  Q_OBJECT
 public:
  ~LiveQueryBase() override;
  bool loaded() const { return loaded_; }
  // The last read's failure, empty when it succeeded.
  const QString& error() const { return error_; }

 signals:
  void updated();

 protected:
  LiveQueryBase() = default;
  friend class AppDatabase;
  std::shared_ptr<db_detail::WatchEntry> entry_;
  bool loaded_ = false;
  QString error_;
};

template <class T>
class LiveQuery : public LiveQueryBase {
 public:
  const std::optional<T>& value() const {
    static const std::optional<T> none;
    return value_ ? *value_ : none;
  }
  // The same value shared, for a holder that keeps it past the next read; null until the first.
  const std::shared_ptr<const std::optional<T>>& shared() const { return value_; }

 private:
  friend class AppDatabase;
  // Published by the worker and never changed after: a distinct watch keeps the same value
  // to compare the next read with, instead of a copy of its own.
  void publish(std::shared_ptr<const std::optional<T>> value) { value_ = std::move(value); }
  std::shared_ptr<const std::optional<T>> value_;
};

class AppDatabase : public std::enable_shared_from_this<AppDatabase> {
 public:
  static constexpr int schemaVersion = 31;

  struct Options {
    // The database file; empty means "talvorin.sqlite" in the documents folder.
    QString path;
    // Empty members mean the application's own schema steps.
    MigrationStrategy migration;
  };

  // Returns at once; the file is opened by the first piece of work.
  static std::shared_ptr<AppDatabase> open();
  static std::shared_ptr<AppDatabase> open(Options options);
  // Finishes the work already handed over, then closes the connection.
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // "talvorin.sqlite" in the documents folder.
  static QString defaultPath();

  // A body that runs outside any transaction (reads, single statements).
  template <class T>
  QCoro::Task<T> run(std::function<T(Db&)> body) {
    auto state = std::make_shared<db_detail::CallState<T>>();
    post(
        false, [state, body = std::move(body)](Tx& tx) { store<T>(*state, [&] { return body(tx); }); },
        [state](std::exception_ptr error) {
          state->error = error;
          state->finish();
        });
    // A named awaiter: g++ 12 destroys a braced temporary in a co_await twice.
    db_detail::CallAwaiter<T> awaiter{state};
    co_return co_await awaiter;
  }

  // A body that runs in one write transaction (BEGIN IMMEDIATE): committed when it
  // returns, rolled back when it throws, and the error reaches the awaiting caller.
  template <class T>
  QCoro::Task<T> transaction(std::function<T(Tx&)> body) {
    auto state = std::make_shared<db_detail::CallState<T>>();
    post(
        true, [state, body = std::move(body)](Tx& tx) { store<T>(*state, [&] { return body(tx); }); },
        [state](std::exception_ptr error) {
          state->error = error;
          state->finish();
        });
    // A named awaiter: g++ 12 destroys a braced temporary in a co_await twice.
    db_detail::CallAwaiter<T> awaiter{state};
    co_return co_await awaiter;
  }

  // The settings store: nothing when the key is not set.
  QCoro::Task<std::optional<QString>> readSetting(QString key);
  // A text stores the value (the empty text included), nullopt deletes the row.
  QCoro::Task<void> writeSetting(QString key, std::optional<QString> value);

  // Deletes every row of every table, in the schema's order, in one transaction with
  // foreign keys off; foreign keys are switched on again whatever happens.
  QCoro::Task<void> eraseAll();

  // Runs read now and after every commit that changed one of the tables.
  template <class T>
  std::unique_ptr<LiveQuery<T>> watch(const QStringList& tables, std::function<T(Db&)> read) {
    auto query = std::unique_ptr<LiveQuery<T>>(new LiveQuery<T>());
    attachWatch(*query, tables,
                [read = std::move(read), burial = burial_](Db& db) -> std::function<void(LiveQueryBase&)> {
                  try {
                    auto value = valueOf<T>(burial, read(db));
                    return published<T>(std::move(value));
                  } catch (const std::exception& e) {
                    return failed(e);
                  }
                });
    return query;
  }

  // The same, for reads whose results compare with ==: a re-read that gives what was last
  // published tells nobody, so updated() fires for the first result and for real changes
  // only. The worker compares with the very value it last published (shared, never copied:
  // neither side changes it).
  template <class T>
  std::unique_ptr<LiveQuery<T>> watchDistinct(const QStringList& tables, std::function<T(Db&)> read) {
    return watchKeepingLast<T, true>(tables, [read = std::move(read)](Db& db, const T*) { return read(db); });
  }

  // The same, for a read that can reuse what it made last time (items already decoded, say):
  // it is given the value it last published, or null before the first and after an error.
  // Shared, never copied: the worker alone holds it between two reads.
  template <class T>
  std::unique_ptr<LiveQuery<T>> watchReusing(const QStringList& tables, std::function<T(Db&, const T* last)> read) {
    return watchKeepingLast<T, false>(tables, std::move(read));
  }

 private:
  class Worker;
  explicit AppDatabase(Options options);

  // A live query whose worker keeps the value it last published: the read is given it, and a
  // distinct one tells nobody of a value equal to it.
  template <class T, bool Distinct>
  std::unique_ptr<LiveQuery<T>> watchKeepingLast(const QStringList& tables, std::function<T(Db&, const T*)> read) {
    auto query = std::unique_ptr<LiveQuery<T>>(new LiveQuery<T>());
    // Worker thread only: every read of one live query runs there, one after the other.
    auto last = std::make_shared<std::shared_ptr<const std::optional<T>>>();
    attachWatch(*query, tables,
                [read = std::move(read), last, burial = burial_](Db& db) -> std::function<void(LiveQueryBase&)> {
                  try {
                    const T* previous = *last && **last ? &***last : nullptr;
                    auto value = valueOf<T>(burial, read(db, previous));
                    if constexpr (Distinct) {
                      if (previous && *previous == **value) return {};
                    }
                    *last = value;
                    return published<T>(std::move(value));
                  } catch (const std::exception& e) {
                    // The next good result is published whatever it holds: the error replaced the last one.
                    last->reset();
                    return failed(e);
                  }
                });
    return query;
  }

  // What a failed read tells its live query.
  static std::function<void(LiveQueryBase&)> failed(const std::exception& e) {
    const QString message = QString::fromUtf8(e.what());
    return [message](LiveQueryBase& q) { q.error_ = message; };
  }

  template <class T, class F>
  static void store(db_detail::CallState<T>& state, F&& f) {
    if constexpr (std::is_void_v<T>) {
      f();
      state.value.emplace();
    } else {
      state.value.emplace(f());
    }
  }

  void post(bool transactional, std::function<void(Tx&)> body, std::function<void(std::exception_ptr)> done);

  // A read's value, shared from here on; a large container is destroyed on the worker
  // whichever thread lets go of it last.
  template <class T>
  static std::shared_ptr<const std::optional<T>> valueOf(const std::shared_ptr<db_detail::Burial>& burial, T read) {
    if constexpr (requires(const T& t) {
                    { t.size() } -> std::convertible_to<std::size_t>;
                  }) {
      if (std::size_t(read.size()) >= db_detail::kBuriedFrom) {
        const auto* value = new std::optional<T>(std::in_place, std::move(read));
        return std::shared_ptr<const std::optional<T>>(value, [burial](const std::optional<T>* v) {
          db_detail::bury(burial, v, [](const void* p) { delete static_cast<const std::optional<T>*>(p); });
        });
      }
    }
    return std::make_shared<const std::optional<T>>(std::in_place, std::move(read));
  }

  // What the live query's own thread does with a read's value.
  template <class T>
  static std::function<void(LiveQueryBase&)> published(std::shared_ptr<const std::optional<T>> value) {
    return [value = std::move(value)](LiveQueryBase& q) mutable {
      static_cast<LiveQuery<T>&>(q).publish(std::move(value));
      q.error_.clear();
    };
  }

  // Runs on the worker; what it returns is applied to the live query on its own thread.
  // An empty function: nothing to tell the live query.
  using WatchRead = std::function<std::function<void(LiveQueryBase&)>(Db&)>;
  void attachWatch(LiveQueryBase& query, const QStringList& tables, WatchRead read);

  std::unique_ptr<Worker> worker_;
  std::shared_ptr<db_detail::Burial> burial_ = std::make_shared<db_detail::Burial>();
};

// The opened database, injected by start-up (and by tests).
extern const Provider<AppDatabase> appDatabaseProvider;
