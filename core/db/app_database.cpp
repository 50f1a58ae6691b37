#include "core/db/app_database.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/db/schema.h"
#include "core/diagnostics/crash_log.h"

DatabaseTooNewError::DatabaseTooNewError(int fileVersion, int ourVersion)
    : TracedError(QStringLiteral("the database was written by a newer version of TALVORIN (schema version %1); this "
                                 "version reads schema version %2 and older, so the file was left untouched")
                      .arg(fileVersion)
                      .arg(ourVersion)),
      fileVersion_(fileVersion) {}

const Provider<AppDatabase> appDatabaseProvider{"appDatabaseProvider",
                                                Provider<AppDatabase>::mustBeOverridden("appDatabaseProvider")};

namespace db_detail {

namespace {

// How long a thread that awaits an answer keeps its event loop from sleeping.
constexpr std::chrono::microseconds kAwakeWindow{500};

// One per thread that awaits the database, living as long as that thread. While answers are
// awaited, a zero timer keeps the thread's event loop polling for at most kAwakeWindow after
// the last piece of work was handed over, so that an answer that comes back soon is taken at
// once rather than after the thread has been put to sleep and woken again. Events of every
// kind are handled as usual meanwhile.
class Poster : public QObject {
 public:
  void awaited() {
    ++pending_;
    until_ = std::chrono::steady_clock::now() + kAwakeWindow;
    // Only a thread with an event loop can have timers (and resume coroutines).
    if (!timer_ && QThread::currentThread()->eventDispatcher()) timer_ = startTimer(0);
  }
  void arrived() {
    if (pending_ > 0) --pending_;
    if (pending_ == 0) stop();
  }

 protected:
  void timerEvent(QTimerEvent*) override {
    if (pending_ == 0 || std::chrono::steady_clock::now() >= until_) stop();
  }

 private:
  void stop() {
    if (timer_) killTimer(timer_);
    timer_ = 0;
  }

  int pending_ = 0;
  int timer_ = 0;
  std::chrono::steady_clock::time_point until_{};
};

Poster* poster() {
  thread_local std::unique_ptr<Poster> instance;
  if (!instance) instance = std::make_unique<Poster>();
  return instance.get();
}

}  // namespace

QObject* threadPoster() { return poster(); }

void bury(const std::shared_ptr<Burial>& burial, const void* value, void (*destroy)(const void*)) {
  {
    std::lock_guard lock(burial->mutex);
    if (burial->take && burial->take(value, destroy)) return;
  }
  destroy(value);
}

void answerAwaited() { poster()->awaited(); }

void answerArrived() { poster()->arrived(); }

struct WatchEntry {
  QSet<QString> tables;
  std::function<std::function<void(LiveQueryBase&)>(Db&)> read;
  std::atomic<bool> pending{false};
  // The first read is awaited by the thread that made the live query (answerAwaited).
  std::atomic<bool> firstRead{true};
  QPointer<QObject> poster;
  // Set and cleared on the live query's own thread only.
  LiveQueryBase* receiver = nullptr;
};

}  // namespace db_detail

LiveQueryBase::~LiveQueryBase() {
  if (!entry_) return;
  entry_->receiver = nullptr;
  // A query gone before its first read arrived awaits it no longer: its thread stops looking
  // for that answer now rather than at the end of every later wait.
  if (entry_->firstRead.exchange(false)) db_detail::answerArrived();
}

namespace {

// Keeps every statement of a transaction's work inside that transaction (Connection::requireTransaction).
class TransactionRequired {
 public:
  explicit TransactionRequired(Connection& connection) : connection_(connection) {
    connection_.requireTransaction(true);
  }
  ~TransactionRequired() { connection_.requireTransaction(false); }
  TransactionRequired(const TransactionRequired&) = delete;
  TransactionRequired& operator=(const TransactionRequired&) = delete;

