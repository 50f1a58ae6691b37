#pragma once

// Announces a newly arrived online order (the orders controller's arrivedChanged, told once
// per new order): the kitchen bell and an 8-second notice whose action opens the order.
// Nothing is announced before the root view can show notices.

#include <QtCore/QObject>

#include <functional>

class OnlineOrdersController;
struct OnlineOrder;

class OrderAnnouncer : public QObject {
  Q_OBJECT
 public:
  struct Sinks {
    std::function<bool()> canShow;  // the notice layer is on screen
    std::function<void()> ringBell;
    std::function<void(const OnlineOrder&)> showNotice;  // text, action, 8 s
  };

  OrderAnnouncer(OnlineOrdersController& orders, Sinks sinks, QObject* parent = nullptr);

 private:
  void arrivedChanged();
  OnlineOrdersController& orders_;
  Sinks sinks_;
};
