/*
 * Keeps the list of kitchen stations in memory and in one setting, and picks the station for a
 * product category. Each change follows the same path: wait until the stored list has been read,
 * alter a copy of it, let apply() swap it in and signal, then save() the whole list. The wait must
 * come first, since saving before the read would overwrite the stored stations. The controller may
 * vanish during that wait, so each change checks its QPointer before touching the list.
 */
#include "features/pos/application/kitchen_stations.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/text/text.h"
#include "core/time/clock.h"

namespace {

// Both keys name data already stored on devices; under another key the old values would no longer
// be found.
const QString kStationsKey = QStringLiteral("kitchen.stations");
const QString kPrinterKeyPrefix = QStringLiteral("kitchen.printer.");

// All or nothing: one unreadable element gives an empty list, even if readable stations came
// before it.
std::vector<KitchenStation> decode(const std::optional<QString>& stored) {
  if (!stored) return {};
  const std::optional<Json> json = parseJson(*stored);
  if (!json || !json->is_array()) return {};
  std::vector<KitchenStation> stations;
  for (const Json& element : *json) {
    std::optional<KitchenStation> station = KitchenStation::fromJson(element);
    if (!station) return {};
    stations.push_back(std::move(*station));
  }
  return stations;
}

}  // namespace

// An absent argument keeps the old value, whereas a present but empty one replaces it, so an empty
// list clears the categories.
KitchenStation KitchenStation::copyWith(std::optional<QString> newName,
                                        std::optional<QStringList> newCategories) const {
  KitchenStation copy = *this;
  if (newName) copy.name = std::move(*newName);
  if (newCategories) copy.categoryIds = std::move(*newCategories);
  return copy;
}

// The keys are set in the order in which the stored text shows them; the tests compare that text
// letter by letter.
Json KitchenStation::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["name"] = name;
  Json cats = Json::array();
  for (const QString& category : categoryIds) cats.push_back(category);
  json["cats"] = std::move(cats);
  return json;
}

std::optional<KitchenStation> KitchenStation::fromJson(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  const JsonField<QString> id = jsonString(map, "id");
  const JsonField<QString> name = jsonString(map, "name");
  const JsonField<Json> cats = jsonArray(map, "cats");
  if (!id.present() || name.wrongType() || cats.wrongType()) return std::nullopt;
  KitchenStation station;
  station.id = id.value;
  station.name = name.valueOr(QString());
  if (cats.present()) {
    for (const Json& category : cats.value) {
      if (!category.is_string()) return std::nullopt;
      const QString text = QString::fromStdString(category.get<std::string>());
      // Keeps the first place of a repeated category: ["a","a","b"] becomes a, b.
      if (!station.categoryIds.contains(text)) station.categoryIds << text;
    }
  }
  return station;
}

KitchenStationNotFoundError::KitchenStationNotFoundError(const QString& id)
    : TracedError(QStringLiteral("no kitchen station ") + id) {}

KitchenStationsController::KitchenStationsController(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                                                     QObject* parent)
    : QObject(parent), db_(std::move(db)), clock_(std::move(clock)) {}

void KitchenStationsController::apply(std::vector<KitchenStation> stations) {
  // An equal list sends no signal, but the callers still save afterwards.
  if (stations == stations_) return;
  stations_ = std::move(stations);
  emit changed();
}

QCoro::Task<void> KitchenStationsController::load() {
  QPointer<KitchenStationsController> self(this);
  const std::shared_ptr<AppDatabase> db = db_;
  auto read = db->readSetting(kStationsKey);
  const std::optional<QString> stored = co_await read;
  // The first read back wins; a later one brings nothing this run has not written since.
  if (!self || loaded_) co_return;
  loaded_ = true;
  apply(decode(stored));
}

// Starts a read of its own even if the provider's is still out; whichever returns first fills the
// list and the other stops at loaded_. A read that fails leaves loaded_ false and fails the change
// before anything is written, so the next change reads again.
QCoro::Task<void> KitchenStationsController::ensureLoaded() {
  if (loaded_) co_return;
  auto reading = load();
  co_await reading;
}

QCoro::Task<void> KitchenStationsController::save() {
  Json array = Json::array();
  for (const KitchenStation& station : stations_) array.push_back(station.toJson());
  // A local hold on the database, so that it outlives the wait even if the controller does not.
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->writeSetting(kStationsKey, writeJson(array));
  co_await write;
}

