#include "features/catalogue/application/online_orders.h"

void OnlineOrdersState::setArrived(std::optional<OnlineOrder> order) {
  if (order == arrived_) return;
  arrived_ = std::move(order);
  emit arrivedChanged();
}

const Provider<OnlineOrdersState> onlineOrdersProvider{
    "onlineOrdersProvider", [](ServiceContainer&) { return std::make_shared<OnlineOrdersState>(); }};
