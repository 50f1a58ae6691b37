#pragma once

// The customer display screen's state and its run loop: the screen says hello to the cloud
// service while it is not paired (again once the last hello is more than 540 s old), shows the
// pairing code, then long-polls the state the till pushes and fetches the display's configuration
// when the state says it changed. One request at a time. A 401 forgets the display token and
// starts again with a hello without one; any other failure of a cycle (a service error, the
// network, a reply of the wrong form, a hello that gives neither a code nor a pairing) shows the
// offline mark, waits 3 s and goes on: the loop neither spins nor stops while the page is open.

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/sync/display_api.h"
#include "core/time/clock.h"
#include "shared/widgets/tv_timer.h"

class AppDatabase;

class CustomerDisplayState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool paired READ paired NOTIFY changed)
  Q_PROPERTY(bool offline READ offline NOTIFY changed)
  Q_PROPERTY(bool board READ board NOTIFY changed)
  Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY changed)
  // "pair", "board", "cart", "thanks" or "idle".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  // Changes when the view is to be replaced (with its transition), not when it is updated.
  Q_PROPERTY(QString viewIdentity READ viewIdentity NOTIFY changed)
  Q_PROPERTY(QVariantMap state READ stateMap NOTIFY changed)
  Q_PROPERTY(QString shopName READ shopName NOTIFY changed)
  Q_PROPERTY(QString table READ table NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<AppDatabase> db;  // "display.on", "display.token", "display.board"
    std::shared_ptr<DisplayApi> api;
    std::shared_ptr<const Clock> clock;
    TvTimerFactory timers;  // the 3 s pause after a failed cycle
  };

  explicit CustomerDisplayState(Services services, QObject* parent = nullptr);
  ~CustomerDisplayState() override;

  // The page opened: "display.on" = "1", the board choice read, the loop started.
  Q_INVOKABLE void open();
  // The page closes: the loop ends when its call in flight returns, touching nothing.
  Q_INVOKABLE void close();
  Q_INVOKABLE void setBoard(bool on);
  // The exit dialog said yes: "display.on" deleted; the token and the board choice stay.
  QCoro::Task<void> leave();
  Q_INVOKABLE void leaveToWelcome();

  bool paired() const { return paired_; }
  bool offline() const { return offline_; }
  bool board() const { return board_; }
  QString pairingCode() const { return code_.value_or(QString()); }
  QString view() const;
  QString viewIdentity() const;
  const Json& state() const { return state_; }
  QVariantMap stateMap() const;
  QString shopName() const;
  QString table() const;
  const std::optional<DisplayConfig>& config() const { return config_; }
  const std::optional<QString>& token() const { return token_; }
  qint64 version() const { return version_; }
  // Cycles that ended in a failure so far (each followed by the 3 s pause).
  int failedCycles() const { return failedCycles_; }

 signals:
  void changed();
  // After leave(): the router goes to the welcome page.
  void left();

 private:
  QCoro::Task<void> run();
  QCoro::Task<void> cycle();
  QCoro::Task<void> pause(int ms);
  void unpair();

  Services services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool running_ = false;
  std::optional<QString> token_;
  std::optional<QString> code_;
  std::optional<qint64> lastHelloMs_;
  bool paired_ = false;
  bool offline_ = false;
  bool board_ = false;
  std::optional<DisplayConfig> config_;
  Json state_ = Json{{"mode", "idle"}};
  qint64 version_ = -1;
  int failedCycles_ = 0;
  std::unique_ptr<TvTimer> pauseTimer_;
};
