// The till's display link against the fake service on 127.0.0.1: what it pushes (the cart, paying,
// thanks, in that order and coalesced), when (250 ms of quiet, 8 s of thanks), and that it stays
// silent when it is off, the device is not linked or the service fails.

#include <gtest/gtest.h>

#include <chrono>

#include "core/money/money.h"
#include "features/pos/application/display_link.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {

const QString kTill = QStringLiteral("tok_till");
const QString kAccount = QStringLiteral("tenant-1");

// No token gives no session, which is how the link sees a device that is not linked. The token is
// taken by value, so the coroutine holds its own copy if a test changes the member.
QCoro::Task<std::optional<CloudSession>> sessionOf(std::optional<QString> token) {
  if (!token) co_return std::nullopt;
  co_return CloudSession{*token, 0, std::nullopt};
}

// Quantities are in thousandths and prices in centimes per unit: 1500 at 2000 is 1,5 × 20,00 =
// 30,00.
CartLine line(QString key, QString name, qint64 qtyMilli, qint64 unitPrice) {
  CartLine l;
  l.key = key;
  l.productId = key;
  l.name = name;
  l.qtyMilli = qtyMilli;
  l.unitPrice = unitPrice;
  return l;
}

// Expected amounts go through the app's own formatter, so the tests do not depend on its spacing
// or currency sign.
QString text(qint64 centimes) { return MoneyFormatter(QStringLiteral("fr")).format(centimes); }

// The link gets callbacks that read the fixture's members. A test changes lines, extras or token
// and the link sees the new value the next time it asks, without being rebuilt.
class DisplayLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setDisplay(&display);
    display.addTill(kTill, kAccount);
    ASSERT_NE(server.port(), 0);
    DisplayLink::Services s;
    s.lines = [this] { return lines; };
    s.extras = [this] { return extras; };
    s.language = [] { return QStringLiteral("fr"); };
    s.session = [this] { return sessionOf(token); };
    s.api = [this] { return api; };
    s.timers = timers.factory();
    s.clock = clock;
    link = std::make_unique<DisplayLink>(std::move(s));
  }
  void TearDown() override { EXPECT_TRUE(display.problems().isEmpty()) << display.problems().join('\n').toStdString(); }

  const std::vector<Json>& pushed() { return display.pushed(kAccount); }
  // Waits until that many states arrived, then a little more to see that no other follows.
  bool arrived(std::size_t n) {
    // Too many states fail as well as too few. With n = 0 the first wait ends at once and the 50
    // ms below do the checking.
    const bool reached = processEventsUntil([&] { return pushed().size() >= n; }, 5000);
    processEventsUntil([] { return false; }, 50);
    return reached && pushed().size() == n;
  }
  // The new lines must be in place before the signal, since cartChanged() carries no cart and the
  // link reads it through its callback.
  void change(std::vector<CartLine> next) {
    lines = std::move(next);
    link->cartChanged();
  }

  FakeCloud cloud;
  FakeDisplay display;
  FakeCloudServer server{cloud};
  std::shared_ptr<DisplayApi> api = std::make_shared<LoopbackDisplayApi>(server.base(), 2s, 300ms);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
  FakeTimers timers{clock};
  std::vector<CartLine> lines;
  CartExtras extras;
  std::optional<QString> token = kTill;
  std::unique_ptr<DisplayLink> link;
};

TEST_F(DisplayLinkTest, WhileOffNothingIsPushed) {
  change({line("a", "Lait", 1000, 900)});
  // Longer than the 250 ms of quiet, as 9000 is longer than the 8 s of thanks, so a push that was
  // merely delayed would show up here.
  timers.advance(300);
  link->paying();
  link->thanks(QStringLiteral("TK-2025-000042"), 1000, 900);
  timers.advance(9000);
  EXPECT_TRUE(arrived(0));
}

TEST_F(DisplayLinkTest, TurningOnPushesTheEmptyCartAtOnce) {
  link->setActive(true);
  // The first push goes through a timer too, so nothing leaves until the fake timers run, even
  // with no delay.
  timers.advance(0);
  ASSERT_TRUE(arrived(1));
  // Compared as text, which also fixes the order of the keys. "at" is the fake clock's starting
  // value, as no time has passed.
  EXPECT_EQ(writeJson(pushed()[0]), R"({"mode":"idle","lines":[],"count":0,"subtotal":")" + text(0) + R"(","total":")" +
                                        text(0) + R"(","totalCentimes":0,"at":1700000000000})");
}

