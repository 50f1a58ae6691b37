// Moving between the sections of the running program: the desk's sidebar and function keys, the
// phone's bottom bar and the tablet's rail; the home dashboards after a few sales.

#include "tests/flows/app_flow.h"
#include "tests/screens/demo_sales.h"

namespace {

class HomeFlowTest : public AppFlow {
 protected:
  bool at(const char* path) {
    return processEventsUntil([&] { return router().location() == QLatin1String(path); });
  }
  // The text of the first item named so, under the first item named `under` if given; both are
  // looked up each time, as a list's rows are remade with each read.
  QString text(const QString& name, const QString& under = {}) {
    QQuickItem* parent = under.isEmpty() ? nullptr : item(under);
    if (!under.isEmpty() && !parent) return {};
    QQuickItem* found = item(name, parent);
    return found ? found->property("text").toString() : QString();
  }
  bool shows(const QString& name, const QString& part, const QString& under = {}) {
    return processEventsUntil([&] { return text(name, under).contains(part); });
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

// The demo shop's three sales of today (191,50 DH, one partly on credit for 81,50 DH) read on the
// desk's dashboard, then on the phone's after the window narrows; the dashboard outlives the
// resize both ways.
TEST_F(HomeFlowTest, ANewcomerReadsBothDashboardsAfterAFewSales) {
  awaitTask(seedDemoSales(*stage), 30000);
  router().go(QStringLiteral("/home"));
  EXPECT_TRUE(shows(QStringLiteral("keyFigureValue"), QStringLiteral("191,50"), QStringLiteral("keyFigure0")));
  EXPECT_TRUE(shows(QStringLiteral("keyFigureValue"), QStringLiteral("3"), QStringLiteral("keyFigure1")));
  EXPECT_TRUE(shows(QStringLiteral("watchValue_debts"), QStringLiteral("81,50")));

  window.resize(390, 820);
  EXPECT_TRUE(gone(QStringLiteral("keyFigure0")));
  EXPECT_TRUE(shows(QStringLiteral("revenueText"), QStringLiteral("191,50")));
  EXPECT_TRUE(shows(QStringLiteral("watchValue_debts"), QStringLiteral("81,50")));
  click(QStringLiteral("newSaleRow"));
  EXPECT_TRUE(at("/pos"));

  router().go(QStringLiteral("/home"));
  window.resize(1366, 820);
  EXPECT_TRUE(shows(QStringLiteral("keyFigureValue"), QStringLiteral("191,50"), QStringLiteral("keyFigure0")));
}

}  // namespace
