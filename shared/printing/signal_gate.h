#pragma once

// Awaiting the first of several signals, with a time limit: each watched signal is wired to
// the gate's own `fired`, which a coroutine awaits.

#include <QtCore/QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>

class SignalGate : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  template <class Sender, class Signal>
  void watch(Sender* sender, Signal signal) {
    connect(sender, signal, this, [this] { emit fired(); });
  }

  // True when a watched signal came within the time (a negative time waits without limit).
  QCoro::Task<bool> wait(int milliseconds) {
    auto next = qCoro(this, &SignalGate::fired, std::chrono::milliseconds(milliseconds));
    const auto result = co_await next;
    co_return result.has_value();
  }

 signals:
  void fired();
};
