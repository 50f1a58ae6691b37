#include "core/sync/cloud_sync_engine.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <QCoro/QCoroFuture>

#include <algorithm>

#include "core/db/table.h"
#include "core/db/tables/core_tables.h"
#include "core/diagnostics/crash_log.h"
#include "core/ids/uuid.h"
#include "core/sync/sync_schema.h"

namespace {

const QString kToken = QStringLiteral("cloud.token");
const QString kDeviceCode = QStringLiteral("cloud.deviceCode");
const QString kDeviceId = QStringLiteral("cloud.deviceId");
const QString kLastSeq = QStringLiteral("cloud.lastSeq");
const QString kLastSyncAt = QStringLiteral("cloud.lastSyncAt");
const QString kInvite = QStringLiteral("invite.code");

constexpr int kBatch = 200;

QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

// Clears the busy flag however the pass ends.
struct BusyPass {
  bool& busy;
  ~BusyPass() { busy = false; }
};

// The settings of the link state, read in one job.
struct LinkState {
  std::optional<QString> token;
  std::optional<QString> lastSeq;
  std::optional<QString> lastSyncAt;
  bool hasDeviceId = false;
};

// One batch of the outbox: the entries read (their rowids) and the rows to send for them.
struct OutboxBatch {
  std::vector<qint64> rids;
  std::vector<Json> rows;
};

Json jsonOf(const SqlValue& value) {
  if (const auto* n = std::get_if<qint64>(&value)) return *n;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<QString>(&value)) return s->toStdString();
  // No synced column holds bytes; should one ever, it travels as its text.
  if (const auto* b = std::get_if<QByteArray>(&value)) return b->toStdString();
  return nullptr;
}

Json deletion(const QString& table, const QString& id) {
  Json row = Json::object();
  row["t"] = table.toStdString();
  row["id"] = id.toStdString();
  row["del"] = true;
  return row;
}

// A column of a synced table that refers to the key of another synced table.
struct Reference {
  QString column;
  const TableInfo* parent;
};

// The references of a synced table, in its column order ("PRAGMA foreign_key_list"; the
// schema is the build's own, so a batch reads them again rather than keep them).
std::vector<Reference> referencesOf(Db& d, const TableInfo& table) {
  std::vector<Reference> out;
  for (const SqlRow& fk : d.select(QStringLiteral("SELECT \"table\" AS parent, \"from\" AS col, \"to\" AS target FROM "
                                                  "pragma_foreign_key_list(?)"),
                                   {QString::fromUtf8(table.sqlName)})) {
    const TableInfo* parent = SyncSchema::syncedTable(fk.textOr(QStringLiteral("parent")));
    if (!parent) continue;
    const std::optional<QString> target = fk.text(QStringLiteral("target"));
    if (target && *target != QLatin1String(parent->primaryKey.front())) continue;
    out.push_back(Reference{fk.textOr(QStringLiteral("col")), parent});
  }
  const auto position = [&table](const QString& column) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
      if (column == QLatin1String(table.columns[i].sqlName)) return i;
    return table.columns.size();
  };
  std::sort(out.begin(), out.end(),
            [&](const Reference& a, const Reference& b) { return position(a.column) < position(b.column); });
  return out;
}

// Reads the outbox's oldest entries into one batch. A row refers to rows written before it, but
// a later change of the row it refers to (a document validated after its lines were written)
// moves that row's entry behind it: such an entry is taken into the batch as well, just before
// the first row that needs it. Otherwise a batch could reach the service while the next one
// fails, and every other device would pull rows whose parent it cannot have until this one
// pushes again; its whole pull would fail at the commit meanwhile.
class BatchReader {
 public:
  explicit BatchReader(Db& d) : d_(d) {}

