/*
 * Holds carts put aside as tickets, converts them to and from JSON and keeps them in one setting.
 * The controller has two lists: stored_ mirrors the stored array element by element, unreadable
 * ones included, and tickets_ is the readable part, derived from it in setStored. Park, resume and
 * remove first wait for a load if no read has been applied, then pass a new element list through
 * setStored, which notifies, and finish with save, which rewrites the array. After awaiting a load
 * they check that the controller still exists before touching a member.
 */
#include "features/pos/application/parked_tickets.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/ids/uuid.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/pos/application/pos_providers.h"

namespace {

const QString kParkedKey = QStringLiteral("pos.parked");

// Local time, the date and the time joined by "T", milliseconds always. Microseconds would
// follow when not zero; QDateTime holds none.
QString isoLocal(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")); }

}  // namespace

qint64 ParkedTicket::subtotal() const { return cartSubtotal(lines); }

Json ParkedTicket::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["label"] = label;
  // The text carries no zone, so reading it back takes it as the device's local time. Milliseconds
  // are kept so that a ticket read back equals the one written.
  json["at"] = isoLocal(at);
  Json lineArray = Json::array();
  for (const CartLine& line : lines) lineArray.push_back(line.toJson());
  json["lines"] = std::move(lineArray);
  json["extras"] = extras.toJson();
  return json;
}

std::optional<ParkedTicket> ParkedTicket::fromJson(const Json& map, const QDateTime& loadedAt) {
  if (!map.is_object()) return std::nullopt;
  const auto id = jsonString(map, "id");
  const auto label = jsonString(map, "label");
  const auto at = jsonString(map, "at");
  const auto lines = jsonArray(map, "lines");
  const auto extras = jsonObject(map, "extras");
  // A missing id refuses the ticket, while the other keys may be absent and fall back to defaults
  // below. A value of the wrong type, such as a number under "at", refuses it too.
  if (!id.present() || label.wrongType() || at.wrongType() || lines.wrongType() || extras.wrongType())
    return std::nullopt;

  ParkedTicket ticket;
  ticket.id = id.value;
  ticket.label = label.valueOr(QString());
  ticket.at = loadedAt;
  if (at.present()) {
    // A zone designator is accepted; the time is kept as local time.
    const QDateTime parsed = QDateTime::fromString(at.value, Qt::ISODateWithMs);
    // Text without a designator is parsed as local time already and stays as it is; 08:07:03.040Z
    // becomes 09:07:03.040 in a zone at UTC+1.
    if (parsed.isValid()) ticket.at = parsed.toLocalTime();
  }
  if (lines.present()) {
    for (const Json& element : lines.value) {
      std::optional<CartLine> line = CartLine::fromJson(element);
      // One bad line refuses the whole ticket, so a cart is not resumed with lines missing. The
      // caller then keeps the raw element.
      if (!line) return std::nullopt;
      ticket.lines.push_back(std::move(*line));
    }
  }
  if (extras.present()) {
    std::optional<CartExtras> read = CartExtras::fromJson(extras.value);
    if (!read) return std::nullopt;
    ticket.extras = std::move(*read);
  }
  return ticket;
}

ParkedTicketsController::ParkedTicketsController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// Both lists are replaced before the signal, so a slot that calls value() sees the new tickets. An
// equal list emits nothing.
void ParkedTicketsController::setStored(std::vector<Stored> stored) {
  if (stored == stored_) return;
  stored_ = std::move(stored);
  tickets_.clear();
  for (const Stored& entry : stored_)
    if (entry.ticket) tickets_.push_back(*entry.ticket);
  emit changed();
}

