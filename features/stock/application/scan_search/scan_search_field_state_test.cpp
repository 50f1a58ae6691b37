/*
 * Drives one search field by hand: fake timers replace real time, and two lists record what the
 * field tells, changes for texts and codes for codes. The type helper plays a slow user or a fast
 * keyboard scanner through edit, depending on the gap between letters, and timers.advance then
 * stops short of the 220 ms pause or completes it. The cases show when a pending notice is told,
 * when it is dropped (clear, leaving the screen) and when it survives (a submit that empties the
 * field).
 */
#include "features/stock/application/scan_search/scan_search_field_state.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "tests/fakes/fake_tv_timers.h"

namespace {

class ScanSearchFieldTest : public ::testing::Test {
 protected:
  ScanSearchFieldTest() {
    QObject::connect(&field, &ScanSearchFieldState::changed, [this](const QString& t) { changes << t; });
    QObject::connect(&field, &ScanSearchFieldState::code, [this](const QString& c) { codes << c; });
  }

  // Types the text one character more at a time, ms apart.
  void type(const QString& text, int ms) {
    // Appends to what the field already holds, so typing "ab" after "thé" gives "théa", then
    // "théab". No time passes after the last letter, so the next advance counts from the last
    // change.
    for (qsizetype i = 1; i <= text.size(); ++i) {
      field.edit(field.text() + text.mid(i - 1, 1));
      if (i < text.size()) timers.advance(ms);
    }
  }

  // Must be declared before the field, whose initialiser calls timers.factory(); the field is then
  // also destroyed first.
  FakeTvTimers timers;
  ScanSearchFieldState field{timers.factory()};
  QStringList changes;
  QStringList codes;
};

TEST_F(ScanSearchFieldTest, TypingIsToldOnce220msAfterTheLastChange) {
  type(QStringLiteral("thé"), 100);
  // The letters land at 0, 100 and 200 ms and each restarts the pause: nothing by 419 ms, one
  // notice at 420 ms.
  timers.advance(219);
  EXPECT_TRUE(changes.isEmpty());
  timers.advance(1);
  EXPECT_EQ(changes, QStringList{QStringLiteral("thé")});
  timers.advance(1000);
  EXPECT_EQ(changes.size(), 1);
  // A pause longer than 220 ms between letters tells each step.
  type(QStringLiteral("ab"), 300);
  timers.advance(220);
  EXPECT_EQ(changes, (QStringList{QStringLiteral("thé"), QStringLiteral("théa"), QStringLiteral("théab")}));
}

TEST_F(ScanSearchFieldTest, EnterHandsOverTheTrimmedCode) {
  // Inner spaces stay, and the three rows without a visible character give no code; a no-break
  // space counts as blank.
  const struct {
    QString typed;
    QStringList codes;
  } cases[] = {
      {QStringLiteral("  6111234567890 "), {QStringLiteral("6111234567890")}},
      {QStringLiteral("thé vert"), {QStringLiteral("thé vert")}},
      {QStringLiteral("   "), {}},
      {QStringLiteral("\u00A0\t"), {}},
      {QString(), {}},
  };
  for (const auto& c : cases) {
    ScanSearchFieldState f(timers.factory());
    QStringList got;
    QObject::connect(&f, &ScanSearchFieldState::code, [&](const QString& code) { got << code; });
    f.start(c.typed);
    f.submit();
    EXPECT_EQ(got, c.codes) << c.typed.toStdString();
    EXPECT_EQ(f.text(), c.typed) << "the field keeps its text unless asked to clear";
  }
}

TEST_F(ScanSearchFieldTest, ASubmitThatClearsLeavesThePendingChangeAlone) {
  field.setClearOnSubmit(true);
  // A keyboard scanner: the whole code and Enter within the pause.
  type(QStringLiteral("611"), 10);
  field.submit();
  EXPECT_EQ(codes, QStringList{QStringLiteral("611")});
  EXPECT_EQ(field.text(), QString());
  EXPECT_TRUE(changes.isEmpty()) << "the emptied field is not told at once";
  // The text told is that of the last edit, "611", although the field is already empty.
  timers.advance(220);
  EXPECT_EQ(changes, QStringList{QStringLiteral("611")});
}

TEST_F(ScanSearchFieldTest, ClearTellsTheEmptyTextAtOnceAndDropsThePendingChange) {
  type(QStringLiteral("pain"), 50);
  field.clear();
  EXPECT_EQ(field.text(), QString());
  EXPECT_EQ(changes, QStringList{QString()});
  timers.advance(1000);
  EXPECT_EQ(changes, QStringList{QString()}) << "the cleared text must not come back";
  EXPECT_EQ(timers.pending(), 0);
}

TEST_F(ScanSearchFieldTest, ScannedCodesGoToOnCodeWithoutTouchingTheText) {
  field.start(QStringLiteral("lait"));
  field.scanned(QStringLiteral("6110000000011"));
  field.scanned(QString());
  EXPECT_EQ(codes, QStringList{QStringLiteral("6110000000011")});
  EXPECT_EQ(field.text(), QStringLiteral("lait"));
}

TEST_F(ScanSearchFieldTest, NothingIsToldOnceTheFieldHasGone) {
  type(QStringLiteral("riz"), 10);
  field.setOnScreen(false);
  // The notice for "riz" was still waiting: its timer must be gone, not merely muted.
  EXPECT_EQ(timers.pending(), 0);
  timers.advance(1000);
  field.scanned(QStringLiteral("123"));
  field.submit();
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_TRUE(codes.isEmpty());
}

TEST_F(ScanSearchFieldTest, TheInitialTextCountsOnlyBeforeTheFirstChange) {
  field.start(QStringLiteral("café"));
  EXPECT_EQ(field.text(), QStringLiteral("café"));
  field.edit(QStringLiteral("caf"));
  field.start(QStringLiteral("autre"));
  EXPECT_EQ(field.text(), QStringLiteral("caf"));
  EXPECT_TRUE(changes.isEmpty()) << "the starting text is not a change";
}

}  // namespace