  OutboxBatch read() {
    const SqlRows entries =
        d_.select(QStringLiteral("SELECT rowid AS rid, tbl, row_id, deleted FROM sync_outbox ORDER BY rowid LIMIT %1")
                      .arg(kBatch));
    for (const SqlRow& entry : entries)
      settled_.insert({entry.textOr(QStringLiteral("tbl")), entry.textOr(QStringLiteral("row_id"))});
    for (const SqlRow& entry : entries) {
      batch_.rids.push_back(entry.integerOr(QStringLiteral("rid")));
      const QString tbl = entry.textOr(QStringLiteral("tbl"));
      const QString id = entry.textOr(QStringLiteral("row_id"));
      const TableInfo* table = SyncSchema::syncedTable(tbl);
      // Only the triggers write the outbox; an entry of any other table is dropped with its batch
      // and its name never reaches SQL.
      if (!table) continue;
      if (entry.integerOr(QStringLiteral("deleted")) != 0) {
        batch_.rows.push_back(deletion(tbl, id));
        continue;
      }
      add(*table, tbl, id);
    }
    return std::move(batch_);
  }

 private:
  // The row as it stands (a deletion when it is gone), after what it refers to that waits
  // further back in the outbox.
  void add(const TableInfo& table, const QString& tbl, const QString& id) {
    const auto local =
        d_.selectOne(QStringLiteral("SELECT * FROM ") + quoted(table.sqlName) + QStringLiteral(" WHERE ") +
                         quoted(table.primaryKey.front()) + QStringLiteral(" = ?"),
                     {id});
    if (!local) {
      batch_.rows.push_back(deletion(tbl, id));
      return;
    }
    for (const Reference& reference : references(table)) {
      const std::optional<QString> parentId =
          local->has(reference.column) ? local->text(reference.column) : std::nullopt;
      if (!parentId) continue;
      const QString parentTable = QString::fromUtf8(reference.parent->sqlName);
      // Many rows refer to one parent (the tenant, a category): it is looked up once.
      if (settled_.contains({parentTable, *parentId})) continue;
      settled_.insert({parentTable, *parentId});
      const auto waiting = d_.selectOne(
          QStringLiteral("SELECT rowid AS rid FROM sync_outbox WHERE tbl = ? AND row_id = ? AND deleted = 0"),
          {parentTable, *parentId});
      if (!waiting) continue;
      batch_.rids.push_back(waiting->integerOr(QStringLiteral("rid")));
      add(*reference.parent, parentTable, *parentId);
    }
    Json data = Json::object();
    for (int i = 0; i < local->size(); ++i) data[local->names().at(i).toStdString()] = jsonOf(local->at(i));
    Json row = Json::object();
    row["t"] = tbl.toStdString();
    row["id"] = id.toStdString();
    row["d"] = std::move(data);
    if (local->has(QStringLiteral("updated_at")))
      if (const auto* at = std::get_if<qint64>(&local->value(QStringLiteral("updated_at")))) row["u"] = *at;
    batch_.rows.push_back(std::move(row));
  }

  const std::vector<Reference>& references(const TableInfo& table) {
    auto it = references_.find(&table);
    if (it == references_.end()) it = references_.insert(&table, referencesOf(d_, table));
    return *it;
  }

  Db& d_;
  OutboxBatch batch_;
  // The rows of the batch, and the rows referred to that wait for no later entry, by table and
  // key: nothing is written while the batch is read, so neither changes.
  QSet<QPair<QString, QString>> settled_;
  QHash<const TableInfo*, std::vector<Reference>> references_;
};

OutboxBatch readBatch(Db& d) { return BatchReader(d).read(); }

void saveSession(Tx& tx, const CloudLogin& login, bool lastSeqZero) {
  tx.writeSetting(kToken, login.token);
  tx.writeSetting(kDeviceCode, login.deviceCode);
  if (lastSeqZero) tx.writeSetting(kLastSeq, QStringLiteral("0"));
}

// Every synced row queued again, table by table in the synced order, after the deletions that
// wait already.
void requeueAll(Tx& tx) {
  tx.execute(QStringLiteral("DELETE FROM sync_outbox WHERE deleted = 0"));
  for (const TableInfo* table : SyncSchema::syncedTables()) {
    QString sql = QStringLiteral("INSERT OR REPLACE INTO sync_outbox (tbl, row_id, deleted) SELECT ?, ") +
                  quoted(table->primaryKey.front()) + QStringLiteral(", 0 FROM ") + quoted(table->sqlName);
    if (table == &AppSettingsTable::info())
      sql += QStringLiteral(" WHERE ") + quoted(table->primaryKey.front()) + QStringLiteral(" IN (") +
             SyncSchema::sharedList() + QLatin1Char(')');
    tx.execute(sql, {QString::fromUtf8(table->sqlName)});
  }
  tx.markChanged(QStringLiteral("sync_outbox"));
}

