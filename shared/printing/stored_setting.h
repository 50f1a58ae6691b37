#pragma once

// The holder of one value kept as JSON under a settings key (a printer, the receipt layout,
// the shop's document details). It answers the default until the stored value is read, so
// it tells when its first read is over: printing right after start awaits firstLoad()
// before reading the value.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

#include "core/json/json.h"

class AppDatabase;

// A stored text that does not read: not JSON, not an object, or a key of the wrong type.
class StoredSettingError : public std::runtime_error {
 public:
  StoredSettingError(const QString& key, const QString& why);
};

// Reading one key of a decoded object, strictly: a missing key or null gives nothing; a
// value of another JSON type throws StoredSettingError (an integer must be a JSON integer,
// 80.0 is not one).
QString storedText(const Json& object, const char* key, const QString& fallback, const QString& setting);
qint64 storedInt(const Json& object, const char* key, qint64 fallback, const QString& setting);
bool storedBool(const Json& object, const char* key, bool fallback, const QString& setting);
// The object of a stored text; StoredSettingError when it is not JSON or not an object.
Json storedObject(const QString& text, const QString& setting);

class StoredSettingController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

 public:
  StoredSettingController(std::shared_ptr<AppDatabase> db, QString key, QObject* parent = nullptr);

  const QString& key() const { return key_; }
  // True once the first read has ended, whether it found a value, none, or a damaged one.
  bool loaded() const { return loaded_; }
  // Completes when the first read has ended (at once when it already has).
  QCoro::Task<void> firstLoad();

  // Starts the first read; the provider runs it detached, so a damaged stored value reaches
  // the crash log and the default stays.
  virtual QCoro::Task<void> load() = 0;

 signals:
  void changed();
  void loadedChanged();

 protected:
  std::shared_ptr<AppDatabase> db_;
  // Bumped by every save: a read that was under way when a save came is older than it.
  quint64 saves_ = 0;

  void finishFirstLoad();
  // Writes the text under the key (the caller has already published the value).
  QCoro::Task<void> writeStored(QString text);

 private:
  QString key_;
  bool loaded_ = false;
};
