// Moving between the sections of the running program: the desk's sidebar and function keys, the
// phone's bottom bar and the tablet's rail.

#include "tests/flows/app_flow.h"

namespace {

class HomeFlowTest : public AppFlow {
 protected:
  bool at(const char* path) {
    return processEventsUntil([&] { return router().location() == QLatin1String(path); });
  }
};

TEST_F(HomeFlowTest, ANewcomerMovesWithTheSidebarTheKeysTheBarAndTheRail) {
  router().go(QStringLiteral("/sales"));
  click(QStringLiteral("sidebarEntry_/customers"));
  EXPECT_TRUE(at("/customers"));
  key(Qt::Key_F4);
  EXPECT_TRUE(at("/stock"));
  key(Qt::Key_F3);
  EXPECT_TRUE(at("/sales"));
  key(Qt::Key_F8);
  EXPECT_TRUE(at("/reports"));

  // A phone: the bottom bar under the sections' pages, and the keys are off.
  router().go(QStringLiteral("/sales"));
  window.resize(390, 820);
  click(QStringLiteral("homeSection_2"));
  EXPECT_TRUE(at("/stock"));
  key(Qt::Key_F3);
  QCoreApplication::processEvents();
  EXPECT_EQ(router().location(), QStringLiteral("/stock"));
  click(QStringLiteral("homeSection_4"));
  EXPECT_TRUE(at("/more"));

  // A tablet: the rail.
  window.resize(800, 820);
  QQuickItem* rail = waitFor(QStringLiteral("homeRail"));
  ASSERT_NE(rail, nullptr);
  click(QStringLiteral("homeSection_3"), rail);
  EXPECT_TRUE(at("/sales"));
  EXPECT_EQ(router().currentSection(), 3);
  window.resize(1366, 820);
}

}  // namespace
