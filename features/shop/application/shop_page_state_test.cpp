/*
 * Checks the shop page's messages and its way of opening a chat against services made in the test,
 * so no browser is started. The fixture hands the page a shop, a fixed number and an opener that
 * records each address. Its chat base answers none, so the host the second test expects is the
 * page's own fallback.
 */
#include "features/shop/application/shop_page_state.h"

#include <gtest/gtest.h>

#include "tests/support/event_loop.h"

namespace {

// The services capture this and read the members above page. As the last member, page is destroyed
// before them.
struct Fixture {
  AuthUser u;
  QList<QUrl> opened;
  bool opens = true;
  ShopPageState page;
  static QCoro::Task<std::optional<QString>> noBase() { co_return std::nullopt; }
  Fixture(const QString& city) {
    u.storeName = "Épicerie Atlas";
    u.storeCity = city;
    ShopPageState::Services s;
    s.user = [this] { return std::optional<AuthUser>(u); };
    s.number = [] { return QString("212661234567"); };
    s.chatBase = [] { return noBase(); };
    s.open = [this](const QUrl& url) {
      opened << url;
      return opens;
    };
    page.attach(std::move(s));
  }
};

TEST(ShopPageStateTest, MessagesNameTheItemAndTheShopWithoutEmptyBrackets) {
  Fixture withCity("Fès");
  EXPECT_EQ(withCity.page.orderMessage(3),
            "Bonjour TALVORIN, je souhaite commander : Étiquettes.\nCommerce : Épicerie Atlas (Fès)");
  Fixture noCity("");
  EXPECT_EQ(noCity.page.orderMessage(3),
            "Bonjour TALVORIN, je souhaite commander : Étiquettes.\nCommerce : Épicerie Atlas");
  EXPECT_EQ(noCity.page.advisorMessage(),
            "Bonjour TALVORIN, j'ai besoin de conseils pour mon matériel de caisse.\nCommerce : Épicerie Atlas");
  EXPECT_EQ(ShopPageState::items().size(), 7);
}

TEST(ShopPageStateTest, TheChatOpensWithTheSupportNumberAndAFailureIsSaid) {
  Fixture f("Fès");
  QStringList problems;
  QObject::connect(&f.page, &ShopPageState::problem, [&](const QString& t) { problems << t; });
  awaitTask(f.page.opening(f.page.orderMessage(0)));
  ASSERT_EQ(f.opened.size(), 1);
  EXPECT_EQ(f.opened[0].host(), "wa.me");
  EXPECT_EQ(f.opened[0].path(), "/212661234567");
  EXPECT_TRUE(problems.isEmpty());
  // The opener now refuses, so this second chat must raise one problem, in the default French.
  f.opens = false;
  awaitTask(f.page.opening("x"));
  EXPECT_EQ(problems, QStringList{"Impossible d'ouvrir WhatsApp."});
}

}  // namespace
