/*
 * Keeps the kitchen's settings in memory over their stored texts, and builds the providers for
 * them and for the open tickets. A change takes effect in memory and is signalled first, then
 * written, so readers never wait for the database. Each controller counts its changes, and a load
 * that finds the count moved while it was reading drops what it read. The providers start the
 * first load without waiting for it, so early readers see the defaults until `changed` comes.
 */
#include "features/kds/application/kds_settings.h"

#include <QtCore/QPointer>

#include <algorithm>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "features/kds/data/kds_repository.h"

namespace {

const QString kSettingsKey = QStringLiteral("kds.settings");
const QString kSoundKey = QStringLiteral("kds.sound");
const QString kCategoriesKey = QStringLiteral("kds.categories");

}  // namespace

KdsSettingsController::KdsSettingsController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

QCoro::Task<void> KdsSettingsController::load() {
  // The controller may be destroyed while the read is pending, so this is checked before any
  // member is touched again.
  QPointer<KdsSettingsController> self(this);
  // If a save comes in during the read, saves_ goes from 0 to 1, say, and the older text is
  // dropped below.
  const quint64 before = saves_;
  // A copy of its own keeps the database alive during the read, even if the controller goes.
  const std::shared_ptr<AppDatabase> db = db_;
  auto read = db->readSetting(kSettingsKey);
  const std::optional<QString> stored = co_await read;
  if (!self || saves_ != before) co_return;
  KdsSettings decoded = KdsSettings::decode(stored);
  // A reload that brings nothing new stays silent, so the pages are not rebuilt for it.
  if (decoded == value_) co_return;
  value_ = std::move(decoded);
  emit changed();
}

QCoro::Task<void> KdsSettingsController::save(KdsSettings settings) {
  // Counted before the first wait, so a load already under way sees it.
  ++saves_;
  // Encoded first, because `settings` may be moved from just below.
  const QString text = settings.encode();
  if (!(settings == value_)) {
    value_ = std::move(settings);
    emit changed();
  }
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->writeSetting(kSettingsKey, text);
  // No member is used after this wait, so no check that the controller still exists is needed
  // here.
  co_await write;
}

KdsSoundOn::KdsSoundOn(std::shared_ptr<AppDatabase> db, QObject* parent) : QObject(parent), db_(std::move(db)) {}

QCoro::Task<void> KdsSoundOn::load() {
  QPointer<KdsSoundOn> self(this);
  const quint64 before = toggles_;
  const std::shared_ptr<AppDatabase> db = db_;
  auto read = db->readSetting(kSoundKey);
  const std::optional<QString> stored = co_await read;
  // With nothing stored the present value stays, which is on at the start.
  if (!self || !stored || toggles_ != before) co_return;
  // Only "0" means off; any other text, such as "no", leaves the bell on.
  const bool on = *stored != QStringLiteral("0");
  if (on == value_) co_return;
  value_ = on;
  emit changed();
}

QCoro::Task<void> KdsSoundOn::toggle() {
  ++toggles_;
  value_ = !value_;
  emit changed();
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->writeSetting(kSoundKey, value_ ? QStringLiteral("1") : QStringLiteral("0"));
  co_await write;
}

KdsCategoryFilter::KdsCategoryFilter(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

QCoro::Task<void> KdsCategoryFilter::load() {
  QPointer<KdsCategoryFilter> self(this);
  const quint64 before = sets_;
  const std::shared_ptr<AppDatabase> db = db_;
  auto read = db->readSetting(kCategoriesKey);
  const std::optional<QString> stored = co_await read;
  // Splitting an empty text would give one empty id, and the set would then no longer mean all
  // categories.
  if (!self || !stored || stored->isEmpty() || sets_ != before) co_return;
  const QStringList parts = stored->split(QLatin1Char(','));
  value_ = QSet<QString>(parts.begin(), parts.end());
  emit changed();
}

QCoro::Task<void> KdsCategoryFilter::set(QSet<QString> ids) {
  ++sets_;
  value_ = ids;
  emit changed();
  // Stays null for an empty set, which removes the stored row instead of writing an empty text.
  std::optional<QString> text;
  if (!ids.isEmpty()) {
    // Sorted, so the same set is always stored the same way.
    QStringList list(ids.begin(), ids.end());
    list.sort();
    text = list.join(QLatin1Char(','));
  }
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->writeSetting(kCategoriesKey, text);
  co_await write;
}

const Provider<KdsSettingsController> kdsSettingsProvider{
    "kdsSettingsProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<KdsSettingsController>(c.read(appDatabaseProvider));
      runDetached(controller->load());
      return controller;
    }};

const Provider<KdsSoundOn> kdsSoundProvider{"kdsSoundProvider", [](ServiceContainer& c) {
                                              auto sound = std::make_shared<KdsSoundOn>(c.read(appDatabaseProvider));
                                              runDetached(sound->load());
                                              return sound;
                                            }};

const Provider<KdsCategoryFilter> kdsCategoryFilterProvider{
    "kdsCategoryFilterProvider", [](ServiceContainer& c) {
      auto filter = std::make_shared<KdsCategoryFilter>(c.read(appDatabaseProvider));
      runDetached(filter->load());
      return filter;
    }};

const Provider<SignedInList<KdsTicket>> kitchenTicketsProvider{
    "kitchenTicketsProvider", [](ServiceContainer& c) {
      const std::shared_ptr<KdsRepository> repository = c.read(kdsRepositoryProvider);
      // The lambda holds the repository, so it lives as long as the list does. The watch is opened
      // for the store of the user it is given.
      return std::make_shared<SignedInList<KdsTicket>>(
          c.read(authControllerProvider),
          [repository](const AuthUser& user) { return repository->watchOpen(user.storeId); });
    }};
