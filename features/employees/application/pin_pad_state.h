#pragma once

// One four-digit keypad (the lock screen's, a manager's PIN dialog's). It collects digits and
// hands each complete code to its owner, which answers whether the code is accepted. Wrong
// codes count against the account, for every pad of it alike (PinAttemptGuard): five in a row
// pause them all for thirty seconds, during which keys do nothing and the pad shows the
// seconds left.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "shared/widgets/tv_timer.h"

class PinAttemptGuard;

class PinPadState : public QObject {
  Q_OBJECT
  // How many digits are typed (0 to 4); the digits themselves never leave the pad.
  Q_PROPERTY(int length READ length NOTIFY changed)
  // The last code was refused.
  Q_PROPERTY(bool wrong READ wrong NOTIFY changed)
  // A code is being checked: keys do nothing.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The seconds of the account's pause still to wait; 0 when keys work.
  Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY changed)

 public:
  static constexpr int pinLength = 4;
  // Answers true when the code is accepted.
  using Submit = std::function<QCoro::Task<bool>(QString pin)>;

  PinPadState(std::shared_ptr<PinAttemptGuard> guard, TvTimerFactory timers, QObject* parent = nullptr);
  ~PinPadState() override;

  int length() const { return int(digits_.size()); }
  bool wrong() const { return wrong_; }
  bool busy() const { return busy_; }
  int secondsLeft() const;

  // The account whose count and pause the pad shares.
  void setAccount(const QString& tenantId);
  void setSubmit(Submit submit) { submit_ = std::move(submit); }

  // "0" to "9" adds a digit, "<" takes the last one away; anything else does nothing. Keys do
  // nothing while a code is checked or the account is paused.
  Q_INVOKABLE void press(const QString& key);

 signals:
  void changed();
  // The code was accepted (after the owner's answer).
  void accepted();

 private:
  QCoro::Task<void> submit(QString pin);
  // Redraws when the shown seconds change, until the pause is over.
  void followPause();

  std::shared_ptr<PinAttemptGuard> guard_;
  std::unique_ptr<TvTimer> countdown_;
  Submit submit_;
  QString account_;
  QString digits_;
  bool wrong_ = false;
  bool busy_ = false;
};
