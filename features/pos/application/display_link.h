#pragma once

// The link to the customer display: it builds a display state from the open cart and pushes it
// through the cloud service to the screens paired with the account: the cart while the cashier
// scans (after 250 ms of quiet), "paying" while the payment sheet is open, "thanks" for 8 s after
// a sale. It never fails and never holds the till: a state is built in a few microseconds on the
// interface thread, the push runs in the background, and any failure is dropped (the next change
// pushes again). One push is on the wire at a time; a state built meanwhile waits, and a newer
// one replaces it, so the service never receives an older state after a newer one.

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"
#include "features/pos/domain/pos_models.h"
#include "shared/widgets/tv_timer.h"

class AppDatabase;
class DisplayApi;

// The short form of a ticket number: TK-2025-000042 gives "42"; anything else (a number with a
// device-code segment) gives none.
std::optional<QString> shortTicketNumber(const QString& number);

class DisplayLink : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ active NOTIFY changed)
 public:
  struct Services {
    std::function<std::vector<CartLine>()> lines;
    std::function<CartExtras()> extras;
    std::function<QString()> language;  // the interface language, for money texts
    std::shared_ptr<AppDatabase> db;    // "display.active"
    // Asked when a push is made, so that a device that never pushes builds neither: the
    // device's cloud link (none: nothing is pushed) and the client.
    std::function<QCoro::Task<std::optional<CloudSession>>()> session;
    std::function<std::shared_ptr<DisplayApi>()> api;
    TvTimerFactory timers;
    std::shared_ptr<const Clock> clock;
    // The kitchen board to show beside the state; none while the kitchen display is off.
    std::function<std::optional<Json>()> board;
  };

  // Reads "display.active" in the background; inactive until then.
  explicit DisplayLink(Services services, QObject* parent = nullptr);
  ~DisplayLink() override;

  // True when the display link is on for this device ("display.active" = "1").
  bool active() const { return active_; }
  // Stored at once in the background; on pushes the cart state at once.
  void setActive(bool active);

  // The cart or its extras changed.
  void cartChanged() { schedule(false); }
  // The payment sheet opened: the paying state at once, and cart changes wait.
  void paying();
  // A sale was made: the thanks state for 8 s (or until a line is added to the new cart).
  void thanks(QString saleNumber, qint64 paid, qint64 total);
  // The payment sheet closed without a sale: back to the cart at once.
  void cancelPaying();
  // The kitchen board may have changed: re-pushed when it did, unless paying or thanking.
  void boardChanged();

  // The states as they are pushed (before "board" and "at").
  Json cartState() const;
  Json thanksState(const QString& saleNumber, qint64 paid, qint64 total) const;

 signals:
  void changed();

 private:
  void schedule(bool now);
  void send(Json state);
  void pushNext();
  QCoro::Task<void> pushOne(Json state);

  Services services_;
  bool active_ = false;
  bool paying_ = false;
  bool thanking_ = false;
  Json lastState_ = Json{{"mode", "idle"}};
  std::optional<Json> lastBoard_;
  std::unique_ptr<TvTimer> debounce_;
  std::unique_ptr<TvTimer> thanksTimer_;
  bool pushing_ = false;
  std::optional<Json> waiting_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The timers of the display link (Qt timers; tests give FakeTimers).
extern const Provider<TvTimerFactory> displayLinkTimersProvider;
extern const Provider<DisplayLink> displayLinkProvider;
