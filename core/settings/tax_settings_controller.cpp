/*
 * Publishes the tax settings held in memory and keeps them in step with the database row. reload
 * fetches the row and save replaces the value before writing it; both emit changed. The saves_
 * counter links them, letting a slow read notice that a save overtook it.
 */
#include "core/settings/tax_settings_controller.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"

TaxSettingsController::TaxSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

QCoro::Task<void> TaxSettingsController::reload() {
  // Started detached: the controller may be dropped (its database replaced) meanwhile.
  QPointer<TaxSettingsController> self(this);
  const quint64 savesBefore = saves_;
  auto read = db_->readSetting(QStringLiteral("settings.tax"));
  const auto stored = co_await read;
  // A save made meanwhile is newer than what was read.
  if (!self || saves_ != savesBefore) co_return;
  value_ = TaxSettings::fromJson(stored);
  loaded_ = true;
  emit changed();
}

QCoro::Task<void> TaxSettingsController::save(TaxSettings settings) {
  value_ = settings;
  loaded_ = true;
  // Counted before the first suspension, so a reload still waiting for its read drops the older
  // text.
  ++saves_;
  emit changed();
  auto write = db_->writeSetting(QStringLiteral("settings.tax"), settings.toJsonText());
  co_await write;
}

const Provider<TaxSettingsController> taxSettingsProvider{
    "taxSettingsProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<TaxSettingsController>(c.read(appDatabaseProvider));
      runDetached(controller->reload());
      return controller;
    }};