// The photo names of a pass: those of the rows, then the ticket logo, each once.
struct PhotoNames {
  QStringList names;
  QSet<QString> exchanged;
};

PhotoNames photoNames(Db& d) {
  PhotoNames out;
  QSet<QString> seen;
  d.each(QStringLiteral("SELECT image_path AS n FROM products WHERE image_path IS NOT NULL UNION SELECT image_path "
                        "FROM sale_lines WHERE image_path IS NOT NULL UNION SELECT image_path FROM categories WHERE "
                        "image_path IS NOT NULL"),
         {}, [&](const SqlRow& row) {
           const QString name = row.textOr(QStringLiteral("n"));
           if (!seen.contains(name)) {
             seen.insert(name);
             out.names << name;
           }
         });
  if (const auto layout = d.readSetting(QStringLiteral("ticket.layout"))) {
    static const QRegularExpression logo(QStringLiteral("\"logo\"\\s*:\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch match = logo.match(*layout);
    const QString name = match.hasMatch() ? match.captured(1) : QString();
    if (!name.isEmpty() && !seen.contains(name)) out.names << name;
  }
  d.each(QStringLiteral("SELECT name FROM sync_files"), {},
         [&](const SqlRow& row) { out.exchanged.insert(row.textOr(QStringLiteral("name"))); });
  return out;
}

// A name from outside as a log may show it: short, without control characters.
QString shown(const QString& name) {
  QString out = name.left(80);
  for (QChar& c : out)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QLatin1Char('?');
  return out;
}

QCoro::Task<QByteArray> readPhoto(QString path) {
  QFuture<std::optional<QByteArray>> read = QtConcurrent::run([path]() -> std::optional<QByteArray> {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  });
  QFuture<void> done(read);
  co_await done;
  if (read.isCanceled() || read.resultCount() < 1 || !read.result())
    throw TracedError(QStringLiteral("cannot read the photo file %1").arg(path));
  co_return *read.result();
}

QCoro::Task<void> writePhoto(QString path, QByteArray bytes) {
  QFuture<QString> written = QtConcurrent::run([path, bytes]() -> QString {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) return file.errorString();
    if (!file.commit()) return file.errorString();
    return {};
  });
  QFuture<void> done(written);
  co_await done;
  if (written.isCanceled() || written.resultCount() < 1)
    throw TracedError(QStringLiteral("cannot write the photo file %1").arg(path));
  if (const QString error = written.result(); !error.isEmpty())
    throw TracedError(QStringLiteral("cannot write the photo file %1: %2").arg(path, error));
}

constexpr Qt::CaseSensitivity kPathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

}  // namespace

CloudSyncEngine::CloudSyncEngine(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncApi> api, QString photoFolder,
                                 std::shared_ptr<Clock> clock)
    : db_(std::move(db)), api_(std::move(api)), photoFolder_(std::move(photoFolder)), clock_(std::move(clock)) {}

QString CloudSyncEngine::photoPath(const QString& folder, const QString& name) {
  if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String(".."))) return {};
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      return {};
  if (QDir::isAbsolutePath(name)) return {};
  const QString root = QDir::cleanPath(QDir(folder).absolutePath());
  const QString path = QDir::cleanPath(root + QLatin1Char('/') + name);
  if (!path.startsWith(root + QLatin1Char('/'), kPathCase) || path.mid(root.size() + 1).contains(QLatin1Char('/')))
    return {};
  // A link (or anything else) that leads out of the folder is not one of its photos.
  const QFileInfo info(path);
  if (info.exists() || info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (resolved.isEmpty() || canonicalRoot.isEmpty() ||
        !resolved.startsWith(canonicalRoot + QLatin1Char('/'), kPathCase))
      return {};
  }
  return path;
}