 private:
  Connection& connection_;
};

// The end of an erasure, however it ends: what is left of its transaction is rolled back
// and the pragmas are switched back. finish() does it on success, where a failure goes to
// the caller; after a failure the destructor does it quietly, so that the failure that
// stopped the erasure is the one the caller hears of.
class ErasureEnd {
 public:
  explicit ErasureEnd(Db& db) : db_(db) {}
  ~ErasureEnd() {
    if (finished_) return;
    // A failed ROLLBACK can leave the transaction open, and inside one the pragmas take no
    // effect: it is tried once more.
    for (int attempt = 0; attempt < 2 && db_.connection().inTransaction(); ++attempt) tryTo(QStringLiteral("ROLLBACK"));
    tryTo(QStringLiteral("PRAGMA secure_delete = OFF"));
    tryTo(QStringLiteral("PRAGMA foreign_keys = ON"));
  }
  ErasureEnd(const ErasureEnd&) = delete;
  ErasureEnd& operator=(const ErasureEnd&) = delete;

  void finish() {
    db_.execute(QStringLiteral("PRAGMA secure_delete = OFF"));
    db_.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    finished_ = true;
  }

 private:
  void tryTo(const QString& sql) {
    try {
      db_.execute(sql);
    } catch (...) {
    }
  }

  Db& db_;
  bool finished_ = false;
};

}  // namespace

// How long the worker looks for more work before it sleeps, and after how many looks in a
// row that found nothing it stops looking until work follows work closely again.
constexpr std::chrono::microseconds kSpinWindow{200};
constexpr int kFruitlessSpins = 2;

