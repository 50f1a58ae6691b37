#include "app/order_announcer.h"

#include "features/catalogue/application/online_orders.h"

OrderAnnouncer::OrderAnnouncer(OnlineOrdersState& orders, Sinks sinks, QObject* parent)
    : QObject(parent), orders_(orders), sinks_(std::move(sinks)) {
  connect(&orders_, &OnlineOrdersState::arrivedChanged, this, &OrderAnnouncer::arrivedChanged);
}

void OrderAnnouncer::arrivedChanged() {
  const auto& order = orders_.arrived();
  if (!order || !sinks_.canShow || !sinks_.canShow()) return;
  if (sinks_.ringBell) sinks_.ringBell();
  if (sinks_.showNotice) sinks_.showNotice(*order);
}