QCoro::Task<std::optional<CloudSession>> CloudSyncEngine::session() {
  auto read = db_->run<LinkState>([](Db& d) {
    LinkState s;
    s.token = d.readSetting(kToken);
    s.lastSeq = d.readSetting(kLastSeq);
    s.lastSyncAt = d.readSetting(kLastSyncAt);
    s.hasDeviceId = d.readSetting(kDeviceId).has_value();
    return s;
  });
  const LinkState state = co_await read;
  if (!state.token) co_return std::nullopt;
  // The token was given to this device id: without it the link state is broken.
  if (!state.hasDeviceId) throw TracedError("the cloud link is stored without the device id");
  CloudSession s;
  s.token = *state.token;
  bool ok = false;
  const qint64 seq = state.lastSeq ? state.lastSeq->toLongLong(&ok) : 0;
  s.lastSeq = ok ? seq : 0;
  if (state.lastSyncAt) {
    const qint64 ms = state.lastSyncAt->toLongLong(&ok);
    if (ok) s.lastSyncAt = QDateTime::fromMSecsSinceEpoch(ms);
  }
  co_return s;
}

QCoro::Task<SyncCounts> CloudSyncEngine::sync() {
  if (busy_) co_return SyncCounts{};
  busy_ = true;
  BusyPass pass{busy_};
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return SyncCounts{};

  SyncCounts counts;
  std::exception_ptr failure;
  bool unlinkFirst = false;
  try {
    auto pushed = push(s->token, s->lastSeq);
    counts.pushed = co_await pushed;
    auto pulled = pull(s->token, s->lastSeq);
    counts.pulled = co_await pulled;
    auto files = syncFiles(s->token);
    co_await files;
    auto done = db_->writeSetting(kLastSyncAt, QString::number(clock_->nowMs()));
    co_await done;
  } catch (const CloudException& e) {
    failure = std::current_exception();
    unlinkFirst = e.code() == QLatin1String("device_revoked") || e.code() == QLatin1String("bad_token");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The service no longer takes this token: the device is unlinked before the failure goes on.
    if (unlinkFirst) {
      auto forget = unlink();
      co_await forget;
    }
    std::rethrow_exception(failure);
  }
  co_return counts;
}

QCoro::Task<qint64> CloudSyncEngine::push(QString token, qint64 since) {
  qint64 total = 0;
  for (;;) {
    auto read = db_->run<OutboxBatch>([](Db& d) { return readBatch(d); });
    OutboxBatch batch = co_await read;
    if (batch.rids.empty()) co_return total;
    const qint64 sent = qint64(batch.rows.size());
    if (sent > 0) {
      auto request = api_->push(token, std::move(batch.rows), since);
      co_await request;
    }
    // Exactly the entries read: a row changed again meanwhile has a newer entry, which stays.
    auto remove = db_->run<void>([rids = std::move(batch.rids)](Db& d) {
      QString marks;
      SqlParams params;
      params.reserve(rids.size());
      for (const qint64 rid : rids) {
        marks += params.empty() ? QStringLiteral("?") : QStringLiteral(", ?");
        params.emplace_back(rid);
      }
      d.execute(QStringLiteral("DELETE FROM sync_outbox WHERE rowid IN (") + marks + QLatin1Char(')'), params);
    });
    co_await remove;
    total += sent;
  }
}

QCoro::Task<qint64> CloudSyncEngine::pull(QString token, qint64 since) {
  auto rows = std::make_shared<std::vector<Json>>();
  qint64 next = since;
  for (;;) {
    auto request = api_->pull(token, next);
    PullPage page = co_await request;
    for (Json& row : page.rows) rows->push_back(std::move(row));
    const qint64 from = next;
    next = page.next;
    if (!page.more) break;
    // A page that says "more" and does not move on would be asked for forever.
    if (next <= from) throw TracedError(QStringLiteral("the pull did not move past sequence %1").arg(from));
  }
  const qint64 collected = qint64(rows->size());
  if (collected > 0) {
    const qint64 now = clock_->nowSeconds();
    auto columns = columns_;
    auto apply = db_->transaction<void>([rows, now, columns](Tx& tx) {
      const QString deviceId = tx.readSetting(kDeviceId).value_or(QString());
      SyncApply::apply(tx, std::move(*rows), deviceId, now, *columns);
    });
    co_await apply;
  }
  // Only once the rows are committed: a pass that fails before pulls them again.
  auto seen = db_->writeSetting(kLastSeq, QString::number(next));
  co_await seen;
  co_return collected;
}