class AppDatabase::Worker {
 public:
  explicit Worker(Options options) : options_(std::move(options)) {
    const MigrationStrategy app = applicationMigration();
    if (!options_.migration.onCreate) options_.migration.onCreate = app.onCreate;
    if (!options_.migration.onUpgrade) options_.migration.onUpgrade = app.onUpgrade;
    if (!options_.migration.beforeOpen) options_.migration.beforeOpen = app.beforeOpen;
    thread_ = std::thread([this] { loop(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  // For a database let go on the worker itself, which cannot wait for its own end: the
  // work already handed over still runs, then the worker deletes itself.
  void finishAndDeleteItself() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    deleteItself_ = true;
    thread_.detach();
  }

  struct Job {
    bool transactional = false;
    std::function<void(Tx&)> body;
    std::function<void(std::exception_ptr)> done;
    std::chrono::steady_clock::time_point posted{};
  };

  void post(Job job) {
    job.posted = std::chrono::steady_clock::now();
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
      queued_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_one();
  }

  // From any thread but the worker's: the value is destroyed on the worker, after the job
  // it is running (whose answer goes first).
  void bury(const void* value, void (*destroy)(const void*)) {
    {
      std::lock_guard lock(mutex_);
      graves_.push_back({value, destroy});
      queued_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_one();
  }

  void addWatch(const std::shared_ptr<db_detail::WatchEntry>& entry) {
    {
      std::lock_guard lock(watchMutex_);
      watches_.push_back(entry);
    }
    schedule(entry);
  }

 private:
  void loop() {
    for (;;) {
      const bool found = awaitWork();
      Job job;
      bool hasJob = false;
      {
        std::unique_lock lock(mutex_);
        if (!found) wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !graves_.empty(); });
        if (queue_.empty() && graves_.empty()) break;  // stopping, and nothing is left to do
        if (!queue_.empty()) {
          job = std::move(queue_.front());
          queue_.pop_front();
          queued_.fetch_sub(1, std::memory_order_relaxed);
          hasJob = true;
        }
      }
      if (hasJob) {
        // Work handed over within the window after the last job: looking for it would have paid.
        if (!spinning_ && job.posted - idleSince_ < kSpinWindow) {
          spinning_ = true;
          fruitless_ = 0;
        }
        runJob(job);
        idleSince_ = std::chrono::steady_clock::now();
      }
      destroyBuried();
    }
    connection_.reset();
    if (deleteItself_) delete this;
  }

  // Work often follows work: the next await of the same coroutine, the other queries of a
  // screen. Waking a sleeping thread costs more than a short wait, and the thread comes back
  // on a processor whose caches hold nothing of the database, so the worker looks for more
  // work a little while before it sleeps; but only while work follows work: after
  // kFruitlessSpins looks in a row that found nothing (a lone read, an idle till) it sleeps
  // at once, until work is handed over again within the window after the last job. True when
  // work is there.
  bool awaitWork() {
    if (queued_.load(std::memory_order_acquire) != 0) return true;
    if (!spinning_) return false;
    const auto until = idleSince_ + kSpinWindow;
    while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
      for (int i = 0; i < 32 && queued_.load(std::memory_order_relaxed) == 0; ++i) pause();
    }
    if (queued_.load(std::memory_order_acquire) != 0) {
      fruitless_ = 0;
      return true;
    }
    if (++fruitless_ >= kFruitlessSpins) spinning_ = false;
    return false;
  }

  void destroyBuried() {
    std::vector<Grave> graves;
    {
      std::lock_guard lock(mutex_);
      if (graves_.empty()) return;
      graves.swap(graves_);
      queued_.fetch_sub(int(graves.size()), std::memory_order_relaxed);
    }
    for (const Grave& grave : graves) grave.destroy(grave.value);
  }

  static void pause() {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#elif (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  void ensureOpen() {
    if (openError_) std::rethrow_exception(openError_);
    if (connection_) return;
    try {
      openConnection();
    } catch (...) {
      connection_.reset();
      openError_ = std::current_exception();
      throw;
    }
  }

  int userVersion() {
    const auto rows = connection_->select(QStringLiteral("PRAGMA user_version"));
    return rows.empty() ? 0 : int(rows.front().integerOr(QStringLiteral("user_version")));
  }

  void openConnection() {
    QString path = options_.path;
    if (path.isEmpty()) path = AppDatabase::defaultPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    connection_ = std::make_unique<Connection>(path);
    // A write counts for the live queries once it is committed; a rollback forgets it.
    connection_->setChangeListener([this](const char* table) { written_.insert(QString::fromUtf8(table)); });
    connection_->setTransactionListener([this](bool committed) {
      if (committed) changed_.unite(written_);
      written_.clear();
    });

    int version = userVersion();
    if (version > AppDatabase::schemaVersion) throw DatabaseTooNewError(version, AppDatabase::schemaVersion);
    // Only a file of a version this one reads is made private (a negative version is refused
    // by the upgrade); before the first write, so that its journal is private too.
    if (version >= 0) connection_->makePrivate();

    // Creation or upgrade, the before-open step and the new version are one transaction: a
    // failure leaves the file exactly as it was, at its old version.
    connection_->execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
      // Looked at again under the write lock: another TALVORIN opening the same file may have
      // created or upgraded it since the first look, and its steps must not run twice.
      const int locked = userVersion();
      if (locked > AppDatabase::schemaVersion) throw DatabaseTooNewError(locked, AppDatabase::schemaVersion);
      version = locked;
      TransactionRequired required(*connection_);
      Tx tx(*connection_, changed_);
      if (version == 0)
        options_.migration.onCreate(tx);
      else if (version != AppDatabase::schemaVersion)
        options_.migration.onUpgrade(tx, version, AppDatabase::schemaVersion);
      options_.migration.beforeOpen(tx);
      if (version != AppDatabase::schemaVersion)
        tx.execute(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion));
      connection_->execute(QStringLiteral("COMMIT"));
    } catch (...) {
      if (connection_->inTransaction()) connection_->execute(QStringLiteral("ROLLBACK"));
      throw;
    }
    // Foreign keys can only be switched outside a transaction.
    connection_->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    written_.clear();
    changed_.clear();
  }

  void runJob(Job& job) {
    std::exception_ptr error;
    try {
      ensureOpen();
      Tx tx(*connection_, changed_);
      if (job.transactional) {
        connection_->execute(QStringLiteral("BEGIN IMMEDIATE"));
        TransactionRequired required(*connection_);
        job.body(tx);
        // Refused when SQLite has rolled back already and the body carried on.
        connection_->execute(QStringLiteral("COMMIT"));
      } else {
        job.body(tx);
      }
    } catch (...) {
      error = std::current_exception();
      if (connection_ && connection_->inTransaction()) {
        try {
          connection_->execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
          // The original error is the one that matters to the caller.
        }
      }
    }
    // A failed transaction wrote nothing (a COMMIT that failed may have counted its tables);
    // work outside one may have committed statements before it failed.
    if (error && job.transactional) changed_.clear();
    if (!changed_.isEmpty()) {
      QSet<QString> changed;
      changed.swap(changed_);
      notify(changed);
    }
    job.done(error);
  }

  void notify(const QSet<QString>& changed) {
    std::vector<std::shared_ptr<db_detail::WatchEntry>> due;
    {
      std::lock_guard lock(watchMutex_);
      for (auto it = watches_.begin(); it != watches_.end();) {
        auto entry = it->lock();
        if (!entry) {
          it = watches_.erase(it);
          continue;
        }
        if (entry->tables.intersects(changed)) due.push_back(entry);
        ++it;
      }
    }
    for (const auto& entry : due) schedule(entry);
  }

  void schedule(const std::shared_ptr<db_detail::WatchEntry>& entry) {
    if (entry->pending.exchange(true)) return;  // a re-read is already queued
    std::weak_ptr<db_detail::WatchEntry> weak = entry;
    Job job;
    job.body = [weak](Tx& tx) {
      auto entry = weak.lock();
      if (!entry) return;
      entry->pending = false;
      const bool awaited = entry->firstRead.exchange(false);
      auto apply = entry->read(tx);
      if (!apply || !entry->poster) return;
      QMetaObject::invokeMethod(
          entry->poster.data(),
          [weak, apply = std::move(apply), awaited] {
            if (awaited) db_detail::answerArrived();
            auto e = weak.lock();
            if (!e || !e->receiver) return;
            LiveQueryBase& query = *e->receiver;
            apply(query);
            query.loaded_ = true;
            emit query.updated();
          },
          Qt::QueuedConnection);
    };
    job.done = [weak](std::exception_ptr error) {
      // A failure to open reaches every live query too.
      if (!error) return;
      auto entry = weak.lock();
      if (!entry || !entry->poster) return;
      entry->pending = false;
      const bool awaited = entry->firstRead.exchange(false);
      QString message;
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
      } catch (...) {
        message = QStringLiteral("unknown error");
      }
      QMetaObject::invokeMethod(
          entry->poster.data(),
          [weak, message, awaited] {
            if (awaited) db_detail::answerArrived();
            auto e = weak.lock();
            if (!e || !e->receiver) return;
            e->receiver->error_ = message;
            emit e->receiver->updated();
          },
          Qt::QueuedConnection);
    };
    post(std::move(job));
  }

  Options options_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  // Values handed over to be destroyed here (db_detail::Burial).
  struct Grave {
    const void* value;
    void (*destroy)(const void*);
  };
  std::vector<Grave> graves_;
  // The lengths of queue_ and graves_ together, for the worker to look at without the lock.
  std::atomic<int> queued_{0};
  // Worker thread only: whether it looks for work before sleeping, how many looks in a row
  // found none, and when the last job ended.
  bool spinning_ = true;
  int fruitless_ = 0;
  std::chrono::steady_clock::time_point idleSince_ = std::chrono::steady_clock::now();
  bool stopping_ = false;

  // Worker thread only.
  std::unique_ptr<Connection> connection_;
  std::exception_ptr openError_;
  // Tables written by the transaction in progress, and the tables whose writes the running
  // job has committed (or named with markChanged): only those wake the live queries.
  QSet<QString> written_;
  QSet<QString> changed_;
  bool deleteItself_ = false;

  std::mutex watchMutex_;
  std::vector<std::weak_ptr<db_detail::WatchEntry>> watches_;
};

