#pragma once

// The kitchen's three settings and the providers through which the rest of the system reaches
// the kitchen tickets:
// - "kds.settings" (shared by sync): whether the kitchen display is in use, whether tickets
//   are printed all the same, and the steps (KdsSettingsController);
// - "kds.sound" (this device): the bell on ("1", or nothing stored) or off ("0");
// - "kds.categories" (this device): the categories this kitchen display shows, ids joined
//   by ","; nothing stored means all.
// Each controller holds its default until the stored text has been read.

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "features/auth/application/signed_in.h"
#include "features/kds/domain/kds_models.h"

class AppDatabase;

class KdsSettingsController : public QObject {
  Q_OBJECT
  // The kitchen display is in use (the settings' `enabled`).
  Q_PROPERTY(bool on READ on NOTIFY changed)
 public:
  explicit KdsSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  const KdsSettings& value() const { return value_; }
  bool on() const { return value_.enabled; }

  // Reads "kds.settings" again (at start, and after a sync pass that pulled rows). A read that
  // comes back after a save is older than it and is dropped.
  QCoro::Task<void> load();
  // The settings are in force at once, then written.
  QCoro::Task<void> save(KdsSettings settings);

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  KdsSettings value_;
  quint64 saves_ = 0;
};

class KdsSoundOn : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool value READ value NOTIFY changed)
 public:
  explicit KdsSoundOn(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  bool value() const { return value_; }
  QCoro::Task<void> load();
  // Flips the switch at once, then writes "1" or "0".
  QCoro::Task<void> toggle();

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  bool value_ = true;
  quint64 toggles_ = 0;
};

class KdsCategoryFilter : public QObject {
  Q_OBJECT
 public:
  explicit KdsCategoryFilter(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  // Empty: every category.
  const QSet<QString>& value() const { return value_; }
  QCoro::Task<void> load();
  // In force at once, then written (joined by ","), or deleted when empty.
  QCoro::Task<void> set(QSet<QString> ids);

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  QSet<QString> value_;
  quint64 sets_ = 0;
};

// Kept for the run. kdsSettingsProvider is read again after a sync pass that pulled rows; its
// `on` is whether the kitchen display is in use.
extern const Provider<KdsSettingsController> kdsSettingsProvider;
extern const Provider<KdsSoundOn> kdsSoundProvider;
extern const Provider<KdsCategoryFilter> kdsCategoryFilterProvider;
// The signed-in store's open tickets, oldest first; empty while nobody is signed in.
extern const Provider<SignedInList<KdsTicket>> kitchenTicketsProvider;
