#include "app/order_announcer.h"

#include <gtest/gtest.h>

#include "features/catalogue/application/online_orders.h"
#include "tests/fakes/fake_cloud/catalogue_shop.h"

namespace {

// An order placed on the fake rings once and shows its notice once the notice layer is there;
// the polls that find nothing new ring nothing.
TEST(OrderAnnouncerTest, EachNewOrderRingsOnceWhenNoticesCanShow) {
  CatalogueShop shop;
  bool canShow = false;
  int bells = 0;
  std::vector<qint64> notices;
  shop.cloud.addOrder("t1", Json{{"name", "Amine"}, {"total", 4500}});
  ASSERT_TRUE(shop.start());
  OrderAnnouncer announcer(*shop.orders, {[&] { return canShow; }, [&] { ++bells; },
                                          [&](const OnlineOrder& o) { notices.push_back(o.number); }});
  ASSERT_TRUE(processEventsUntil([&] { return shop.orders->arrived().has_value(); }));
  canShow = true;
  ASSERT_TRUE(shop.poll());
  shop.cloud.addOrder("t1", Json{{"name", "Nadia"}, {"total", 990}});
  ASSERT_TRUE(shop.poll());
  ASSERT_TRUE(shop.poll());
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(notices, std::vector<qint64>{2});
}

}  // namespace
