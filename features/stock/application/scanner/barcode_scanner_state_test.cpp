#include "features/stock/application/scanner/barcode_scanner_state.h"

#include <gtest/gtest.h>

#include "tests/fakes/fake_clock.h"

namespace {

class ScannerStateTest : public ::testing::Test {
 protected:
  ScannerStateTest() {
    QObject::connect(&page, &BarcodeScannerPageState::accepted, [this](const QString& c) { handed << c; });
    QObject::connect(&page, &BarcodeScannerPageState::finished, [this](const QString& c) { closedWith << c; });
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'772'708'400'000);
  BarcodeScannerPageState page{clock};
  QStringList handed;
  QStringList closedWith;
};

TEST_F(ScannerStateTest, ContinuousTakesTheSameCodeAgainOnlyAfter1500ms) {
  page.setContinuous(true);
  // Each step: ms since the previous detection, the values of the frame, the codes handed over.
  const struct {
    qint64 after;
    QStringList values;
    QStringList handed;
  } steps[] = {
      {0, {"A"}, {"A"}},                   // the first code at once
      {500, {"A"}, {"A"}},                 // held in front of the camera
      {999, {"A"}, {"A"}},                 // 1499 ms after it was taken
      {1, {"A"}, {"A", "A"}},              // 1500 ms: taken again
      {100, {"B"}, {"A", "A", "B"}},       // another code at once
      {100, {"A"}, {"A", "A", "B", "A"}},  // and back: each change counts
      {100, {"B"}, {"A", "A", "B", "A", "B"}},
      {100, {"  ", ""}, {"A", "A", "B", "A", "B"}},              // nothing but blanks: nothing changes
      {100, {" B "}, {"A", "A", "B", "A", "B"}},                 // trimmed, the same code within 1.5 s
      {100, {"", " C\t", "D"}, {"A", "A", "B", "A", "B", "C"}},  // the first value not blank
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    clock->advanceMs(steps[i].after);
    page.detect(steps[i].values);
    EXPECT_EQ(handed, steps[i].handed) << "step " << i;
  }
  EXPECT_EQ(page.lastCode(), QStringLiteral("C"));
  EXPECT_TRUE(closedWith.isEmpty()) << "continuous mode never closes by itself";
}

TEST_F(ScannerStateTest, TheFirstTimeStartsIn2000SoTheFirstCodeIsTaken) {
  EXPECT_EQ(page.lastTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
  page.setContinuous(true);
  page.detect({QStringLiteral("6111234567890")});
  EXPECT_EQ(handed, QStringList{QStringLiteral("6111234567890")});
  EXPECT_EQ(page.lastTime(), clock->now());
}

TEST_F(ScannerStateTest, TheStatusChangesOnlyWhenTheActionCompletesOnAnOpenPage) {
  page.setContinuous(true);
  page.detect({QStringLiteral("A")});
  EXPECT_FALSE(page.hasStatus());
  page.actionFinished(QStringLiteral("Thé vert ajouté"));
  EXPECT_EQ(page.status(), QStringLiteral("Thé vert ajouté"));
  page.actionFinished(QVariant());
  EXPECT_FALSE(page.hasStatus()) << "none clears it";
  page.actionFinished(QStringLiteral("Lait ajouté"));
  page.setOnScreen(false);
  page.actionFinished(QStringLiteral("trop tard"));
  EXPECT_EQ(page.status(), QStringLiteral("Lait ajouté"));
}

TEST_F(ScannerStateTest, SingleModeClosesWithTheFirstCodeAndIgnoresTheRest) {
  page.detect({QStringLiteral("  "), QString()});
  EXPECT_FALSE(page.done());
  page.detect({QStringLiteral(" "), QStringLiteral(" 6110000000011 "), QStringLiteral("6111111111111")});
  page.detect({QStringLiteral("6112222222222")});
  EXPECT_EQ(closedWith, QStringList{QStringLiteral("6110000000011")});
  EXPECT_TRUE(page.done());
  EXPECT_TRUE(handed.isEmpty());
}

}  // namespace
