#include "app/order_announcer.h"

#include <gtest/gtest.h>

#include "features/catalogue/application/online_orders.h"

namespace {

TEST(OrderAnnouncerTest, OnlyANewlyArrivedOrderIsAnnounced) {
  OnlineOrdersState orders;
  bool canShow = false;
  int bells = 0;
  std::vector<qint64> notices;
  OrderAnnouncer announcer(
      orders, {[&] { return canShow; }, [&] { ++bells; }, [&](const OnlineOrder& o) { notices.push_back(o.number); }});
  orders.setArrived(OnlineOrder{"o1", 12, 4500});  // no notice layer yet
  canShow = true;
  orders.setArrived(OnlineOrder{"o1", 12, 4500});  // unchanged
  orders.setArrived(OnlineOrder{"o2", 13, 990});
  orders.setArrived(std::nullopt);
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(notices, std::vector<qint64>{13});
}

}  // namespace