QCoro::Task<void> CloudSyncEngine::syncFiles(QString token) {
  if (photoFolder_.isEmpty()) co_return;
  auto read = db_->run<PhotoNames>([](Db& d) { return photoNames(d); });
  const PhotoNames names = co_await read;
  for (const QString& name : names.names) {
    const QString path = photoPath(photoFolder_, name);
    if (path.isEmpty()) {
      if (!refusedNames_.contains(name)) {
        refusedNames_.insert(name);
        logNote(
            QStringLiteral("sync: the photo name \"%1\" is not a file of the photo folder; skipped").arg(shown(name)));
      }
      continue;
    }
    try {
      if (QFileInfo(path).isFile()) {
        if (names.exchanged.contains(name)) continue;
        auto bytes = readPhoto(path);
        QByteArray content = co_await bytes;
        auto upload = api_->putFile(token, name, std::move(content));
        co_await upload;
      } else {
        auto download = api_->getFile(token, name);
        std::optional<QByteArray> content = co_await download;
        // Not there yet (another device has not sent it): asked for again next pass.
        if (!content) continue;
        auto write = writePhoto(path, std::move(*content));
        co_await write;
      }
    } catch (const CloudException& e) {
      if (e.code() == QLatin1String("network")) throw;
      // Another refusal skips this file only; it is tried again next pass.
      continue;
    }
    auto record = db_->run<void>(
        [name](Db& d) { d.execute(QStringLiteral("INSERT OR IGNORE INTO sync_files (name) VALUES (?)"), {name}); });
    co_await record;
  }
}

QCoro::Task<qint64> CloudSyncEngine::pending() {
  auto count = db_->run<qint64>([](Db& d) {
    return d.selectOne(QStringLiteral("SELECT COUNT(*) AS n FROM sync_outbox"))->integerOr(QStringLiteral("n"));
  });
  co_return co_await count;
}

QCoro::Task<void> CloudSyncEngine::unlink() {
  auto forget = db_->transaction<void>([](Tx& tx) {
    for (const QString& key : {kToken, kDeviceCode, kLastSeq, kLastSyncAt}) tx.writeSetting(key, std::nullopt);
  });
  co_await forget;
}

QCoro::Task<CloudDevice> CloudSyncEngine::device() {
  // Read and made in one transaction: two first calls make one id.
  auto read = db_->transaction<QString>([](Tx& tx) {
    if (auto id = tx.readSetting(kDeviceId)) return *id;
    const QString id = newUuidV4();
    tx.writeSetting(kDeviceId, id);
    return id;
  });
  const QString id = co_await read;
  co_return CloudDevice{id, QStringLiteral("windows ") + id.left(4), QStringLiteral("windows")};
}

QCoro::Task<void> CloudSyncEngine::save(CloudLogin login, bool lastSeqZero) {
  auto write = db_->transaction<void>([login, lastSeqZero](Tx& tx) { saveSession(tx, login, lastSeqZero); });
  co_await write;
}

QCoro::Task<std::vector<Json>> CloudSyncEngine::devices() {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return std::vector<Json>{};
  auto request = api_->devices(s->token);
  co_return co_await request;
}

QCoro::Task<void> CloudSyncEngine::revoke(QString id) {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return;
  auto request = api_->revoke(s->token, id);
  co_await request;
}

QCoro::Task<std::vector<Json>> CloudSyncEngine::notices(QString lang) {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  auto request = api_->notices(s ? std::optional<QString>(s->token) : std::nullopt, lang);
  co_return co_await request;
}

QCoro::Task<void> CloudSyncEngine::noticeEvent(qint64 id, QString event) {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return;
  auto request = api_->noticeEvent(s->token, id, event);
  co_await request;
}

QCoro::Task<CloudLogin> CloudSyncEngine::login(QString identifier, QString password) {
  auto me = device();
  const CloudDevice device = co_await me;
  auto request = api_->login(identifier, password, device);
  const CloudLogin record = co_await request;
  // The whole account is pulled by the first pass; local rows are not queued again.
  auto saved = save(record, true);
  co_await saved;
  auto pass = sync();
  co_await pass;
  co_return CloudLogin(record);
}

