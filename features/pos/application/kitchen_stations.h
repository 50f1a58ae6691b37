#pragma once

// The kitchen's preparation stations of this device (a bar, a grill, …): each a name and the
// product categories whose lines it prepares, with a ticket printer of its own (the setting
// "kitchen.printer." followed by its id). The list is kept whole as JSON under the setting
// "kitchen.stations", rewritten after every change; it is not shared with other devices.
//
// stationFor routes a line by its product's category; a station without categories takes
// whatever no other station claims.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/diagnostics/stack_trace.h"
#include "core/json/json.h"

class AppDatabase;
class Clock;

struct KitchenStation {
  QString id{};  // microseconds since the Unix epoch when it was added, in decimal digits
  QString name{};
  QStringList categoryIds{};  // a set, in the order the categories were added

  // The id never changes.
  KitchenStation copyWith(std::optional<QString> name, std::optional<QStringList> categoryIds = std::nullopt) const;

  // {"id", "name", "cats"}.
  Json toJson() const;
  // Nothing when "id" is not a string, "name" is present but not a string, or "cats" is present
  // but not an array of strings. A missing name is empty, missing categories are none;
  // categories met twice are kept once.
  static std::optional<KitchenStation> fromJson(const Json& map);

  bool operator==(const KitchenStation&) const = default;
};

// No station has that id.
class KitchenStationNotFoundError : public TracedError {
 public:
  explicit KitchenStationNotFoundError(const QString& id);
};

// The stations in the order they were added. Every change shows at once, then the whole list
// is written; a failed write fails the change's task and the change stays on screen.
class KitchenStationsController : public QObject {
  Q_OBJECT
 public:
  KitchenStationsController(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock, QObject* parent = nullptr);

  const std::vector<KitchenStation>& value() const { return stations_; }

  // Reads the stored list, run by the provider; until it is back every change waits for it, so
  // that writing cannot lose what was stored. A text that is not an array of readable stations
  // shows as none and stays stored until the next change overwrites it.
  QCoro::Task<void> load();
  // A new station of the trimmed name and no category, at the end; answers it once written.
  QCoro::Task<KitchenStation> add(QString name);
  // Replaces every station of the same id, in its place; writes the list even when none matched.
  QCoro::Task<void> update(KitchenStation station);
  // Drops the station, writes the list, then clears the station's printer setting.
  QCoro::Task<void> remove(QString id);
  // Gives the category to the station, taking it from any other; on the station that holds it,
  // takes it away. KitchenStationNotFoundError for an unknown station, nothing changed.
  QCoro::Task<void> toggleCategory(QString stationId, QString categoryId);

 signals:
  void changed();

 private:
  void apply(std::vector<KitchenStation> stations);
  QCoro::Task<void> ensureLoaded();
  QCoro::Task<void> save();

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
  bool loaded_ = false;
  std::vector<KitchenStation> stations_;
};

extern const Provider<KitchenStationsController> kitchenStationsProvider;

// The first station that holds the category; else (or without a category) the first station
// without categories; else none, and the line goes to the main printer.
std::optional<KitchenStation> stationFor(const std::vector<KitchenStation>& stations,
                                         const std::optional<QString>& categoryId);