std::shared_ptr<AppDatabase> AppDatabase::open() { return open(Options{}); }

namespace {

// The lists read on the worker are made and freed whole, tens of megabytes at a time at
// 20,000 products. Given back to the system after each read (the allocator's default), that
// memory is faulted in again page by page at the next one: some 7,000 page faults a read, half
// the system time of the lists' benchmark. It is kept for reuse instead, up to limits well
// above what the lists take.
void keepFreedMemory() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  });
#endif
}

}  // namespace

std::shared_ptr<AppDatabase> AppDatabase::open(Options options) {
  keepFreedMemory();
  setSqliteTempDirectory(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
  return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(options)));
}

AppDatabase::AppDatabase(Options options) : worker_(std::make_unique<Worker>(std::move(options))) {
  Worker* worker = worker_.get();
  burial_->take = [worker](const void* value, void (*destroy)(const void*)) {
    if (worker->onWorkerThread()) return false;
    worker->bury(value, destroy);
    return true;
  };
}

AppDatabase::~AppDatabase() {
  // Values let go of from here on are destroyed where they are let go of; those handed over
  // already are destroyed by the worker before it ends.
  {
    std::lock_guard lock(burial_->mutex);
    burial_->take = nullptr;
  }
  // Work that held the database can let go of it last, on the worker.
  if (worker_->onWorkerThread()) worker_.release()->finishAndDeleteItself();
}