QCoro::Task<bool> CloudSyncEngine::requestCode(QString channel, QString target, QString lang) {
  auto request = api_->requestCode(channel, target, lang);
  co_return co_await request;
}

QCoro::Task<CodeVerification> CloudSyncEngine::verifyCode(QString channel, QString target, QString code,
                                                          std::optional<QString> newPassword) {
  auto me = device();
  const CloudDevice device = co_await me;
  auto request = api_->verifyCode(channel, target, code, device, newPassword);
  const CodeVerification result = co_await request;
  if (result.login) {
    auto saved = save(*result.login, true);
    co_await saved;
    auto pass = sync();
    co_await pass;
  }
  co_return CodeVerification(result);
}

QCoro::Task<std::optional<CloudAccount>> CloudSyncEngine::me() {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return std::nullopt;
  auto request = api_->me(s->token);
  co_return co_await request;
}

QCoro::Task<bool> CloudSyncEngine::changePassword(QString current, QString next) {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return false;
  auto request = api_->changePassword(s->token, current, next);
  co_await request;
  co_return true;
}

QCoro::Task<bool> CloudSyncEngine::deleteAccount(QString password, std::optional<QString> code) {
  auto read = session();
  const std::optional<CloudSession> s = co_await read;
  if (!s) co_return false;
  // The code when one is given, else the password: never both.
  auto request = api_->deleteAccount(s->token, code ? std::nullopt : std::optional<QString>(password), code);
  co_await request;
  auto forget = unlink();
  co_await forget;
  co_return true;
}

QCoro::Task<std::optional<qint64>> CloudSyncEngine::checkInvite(QString code) {
  auto request = api_->checkInvite(code);
  co_return co_await request;
}

QCoro::Task<void> CloudSyncEngine::link(QString password, QString tenantId, QString userId,
                                        std::optional<QString> proof) {
  struct LinkRows {
    Json tenant;
    Json user;
    std::optional<QString> passwordHash;
    std::optional<QString> invite;
  };
  auto read = db_->run<LinkRows>([tenantId, userId](Db& d) {
    const auto tenant = d.selectOne(QStringLiteral("SELECT * FROM tenants WHERE id = ?"), {tenantId});
    if (!tenant) throw TracedError(QStringLiteral("no tenant %1 to link").arg(tenantId));
    const auto user = d.selectOne(QStringLiteral("SELECT * FROM users WHERE id = ?"), {userId});
    if (!user) throw TracedError(QStringLiteral("no user %1 to link").arg(userId));
    const auto optional = [](const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); };
    LinkRows rows;
    rows.tenant = Json::object();
    rows.tenant["id"] = tenantId.toStdString();
    rows.tenant["name"] = tenant->textOr(QStringLiteral("name")).toStdString();
    rows.tenant["city"] = tenant->textOr(QStringLiteral("city")).toStdString();
    rows.tenant["businessType"] = tenant->textOr(QStringLiteral("business_type")).toStdString();
    rows.user = Json::object();
    rows.user["id"] = userId.toStdString();
    rows.user["fullName"] = user->textOr(QStringLiteral("full_name")).toStdString();
    rows.user["phone"] = optional(user->text(QStringLiteral("phone")));
    rows.user["email"] = optional(user->text(QStringLiteral("email")));
    rows.user["role"] = user->textOr(QStringLiteral("role")).toStdString();
    rows.passwordHash = user->text(QStringLiteral("password_hash"));
    rows.invite = d.readSetting(kInvite);
    return rows;
  });
  const LinkRows rows = co_await read;
  auto me = device();
  const CloudDevice device = co_await me;
  // Nothing typed and no proof: the stored credential speaks for the user.
  const std::optional<QString> hash = password.isEmpty() && !proof ? rows.passwordHash : std::nullopt;
  auto request = api_->link(rows.tenant, rows.user, password, proof, hash, rows.invite, device);
  const CloudLogin record = co_await request;
  // The session and the whole database queued again, together.
  auto saved = db_->transaction<void>([record](Tx& tx) {
    saveSession(tx, record, false);
    requeueAll(tx);
  });
  co_await saved;
  auto pass = sync();
  co_await pass;
}
