#pragma once

// The wrong-PIN count and the pause after it, per account, shared by every PIN pad (the lock
// screen and each manager's PIN dialog). A pad that counted on its own would start afresh
// each time it opens, which would allow any number of tries of the 10,000 codes.
//
// Five wrong codes in a row pause the account's pads for 30 seconds; the count then starts
// again. An accepted code sets the count back to 0. Kept in memory only.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

#include "core/container/service_container.h"

class Clock;

class PinAttemptGuard : public QObject {
  Q_OBJECT
 public:
  static constexpr int wrongCodesBeforePause = 5;
  static constexpr qint64 pauseMs = 30'000;

  explicit PinAttemptGuard(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

  // The seconds to show and to wait before the account's pads take keys again: the time left
  // rounded up to whole seconds, 0 once it has run out or when there is no pause.
  qint64 secondsLeft(const QString& tenantId) const;
  // The milliseconds of the pause still to wait; 0 when the pads take keys.
  qint64 pauseRemainingMs(const QString& tenantId) const;
  // The wrong codes counted since the last accepted code or pause.
  int wrongCount(const QString& tenantId) const;

  // A refused code; answers true when it starts the pause.
  bool recordWrong(const QString& tenantId);
  void recordAccepted(const QString& tenantId);

 signals:
  // The count or the pause of that account changed.
  void changed(const QString& tenantId);

 private:
  struct Entry {
    int wrong = 0;
    qint64 pausedUntilMs = 0;  // 0: never paused
  };
  std::shared_ptr<Clock> clock_;
  QHash<QString, Entry> entries_;
};

extern const Provider<PinAttemptGuard> pinAttemptGuardProvider;
