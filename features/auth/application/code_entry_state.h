#pragma once

// The six-digit one-time code typed into one hidden field (typing, pasting and the system's
// code autofill all land there): its digits, the countdown before a new code may be asked
// for, and the resend. The page that owns it reacts to completed() and gives the resend
// action; the view draws six boxes over the field.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>

#include "shared/widgets/tv_timer.h"

class CodeEntryState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
  Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY countdownChanged)
  Q_PROPERTY(bool canResend READ canResend NOTIFY countdownChanged)

 public:
  static constexpr int kLength = 6;
  static constexpr int kCountdownSeconds = 60;

  using Resend = std::function<QCoro::Task<void>()>;

  explicit CodeEntryState(TvTimerFactory timers, QObject* parent = nullptr);
  ~CodeEntryState() override;

  QString text() const { return text_; }
  bool enabled() const { return enabled_; }
  int secondsLeft() const { return secondsLeft_; }
  // At the end of the countdown, while enabled and no resend runs.
  bool canResend() const { return secondsLeft_ == 0 && enabled_ && !resending_; }

  void setEnabled(bool enabled);
  void setResend(Resend resend) { resend_ = std::move(resend); }

  // What the field keeps of a change: its ASCII digits, the first six; a disabled entry keeps
  // what it had. completed() follows each change that leaves six digits.
  Q_INVOKABLE QString type(const QString& typed);
  // Empties the field and asks the view to focus it again.
  Q_INVOKABLE void clear();
  // Asks for a new code (when allowed), then empties the field and counts down again; a
  // failed request changes neither.
  Q_INVOKABLE void resend();
  QCoro::Task<void> resendNow();
  // A fresh entry: empty, the countdown from 60.
  void restart();

 signals:
  void textChanged();
  void enabledChanged();
  void countdownChanged();
  void completed(const QString& code);
  void focusRequested();

 private:
  void startCountdown();
  void scheduleTick();
  void tick();
  void setText(const QString& text);

  TvTimerFactory timers_;
  std::array<std::unique_ptr<TvTimer>, 2> ticks_;
  int next_ = 0;
  Resend resend_;
  QString text_;
  int secondsLeft_ = kCountdownSeconds;
  bool enabled_ = true;
  bool resending_ = false;
};
