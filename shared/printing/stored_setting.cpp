/*
 * Reads typed fields out of a setting's JSON text and tracks whether its first read has ended.
 * Callers parse with storedObject, then take fields one by one; a damaged text or field throws,
 * while an absent field yields the fallback. Waiters in firstLoad are released by finishFirstLoad,
 * which has to be called however the read ends.
 */
#include "shared/printing/stored_setting.h"

#include <QCoro/QCoroSignal>

#include "core/db/app_database.h"

StoredSettingError::StoredSettingError(const QString& key, const QString& why)
    : std::runtime_error(QStringLiteral("The setting \"%1\" does not read: %2").arg(key, why).toStdString()) {}

namespace {

QString wrongType(const char* key, const char* expected) {
  return QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected));
}

}  // namespace

QString storedText(const Json& object, const char* key, const QString& fallback, const QString& setting) {
  const auto field = jsonString(object, key);
  if (field.wrongType()) throw StoredSettingError(setting, wrongType(key, "a text"));
  return field.valueOr(fallback);
}

qint64 storedInt(const Json& object, const char* key, qint64 fallback, const QString& setting) {
  const auto field = jsonInt(object, key);
  if (field.wrongType()) throw StoredSettingError(setting, wrongType(key, "a whole number"));
  return field.valueOr(fallback);
}

bool storedBool(const Json& object, const char* key, bool fallback, const QString& setting) {
  const auto field = jsonBool(object, key);
  if (field.wrongType()) throw StoredSettingError(setting, wrongType(key, "true or false"));
  return field.valueOr(fallback);
}

Json storedObject(const QString& text, const QString& setting) {
  auto parsed = parseJson(text);
  if (!parsed) throw StoredSettingError(setting, QStringLiteral("not JSON"));
  if (!parsed->is_object()) throw StoredSettingError(setting, QStringLiteral("not a JSON object"));
  // The explicit move is needed: *parsed is not a plain local variable, so returning it would copy
  // the whole tree.
  return std::move(*parsed);
}

StoredSettingController::StoredSettingController(std::shared_ptr<AppDatabase> db, QString key, QObject* parent)
    : QObject(parent), db_(std::move(db)), key_(std::move(key)) {}

QCoro::Task<void> StoredSettingController::firstLoad() {
  // The signal is emitted only once, so a caller arriving later would wait forever without this
  // check.
  if (loaded_) co_return;
  auto done = qCoro(this, &StoredSettingController::loadedChanged);
  co_await done;
}

void StoredSettingController::finishFirstLoad() {
  if (loaded_) return;
  // Set before the signal, so slots and resumed waiters already see loaded() as true; repeated
  // calls emit nothing.
  loaded_ = true;
  emit loadedChanged();
}

QCoro::Task<void> StoredSettingController::writeStored(QString text) {
  auto write = db_->writeSetting(key_, std::move(text));
  co_await write;
}