QCoro::Task<KitchenStation> KitchenStationsController::add(QString name) {
  QPointer<KitchenStationsController> self(this);
  auto loading = ensureLoaded();
  co_await loading;
  // The caller is owed a station and there is none to give, hence an exception where the changes
  // without a result simply return.
  if (!self) throw std::runtime_error("the kitchen stations are gone");
  KitchenStation station;
  // Two stations added within one clock tick still get ids of their own.
  qint64 micros = clock_->nowMs() * 1000;
  // Clock milliseconds times 1000 leave room to count up: at 1750000000123 ms the first id is
  // 1750000000123000 and a second one in the same millisecond ends in 001. Only the ids now in the
  // list are compared.
  const auto taken = [this](qint64 candidate) {
    for (const KitchenStation& s : stations_)
      if (s.id == QString::number(candidate)) return true;
    return false;
  };
  while (taken(micros)) ++micros;
  station.id = QString::number(micros);
  station.name = trimWhiteSpace(name);
  std::vector<KitchenStation> stations = stations_;
  stations.push_back(station);
  apply(std::move(stations));
  auto saving = save();
  co_await saving;
  co_return station;
}

QCoro::Task<void> KitchenStationsController::update(KitchenStation station) {
  QPointer<KitchenStationsController> self(this);
  auto loading = ensureLoaded();
  co_await loading;
  if (!self) co_return;
  std::vector<KitchenStation> stations = stations_;
  // Categories are taken as given: unlike in toggleCategory, no other station loses them, and if
  // two then hold the same one, stationFor picks the earlier.
  for (KitchenStation& s : stations)
    if (s.id == station.id) s = station;
  apply(std::move(stations));
  auto saving = save();
  co_await saving;
}

// The list is written before the printer setting is cleared, so a failed list write leaves that
// setting alone. An unknown id still goes through both writes.
QCoro::Task<void> KitchenStationsController::remove(QString id) {
  QPointer<KitchenStationsController> self(this);
  auto loading = ensureLoaded();
  co_await loading;
  if (!self) co_return;
  std::vector<KitchenStation> kept;
  for (const KitchenStation& s : stations_)
    if (s.id != id) kept.push_back(s);
  apply(std::move(kept));
  auto saving = save();
  co_await saving;
  const std::shared_ptr<AppDatabase> db = db_;
  auto clearing = db->writeSetting(kPrinterKeyPrefix + id, QString());
  co_await clearing;
}

QCoro::Task<void> KitchenStationsController::toggleCategory(QString stationId, QString categoryId) {
  QPointer<KitchenStationsController> self(this);
  auto loading = ensureLoaded();
  co_await loading;
  if (!self) co_return;
  const KitchenStation* target = nullptr;
  for (const KitchenStation& s : stations_)
    if (s.id == stationId) {
      target = &s;
      break;
    }
  // Thrown before anything is copied or applied, so neither the list nor the setting changes.
  if (!target) throw KitchenStationNotFoundError(stationId);
  // Must be read before apply() replaces stations_, into which target points.
  const bool held = target->categoryIds.contains(categoryId);
  std::vector<KitchenStation> stations;
  for (const KitchenStation& s : stations_) {
    KitchenStation copy = s;
    // Taken from every station, the target included, and then given back to the target only if it
    // did not hold it. With drinks on Bar, toggling it on Grill moves it there; toggling it on
    // Grill again leaves it with nobody.
    copy.categoryIds.removeAll(categoryId);
    if (copy.id == stationId && !held) copy.categoryIds << categoryId;
    stations.push_back(std::move(copy));
  }
  apply(std::move(stations));
  auto saving = save();
  co_await saving;
}

const Provider<KitchenStationsController> kitchenStationsProvider{
    "kitchenStationsProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<KitchenStationsController>(c.read(appDatabaseProvider), c.read(clockProvider));
      // Not awaited: the provider hands out the controller at once with an empty list, and changed
      // announces the stations if any were stored.
      runDetached(controller->load());
      return controller;
    }};

std::optional<KitchenStation> stationFor(const std::vector<KitchenStation>& stations,
                                         const std::optional<QString>& categoryId) {
  // A full pass of its own before the stations without categories are considered, so that order
  // does not matter between the two kinds: with Cuisine (none) ahead of Bar (drinks), drinks still
  // goes to Bar.
  if (categoryId)
    for (const KitchenStation& s : stations)
      if (s.categoryIds.contains(*categoryId)) return s;
  for (const KitchenStation& s : stations)
    if (s.categoryIds.isEmpty()) return s;
  return std::nullopt;
}
