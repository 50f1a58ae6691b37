/*
 * Passes the arrived order to the bell and the notice, in that order, at the controller's signal.
 */
#include "app/order_announcer.h"

#include "features/catalogue/application/online_orders.h"

OrderAnnouncer::OrderAnnouncer(OnlineOrdersController& orders, Sinks sinks, QObject* parent)
    : QObject(parent), orders_(orders), sinks_(std::move(sinks)) {
  connect(&orders_, &OnlineOrdersController::arrivedChanged, this, &OrderAnnouncer::arrivedChanged);
}

void OrderAnnouncer::arrivedChanged() {
  const auto& order = orders_.arrived();
  // An order met too early is dropped, not queued; an unset canShow counts as not ready.
  if (!order || !sinks_.canShow || !sinks_.canShow()) return;
  if (sinks_.ringBell) sinks_.ringBell();
  if (sinks_.showNotice) sinks_.showNotice(*order);
}
