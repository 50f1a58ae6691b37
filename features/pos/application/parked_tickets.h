#pragma once

// Tickets on hold: carts put aside under a label, to be taken up again later. They belong to
// the device and are kept as one JSON array under the setting "pos.parked", rewritten whole
// after every change, so they survive a restart.
//
// A stored ticket that cannot be read (written by another version, damaged) is left out of the
// list alone and written back as it was with every change: no parked ticket is ever lost
// because another one failed to read.

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/pos/domain/pos_models.h"

class AppDatabase;
class CartController;
class CartExtrasController;
class Clock;

struct ParkedTicket {
  QString id{};     // a version 7 UUID
  QString label{};  // as typed, trimmed; may be empty
  QDateTime at{};   // local time of parking
  std::vector<CartLine> lines{};
  CartExtras extras{};

  // The lines' totals, before the ticket discount held in the extras.
  qint64 subtotal() const;

  // {"id", "label", "at", "lines", "extras"}; "at" in local time without a zone, with
  // milliseconds.
  Json toJson() const;
  // Nothing when the value is not an object, "id" is not a string, a line or the extras cannot
  // be read, or a key holds another JSON type than its own. A missing label is empty, missing
  // lines are none, missing or null extras are the default extras, and an "at" that is missing
  // or not ISO-8601 is `loadedAt`.
  static std::optional<ParkedTicket> fromJson(const Json& map, const QDateTime& loadedAt);

  bool operator==(const ParkedTicket&) const = default;
};

// The parked tickets, oldest first.
class ParkedTicketsController : public QObject {
  Q_OBJECT
 public:
  struct Services {
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<CartController> cart;
    std::shared_ptr<CartExtrasController> extras;
  };

  explicit ParkedTicketsController(Services services, QObject* parent = nullptr);

  const std::vector<ParkedTicket>& value() const { return tickets_; }

  // Reads the stored list; run by the provider, and by every change until a read has come
  // back (writing before the list was read would lose it). A stored text that is not a JSON
  // array shows as no ticket and is left in the store until the next change overwrites it.
  QCoro::Task<void> load();
  // Parks the cart under the trimmed label, then empties it and resets the extras (the seller
  // stays); an empty cart changes nothing. Completes when the list is written.
  QCoro::Task<void> park(QString label);
  // Puts the ticket's lines and extras in place of the cart's, then drops the ticket.
  QCoro::Task<void> resume(ParkedTicket ticket);
  // Drops every ticket of that id and writes the list, even when none matched.
  QCoro::Task<void> remove(QString id);

 signals:
  void changed();

 private:
  // One element of the stored list: a ticket, or the JSON of one that could not be read.
  struct Stored {
    std::optional<ParkedTicket> ticket;
    Json unreadable;

    bool operator==(const Stored&) const = default;
  };

  void applyStored(const std::optional<QString>& stored);
  void setStored(std::vector<Stored> stored);
  QCoro::Task<void> save();

  Services services_;
  bool loaded_ = false;
  std::vector<Stored> stored_;
  std::vector<ParkedTicket> tickets_;  // the readable ones, in order
};

extern const Provider<ParkedTicketsController> parkedTicketsProvider;
