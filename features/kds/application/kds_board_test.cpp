/*
 * Checks the board's rules on small hand-made tickets, without a screen, a clock or a database.
 * Two builders make tickets and items with only the fields the rules look at, and the tables put
 * their values on both sides of each limit.
 */
#include "features/kds/application/kds_board.h"

#include <gtest/gtest.h>

namespace {

KdsTicket ticket(const char* id, std::vector<KdsItem> items) {
  KdsTicket t;
  t.row.id = QString::fromLatin1(id);
  t.items = std::move(items);
  return t;
}

KdsItem item(const char* name, const char* category) {
  // A null category becomes an item without one, the case that no filter lets through.
  return KdsItem{category ? std::optional<QString>(QString::fromLatin1(category)) : std::nullopt,
                 QString::fromUtf8(name), std::nullopt, 1000};
}

TEST(KdsBoardTest, AFilterShowsOnlyItsItemsAndDropsTicketsWithNone) {
  const std::vector<KdsTicket> tickets{
      ticket("food", {item("Tajine", "food"), item("Salade", "food")}),
      ticket("mixed", {item("Thé", "drinks"), item("Tajine", "food"), item("Pain", nullptr)}),
      ticket("empty", {}),
  };
  std::vector<KdsVisibleTicket> all = kdsVisibleTickets(tickets, {});
  // Without a filter the ticket with no items counts too.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].items.size(), 3u);

  const std::vector<KdsVisibleTicket> drinks = kdsVisibleTickets(tickets, {QStringLiteral("drinks")});
  // Only "mixed" has a drink. Its Tajine is of another category and its Pain of none, so one item
  // is left.
  ASSERT_EQ(drinks.size(), 1u);
  EXPECT_EQ(drinks[0].ticket->row.id, QStringLiteral("mixed"));
  ASSERT_EQ(drinks[0].items.size(), 1u);
  EXPECT_EQ(drinks[0].items[0]->name, QStringLiteral("Thé"));
}

TEST(KdsBoardTest, ColumnsShareTheWidthDownTo280AndHoldTheStep) {
  // (1200 − 32 − 2 × 12) / 3 = 1144 / 3.
  EXPECT_NEAR(kdsColumnWidth(1200, 3), 381.333, 0.001);
  EXPECT_EQ(kdsColumnWidth(1200, 6), 280);  // 184.67 would be too narrow: the row scrolls
  // A single column has no gap to subtract: 390 − 32 = 358.
  EXPECT_EQ(kdsColumnWidth(390, 1), 358);
  // Step 7 of three columns stands in the last one, index 2, and step −1 in the first.
  const struct { qint64 step, columns, column; } steps[] = {{0, 3, 0}, {2, 3, 2}, {7, 3, 2}, {-1, 3, 0}};
  for (const auto& s : steps) EXPECT_EQ(kdsColumnOf(s.step, s.columns), s.column) << s.step;
}

TEST(KdsBoardTest, AgesTurnWarningAtTenMinutesAndDangerAtTwenty) {
  const struct {
    qint64 minutes;
    KdsAgeTone tone;
  } ages[] = {{0, KdsAgeTone::calm},     {9, KdsAgeTone::calm},    {10, KdsAgeTone::warning},
              {19, KdsAgeTone::warning}, {20, KdsAgeTone::danger}, {95, KdsAgeTone::danger}};
  for (const auto& a : ages) EXPECT_EQ(kdsAgeTone(a.minutes), a.tone) << a.minutes;
}

TEST(KdsBoardTest, TheBellRingsForANewTicketTheFilterShows) {
  const QSet<QString> known{QStringLiteral("old")};
  const KdsTicket old = ticket("old", {item("Thé", "drinks")});
  const KdsTicket food = ticket("new", {item("Tajine", "food")});
  const KdsTicket drink = ticket("new2", {item("Thé", "drinks")});
  const struct {
    const char* what;
    std::vector<KdsTicket> now;
    QSet<QString> filter;
    bool rings;
  } cases[] = {
      {"nothing new", {old}, {}, false},
      {"a new ticket", {old, food}, {}, true},
      {"a new ticket the filter hides", {old, food}, {QStringLiteral("drinks")}, false},
      {"two new tickets, one shown", {old, food, drink}, {QStringLiteral("drinks")}, true},
      {"a ticket gone", {}, {}, false},
  };
  // The text names the failing row in the test's output.
  for (const auto& c : cases) EXPECT_EQ(kdsRings(known, c.now, c.filter), c.rings) << c.what;
}

}  // namespace