TEST_F(DisplayLinkTest, ABurstOfScansIsOnePushOfTheWholeCart) {
  link->setActive(true);
  timers.advance(0);
  ASSERT_TRUE(arrived(1));
  // 1,5 × 2000 is 3000 centimes. A percentage is given in hundredths, so 1000 is 10 %, which takes
  // off 300 and leaves 2700.
  CartLine cheese = line("c", "Fromage", 1500, 2000);  // 1,5 kg at 20,00 less 10 %
  cheese.discountValue = 1000;
  cheese.discountIsPercent = true;
  cheese.note = QStringLiteral("en tranches");
  change({line("a", "Lait", 1000, 900)});
  timers.advance(100);
  change({line("a", "Lait", 2000, 900)});
  timers.advance(100);
  extras.customerName = QStringLiteral("Samira <b>I.</b>");
  // Not marked as a percentage, so this is an amount: 1,00 off the whole cart. The total becomes
  // 1800 + 150 + 2700 − 100 = 4550.
  extras.discountValue = 100;
  change({line("a", "Lait", 2000, 900), line("b", "Pain", 1000, 150), cheese});
  // The quiet counts from the last change. The first scan was 449 ms ago by now, so a timer that
  // was not restarted would have fired already.
  timers.advance(249);
  EXPECT_TRUE(arrived(1));
  timers.advance(1);
  ASSERT_TRUE(arrived(2));
  const Json& cart = pushed()[1];
  EXPECT_EQ(cart["mode"], "cart");
  ASSERT_EQ(cart["lines"].size(), 3u);
  EXPECT_EQ(cart["count"], 5);  // 4,5 units taken up to 5
  const Json& c = cart["lines"][2];
  EXPECT_EQ(writeJson(c), R"({"key":"c","name":"Fromage","qty":"1,5","unit":")" + text(2000) + R"(","total":")" +
                              text(2700) + R"(","discount":")" + text(300) + R"(","note":"en tranches"})");
  EXPECT_EQ(cart["subtotal"].get<std::string>(), text(1800 + 150 + 2700).toStdString());
  EXPECT_EQ(cart["discount"].get<std::string>(), text(100).toStdString());
  EXPECT_EQ(cart["totalCentimes"], 1800 + 150 + 2700 - 100);
  EXPECT_EQ(cart["customer"], "Samira <b>I.</b>");  // sent as it is; the screen shows plain text
}

TEST_F(DisplayLinkTest, PayingThenThanksThenTheIdleCartAfterEightSeconds) {
  // No advance(0) here: the change comes before the first push has left, and one state with the
  // cart goes out instead of two.
  link->setActive(true);
  change({line("a", "Lait", 1000, 8550)});
  timers.advance(250);
  ASSERT_TRUE(arrived(1));
  // Paying skips the 250 ms of quiet: its push arrives without the timers being advanced.
  link->paying();
  ASSERT_TRUE(arrived(2));
  EXPECT_EQ(pushed()[1]["mode"], "paying");
  EXPECT_EQ(pushed()[1].begin().key(), "mode");
  change({line("a", "Lait", 2000, 8550)});  // cart changes wait while paying
  timers.advance(300);
  EXPECT_TRUE(arrived(2));

  // Emptied without telling the link, as the sale ends before the cart's signal comes; that signal
  // follows further down.
  lines.clear();
  link->thanks(QStringLiteral("TK-2025-000042"), 10000, 8550);
  link->cancelPaying();  // the sheet closing after the sale changes nothing
  ASSERT_TRUE(arrived(3));
  // Change is 10000 − 8550 = 1450. "at" is the start plus the 250 and 300 ms advanced so far, and
  // "number" is the short form of the ticket number.
  EXPECT_EQ(writeJson(pushed()[2]), R"({"mode":"thanks","number":"42","total":")" + text(8550) + R"(","paid":")" +
                                        text(10000) + R"(","change":")" + text(1450) + R"(","at":1700000000550})");
  link->cartChanged();  // the emptied cart keeps the thanks
  timers.advance(7999);
  EXPECT_TRUE(arrived(3));
  timers.advance(1);
  ASSERT_TRUE(arrived(4));
  EXPECT_EQ(pushed()[3]["mode"], "idle");
}

