/*
 * Checks the text shape of version 4 and version 7 UUIDs, then the order of version 7 ones. The
 * shape test calls the free functions, while the other two drive a generator from a fake clock, so
 * the time digits are known beforehand.
 */
#include "core/ids/uuid.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "tests/fakes/fake_clock.h"

namespace {

const QRegularExpression kV7(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
const QRegularExpression kV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

TEST(UuidTest, TextFormsCarryTheirVersionAndVariant) {
  EXPECT_TRUE(kV4.match(newUuidV4()).hasMatch()) << newUuidV4().toStdString();
  EXPECT_TRUE(kV7.match(newUuidV7()).hasMatch()) << newUuidV7().toStdString();
  EXPECT_NE(newUuidV4(), newUuidV4());
}

TEST(UuidTest, V7StartsWithTheMillisecondsInHex) {
  FakeClock clock(0x0191'2345'6789LL);
  UuidV7Generator generator(clock);
  EXPECT_TRUE(generator.next().startsWith(QStringLiteral("01912345-6789-7")));
}

TEST(UuidTest, V7IncreasesWithinOneMillisecondAndWhenTheClockGoesBack) {
  FakeClock clock(1'700'000'000'000LL);
  // The worst case for the counter: every fresh millisecond starts it at its highest start.
  UuidV7Generator generator(clock, [](std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = 0xFF;
  });
  QString previous = generator.next();
  QSet<QString> seen{previous};
  for (int i = 0; i < 5000; ++i) {
    // Halfway through, the clock drops by 10 ms; the next id must still sort after the previous
    // one.
    if (i == 2500) clock.setMs(clock.nowMs() - 10);
    QString id = generator.next();
    // Text order matches numeric order because the hyphens sit at fixed places and lowercase hex
    // sorts 0-9 before a-f.
    ASSERT_LT(previous, id) << "at " << i;
    ASSERT_TRUE(kV7.match(id).hasMatch()) << id.toStdString();
    seen.insert(id);
    previous = id;
  }
  // One id from before the loop plus 5000 from inside it, with no duplicate.
  EXPECT_EQ(seen.size(), 5001);
}

}  // namespace
