#include "core/settings/tax_settings_controller.h"

#include "core/async/detached.h"
#include "core/db/app_database.h"

TaxSettingsController::TaxSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

QCoro::Task<void> TaxSettingsController::reload() {
  auto read = db_->readSetting(QStringLiteral("settings.tax"));
  const auto stored = co_await read;
  value_ = TaxSettings::fromJson(stored);
  loaded_ = true;
  emit changed();
}

QCoro::Task<void> TaxSettingsController::save(TaxSettings settings) {
  value_ = settings;
  loaded_ = true;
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