TEST_F(DisplayLinkTest, ANewSaleEndsTheThanksEarlyAndANumberWithADeviceSegmentIsLeftOut) {
  link->setActive(true);
  timers.advance(0);
  ASSERT_TRUE(arrived(1));
  // The D2 segment gives no short number, and 500 paid for 500 leaves no change; both keys are
  // then absent, not empty.
  link->thanks(QStringLiteral("TK-D2-2025-000042"), 500, 500);
  ASSERT_TRUE(arrived(2));
  EXPECT_FALSE(pushed()[1].contains("number"));
  EXPECT_FALSE(pushed()[1].contains("change"));
  timers.advance(3000);
  // A cart with lines ends the thanks after 3 of its 8 s, still after the usual 250 ms of quiet.
  change({line("a", "Lait", 1000, 900)});
  timers.advance(250);
  ASSERT_TRUE(arrived(3));
  EXPECT_EQ(pushed()[2]["mode"], "cart");
  timers.advance(8000);  // the thanks timer was cancelled
  EXPECT_TRUE(arrived(3));
}

TEST_F(DisplayLinkTest, StatesMadeDuringAPushWaitAndOnlyTheNewestFollowsInOrder) {
  link->setActive(true);
  timers.advance(0);  // the idle cart: its push is under way
  // Set without cartChanged(), so no cart push is scheduled and the two calls below are the only
  // new states.
  lines = {line("a", "Lait", 1000, 900)};
  link->paying();                                            // waits behind it
  // One state can wait at a time. Three were made, yet two arrive: the idle one already on its way
  // and this one.
  link->thanks(QStringLiteral("TK-2025-000001"), 900, 900);  // replaces the paying state
  ASSERT_TRUE(arrived(2));
  EXPECT_EQ(pushed()[0]["mode"], "idle");
  EXPECT_EQ(pushed()[1]["mode"], "thanks");
}

TEST_F(DisplayLinkTest, FailuresAndAnUnlinkedDeviceAreSilentAndTheNextChangePushesAgain) {
  link->setActive(true);
  FakeCloudReply stalled;
  stalled.delivery = FakeCloudReply::Delivery::stall;
  // The three replies are used in this order, one for each push of the loop below.
  display.reply("POST /v1/display/push", FakeCloudReply::json(500, Json::object()));
  display.reply("POST /v1/display/push", stalled);  // past the push deadline
  display.reply("POST /v1/display/push", FakeCloudReply::json(401, Json{{"error", "bad_token"}}));
  for (int i = 1; i <= 3; ++i) {
    change({line("a", "Lait", 1000 * i, 900)});
    timers.advance(250);
    // Pushes go one at a time, so the third request also shows that the stalled second one was
    // given up at its deadline.
    ASSERT_TRUE(processEventsUntil([&] { return int(display.requestsTo("POST /v1/display/push").size()) == i; }));
  }
  processEventsUntil([] { return false; }, 400);
  EXPECT_TRUE(pushed().empty());  // scripted replies keep nothing

  token.reset();
  change({line("a", "Lait", 5000, 900)});
  timers.advance(250);
  processEventsUntil([] { return false; }, 100);
  // Without a session no request is made at all, so the count stays at the three scripted ones.
  EXPECT_EQ(display.requestsTo("POST /v1/display/push").size(), 3u);

  token = kTill;
  // The failures leave nothing to reset: the next change sends the whole cart, here a quantity of
  // 6000 thousandths, shown as "6".
  change({line("a", "Lait", 6000, 900)});
  timers.advance(250);
  ASSERT_TRUE(arrived(1));
  EXPECT_EQ(pushed()[0]["lines"][0]["qty"], "6");
}

TEST(ShortTicketNumber, KeepsTheDigitsAfterTheLeadingZerosOfAPlainNumber) {
  struct Case {
    const char* number;
    std::optional<QString> expected;
  };
  // The accepted form is capital letters, a four-digit year and digits. FACT passes with four
  // letters and ABCDE fails with five; a number of zeros alone keeps one "0".
  const Case cases[] = {
      {"TK-2025-000042", QStringLiteral("42")}, {"FACT-2024-7", QStringLiteral("7")},
      {"TK-2025-000000", QStringLiteral("0")},  {"TK-D2-2025-000042", std::nullopt},
      {"tk-2025-000042", std::nullopt},         {"TK-25-000042", std::nullopt},
      {"ABCDE-2025-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shortTicketNumber(QString::fromLatin1(c.number)), c.expected) << c.number;
}

}  // namespace
