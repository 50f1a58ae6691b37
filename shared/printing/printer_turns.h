#pragma once

// Jobs to one printer, one after the other: a job takes the printer's turn, the next one waits
// until it is given back (so that two jobs' chunks never interleave).

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <map>
#include <memory>

class PrinterTurn : public QObject {
  Q_OBJECT

 public:
  bool taken = false;

 signals:
  void released();
};

class PrinterTurns {
 public:
  // Gives the turn back when it goes out of scope.
  class Held {
   public:
    explicit Held(std::shared_ptr<PrinterTurn> turn) : turn_(std::move(turn)) {}
    Held(Held&& other) noexcept = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
      if (!turn_) return;
      turn_->taken = false;
      emit turn_->released();
    }

   private:
    std::shared_ptr<PrinterTurn> turn_;
  };

  QCoro::Task<Held> take(QString printer) {
    auto& slot = turns_[printer];
    if (!slot) slot = std::make_shared<PrinterTurn>();
    const std::shared_ptr<PrinterTurn> turn = slot;
    while (turn->taken) {
      auto released = qCoro(turn.get(), &PrinterTurn::released);
      co_await released;
    }
    turn->taken = true;
    co_return Held(turn);
  }

 private:
  std::map<QString, std::shared_ptr<PrinterTurn>> turns_;
};