QString AppDatabase::defaultPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
      .filePath(QStringLiteral("talvorin.sqlite"));
}

void AppDatabase::post(bool transactional, std::function<void(Tx&)> body,
                       std::function<void(std::exception_ptr)> done) {
  Worker::Job job;
  job.transactional = transactional;
  job.body = std::move(body);
  job.done = std::move(done);
  worker_->post(std::move(job));
}

void AppDatabase::attachWatch(LiveQueryBase& query, const QStringList& tables, WatchRead read) {
  auto entry = std::make_shared<db_detail::WatchEntry>();
  for (const QString& t : tables) entry->tables.insert(t);
  entry->read = std::move(read);
  entry->poster = db_detail::threadPoster();
  entry->receiver = &query;
  query.entry_ = entry;
  db_detail::answerAwaited();
  worker_->addWatch(entry);
}

QCoro::Task<std::optional<QString>> AppDatabase::readSetting(QString key) {
  auto task = run<std::optional<QString>>([key](Db& db) { return db.readSetting(key); });
  co_return co_await task;
}

QCoro::Task<void> AppDatabase::writeSetting(QString key, std::optional<QString> value) {
  if (!value) {
    // Deleting is one statement and needs no transaction of its own.
    auto task = run<void>(
        [key](Db& db) { db.execute(QStringLiteral("DELETE FROM \"app_settings\" WHERE \"key\" = ?"), {key}); });
    co_await task;
    co_return;
  }
  auto task = transaction<void>([key, value](Tx& tx) { tx.writeSetting(key, value); });
  co_await task;
}

QCoro::Task<void> AppDatabase::eraseAll() {
  auto task = run<void>([](Db& db) {
    // One job, so nothing else can run while foreign keys are off. The erased rows hold
    // password and PIN hashes and the customers' details: overwrite them in the file rather
    // than leave them in its free pages.
    db.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // From here on, foreign keys come back on however the erasure ends.
    ErasureEnd end(db);
    db.execute(QStringLiteral("PRAGMA secure_delete = ON"));
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    for (const TableInfo* table : allTables()) {
      // The name comes from the fixed declarations, never from outside.
      db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table->sqlName)));
    }
    db.execute(QStringLiteral("COMMIT"));
    end.finish();
    // A DELETE without a condition can bypass the change hook; the notices go out once the
    // deletions are committed.
    for (const TableInfo* table : allTables()) db.markChanged(QLatin1String(table->sqlName));
  });
  co_await task;
}
