#pragma once

// The shop's online orders for the screens, and the watch for new ones.
//
// While the catalogue takes orders (CatalogueState::takesOrders), the open orders are read every
// 30 seconds, at once, and at every return to the foreground; the first waiting order whose
// number is above the last announced one (a marker kept per tenant under "catalogue.last." +
// tenant) becomes `arrived`, once, and arrivedChanged tells the root application to ring and
// show its notice. Older pages, the closed orders and the answers (accept, finish, decline,
// reopen) go through here too. Another tenant or take-orders condition starts it over from
// an empty state; answers to requests made before are dropped. Service failures never leave
// it: they end in `error` (setStatus answers the code). Interface thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/catalogue/domain/catalogue_model.h"
#include "shared/widgets/tv_timer.h"

struct OnlineOrdersState {
  // Fresh and accepted orders, newest first.
  std::vector<OnlineOrder> open;
  // Done and cancelled orders, newest first.
  std::vector<OnlineOrder> closed;
  qint64 newOrders = 0;
  bool loadedOpen = false;
  bool loadedClosed = false;
  bool moreOpen = false;
  bool moreClosed = false;
  // The CloudException code of the last failed request.
  std::optional<QString> error;
  // The order most recently detected as newly arrived.
  std::optional<OnlineOrder> arrived;

  // In open, then in closed.
  const OnlineOrder* byId(const QString& id) const;
  bool operator==(const OnlineOrdersState&) const = default;
};

class OnlineOrdersController : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 newOrders READ newOrders NOTIFY stateChanged)

 public:
  static constexpr int kPollMs = 30'000;

  struct Services {
    std::shared_ptr<CatalogueApi> api;
    std::shared_ptr<SyncEngine> engine;
    std::shared_ptr<AppDatabase> database;
    CatalogueActor actor;
    std::shared_ptr<CatalogueController> catalogue;
    // Null: no return to the foreground is heard.
    std::shared_ptr<AppLifecycle> lifecycle;
    TvTimerFactory timers;
  };

  explicit OnlineOrdersController(Services services, QObject* parent = nullptr);
  ~OnlineOrdersController() override;

  const OnlineOrdersState& state() const { return state_; }
  const std::optional<OnlineOrder>& arrived() const { return state_.arrived; }
  qint64 newOrders() const { return state_.newOrders; }
  // A refresh or an older page is being read.
  bool busy() const { return busy_; }
  // Each start over (another tenant or take-orders condition) counts one more.
  quint64 generation() const { return generation_; }
  void clearBusy() { busy_ = false; }
  // Whether the 30-second watch runs.
  bool watching() const { return timer_ != nullptr; }

  // Reads the open orders and looks for a new arrival; nothing while a page is being read.
  QCoro::Task<void> refresh();
  // The next older page of the open (or closed) orders.
  QCoro::Task<void> more(bool open);
  QCoro::Task<void> loadClosed();
  // Nothing when the service applied it; "not_linked", "changed" (another device answered
  // first: the local copy now shows the service's status) or the service's code.
  QCoro::Task<std::optional<QString>> setStatus(OnlineOrder order, OnlineOrderStatus status);

 signals:
  void stateChanged();
  // A new order came in (arrived() holds it).
  void arrivedChanged();

 private:
  void follow();
  void arm();
  void setState(OnlineOrdersState state);
  QCoro::Task<std::optional<QString>> token();
  QCoro::Task<qint64> marker();
  void put(const OnlineOrder& order, qint64 newOrders);
  // A failed request of that start: its code in the state's error, the lists kept.
  void failed(quint64 generation, const QString& code);

  Services s_;
  OnlineOrdersState state_;
  QString tenant_;
  bool takes_ = false;
  quint64 generation_ = 0;
  bool busy_ = false;
  std::optional<qint64> marker_;
  std::unique_ptr<TvTimer> timer_;
};

// The timers of the 30-second watch (tests give their own).
extern const Provider<TvTimerFactory> onlineOrdersTimersProvider;
extern const Provider<OnlineOrdersController> onlineOrdersProvider;