void ParkedTicketsController::applyStored(const std::optional<QString>& stored) {
  // Set even when the setting is absent or is no array: the read has come back, and later changes
  // need not wait for another.
  loaded_ = true;
  if (!stored) return;
  const std::optional<Json> json = parseJson(*stored);
  if (!json || !json->is_array()) return;
  const QDateTime loadedAt = services_.clock->now();
  std::vector<Stored> entries;
  for (const Json& element : *json) {
    std::optional<ParkedTicket> ticket = ParkedTicket::fromJson(element, loadedAt);
    // Exactly one half of the entry is filled: the ticket, or the element's JSON for save to write
    // back in the same place.
    entries.push_back(ticket ? Stored{std::move(ticket), Json()} : Stored{std::nullopt, element});
  }
  setStored(std::move(entries));
}

QCoro::Task<void> ParkedTicketsController::load() {
  QPointer<ParkedTicketsController> self(this);
  const std::shared_ptr<AppDatabase> db = services_.db;
  auto read = db->readSetting(kParkedKey);
  const std::optional<QString> stored = co_await read;
  // The first read back wins; later ones bring nothing new, since this run wrote since.
  if (!self || loaded_) co_return;
  applyStored(stored);
}

// The text is built before the await and no member is used after it, so this needs no check that
// the controller still exists.
QCoro::Task<void> ParkedTicketsController::save() {
  Json array = Json::array();
  for (const Stored& entry : stored_) array.push_back(entry.ticket ? entry.ticket->toJson() : entry.unreadable);
  const std::shared_ptr<AppDatabase> db = services_.db;
  auto write = db->writeSetting(kParkedKey, writeJson(array));
  co_await write;
}

QCoro::Task<void> ParkedTicketsController::park(QString label) {
  QPointer<ParkedTicketsController> self(this);
  if (!loaded_) {
    auto reading = load();
    co_await reading;
    if (!self) co_return;
  }
  const std::vector<CartLine> lines = services_.cart->value();
  if (lines.empty()) co_return;
  ParkedTicket ticket;
  ticket.id = newUuidV7();
  ticket.label = trimWhiteSpace(label);
  ticket.at = services_.clock->now();
  ticket.lines = lines;
  ticket.extras = services_.extras->value();
  // Changes are made on a copy: with stored_ edited in place, setStored would find both lists
  // equal and leave tickets_ stale.
  std::vector<Stored> stored = stored_;
  stored.push_back(Stored{std::move(ticket), Json()});
  setStored(std::move(stored));
  // Nothing is awaited between reading the cart and emptying it, so a line added while the write
  // is pending belongs to the next cart.
  services_.cart->clear();
  services_.extras->resetAfterSale();
  auto saving = save();
  co_await saving;
}

// The ticket is taken by value because remove rebuilds tickets_, which would invalidate a
// reference into value().
QCoro::Task<void> ParkedTicketsController::resume(ParkedTicket ticket) {
  QPointer<ParkedTicketsController> self(this);
  if (!loaded_) {
    auto reading = load();
    co_await reading;
    if (!self) co_return;
  }
  // Lines whose amounts do not fit are refused here, before anything changes.
  services_.cart->load(ticket.lines);
  services_.extras->set(ticket.extras);
  auto removing = remove(ticket.id);
  co_await removing;
}

QCoro::Task<void> ParkedTicketsController::remove(QString id) {
  QPointer<ParkedTicketsController> self(this);
  if (!loaded_) {
    auto reading = load();
    co_await reading;
    if (!self) co_return;
  }
  // Unreadable entries have no ticket to compare and are kept: removing A from [unreadable, A, B]
  // leaves [unreadable, B].
  std::vector<Stored> kept;
  for (const Stored& entry : stored_)
    if (!entry.ticket || entry.ticket->id != id) kept.push_back(entry);
  setStored(std::move(kept));
  auto saving = save();
  co_await saving;
}

const Provider<ParkedTicketsController> parkedTicketsProvider{
    "parkedTicketsProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<ParkedTicketsController>(ParkedTicketsController::Services{
          c.read(appDatabaseProvider), c.read(clockProvider), c.read(cartProvider), c.read(cartExtrasProvider)});
      // The controller is returned without waiting for the read, so its list may be empty at
      // first; changed() tells when tickets arrive.
      runDetached(controller->load());
      return controller;
    }};
