#pragma once

// The shop's current tax settings for the screens, kept by TaxSettingsController: read from
// "settings.tax" when first needed, replaced at once by save() and then stored.

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/container/service_container.h"
#include "core/settings/tax_settings.h"

class AppDatabase;

class TaxSettingsController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)

 public:
  explicit TaxSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  bool loaded() const { return loaded_; }
  // The defaults until loaded.
  const TaxSettings& value() const { return value_; }

  // Reads "settings.tax" again (at first use, and after the cloud sync applied shared settings).
  QCoro::Task<void> reload();
  // Publishes the settings first, then stores them; a failed write fails the task after the new
  // value is already shown.
  QCoro::Task<void> save(TaxSettings settings);

 signals:
  void changed();

 private:
  std::shared_ptr<AppDatabase> db_;
  TaxSettings value_;
  bool loaded_ = false;
  quint64 saves_ = 0;
};

// Built on first use (it starts reading at once); rebuilt when the database provider changes.
extern const Provider<TaxSettingsController> taxSettingsProvider;
