/*
 * Runs the on-screen preview and the QML item capture in real Quick windows. The preview is
 * compared with the picture rendered for printing, both reduced to black and white dots. The
 * capture tests count the waits between tries, using a sleeper that records them and returns at
 * once.
 */
#include "shared/printing/quick/printable_preview.h"

#include <QtGui/QPainter>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlEngineExtensionPlugin>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>

#include <gtest/gtest.h>

#include "shared/printing/mono_bitmap.h"
#include "shared/printing/quick/quick_item_boundary.h"
#include "tests/support/event_loop.h"

// Pulls in the statically linked QML plugin, without which the import of Talvorin.Printing in the
// test's QML would not resolve.
Q_IMPORT_QML_PLUGIN(Talvorin_PrintingPlugin)

namespace {

// A 288-wide ticket: a black bar across the top and a box lower down.
class TicketView final : public PrintableView {
 public:
  qreal logicalWidth() const override { return 288; }
  qreal heightForWidth(qreal) const override { return height; }
  void paint(QPainter& p, qreal width) const override {
    p.fillRect(QRectF(0, 0, width, height), Qt::white);
    p.fillRect(QRectF(0, 0, width, 20), Qt::black);
    p.fillRect(QRectF(100, 60, 40, 30), Qt::black);
  }
  // Public so that a test can change it; the preview notices only when changed is emitted as well.
  qreal height = 120;
};

// The vector is held by reference and must outlive the sleeper.
Sleeper recording(std::vector<int>& waits) {
  return [&waits](int ms) -> QCoro::Task<void> {
    waits.push_back(ms);
    co_return;
  };
}

TEST(PrintablePreviewTest, ShowsTheViewAtItsOwnSizeAndFollowsItsChanges) {
  QQuickView window;
  TicketView ticket;
  window.setInitialProperties({{QStringLiteral("ticket"), QVariant::fromValue<QObject*>(&ticket)}});
  window.setSource(QUrl(QStringLiteral("data:text/plain,")));
  QQmlComponent component(window.engine());
  component.setData("import QtQuick\nimport Talvorin.Printing\nPrintablePreview { }",
                    QUrl(QStringLiteral("qrc:/preview.qml")));
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  std::unique_ptr<QObject> object(component.create());
  auto* preview = qobject_cast<PrintablePreview*>(object.get());
  ASSERT_NE(preview, nullptr);
  preview->setView(&ticket);
  EXPECT_EQ(preview->implicitWidth(), 288);
  EXPECT_EQ(preview->implicitHeight(), 120);
  ticket.height = 200;
  emit ticket.changed();
  EXPECT_EQ(preview->implicitHeight(), 200);

  preview->setParentItem(window.contentItem());
  // Width 288 equals the view's logical width, so the screen and the print at ratio 1 use the same
  // layout.
  preview->setSize(QSizeF(288, 200));
  window.resize(288, 200);
  window.show();
  const QImage onScreen = window.grabWindow();
  ASSERT_FALSE(onScreen.isNull());
  // The same drawing as the printed picture.
  const MonoBitmap shown = MonoBitmap::of(onScreen, 288);
  const MonoBitmap printed = MonoBitmap::of(renderPrintable(ticket, 1), 288);
  EXPECT_EQ(shown, printed);
}

TEST(QuickItemBoundaryTest, AnItemIsGrabbedAfterAFrameAtThePixelRatio) {
  QQuickView window;
  window.setSource(QUrl(QStringLiteral("data:text/plain,")));
  QQmlComponent component(window.engine());
  component.setData(
      "import QtQuick\nRectangle { width: 100; height: 40; color: 'white';"
      " Rectangle { width: 50; height: 40; color: 'black' } }",
      QUrl(QStringLiteral("qrc:/item.qml")));
  std::unique_ptr<QObject> object(component.create());
  auto* item = qobject_cast<QQuickItem*>(object.get());
  ASSERT_NE(item, nullptr);
  // An item without a window is not attached and could not be captured.
  item->setParentItem(window.contentItem());
  window.resize(100, 40);
  window.show();
  std::vector<int> waits;
  auto captured = awaitTask(captureWithRetries(boundaryOf(item), 1.5, recording(waits)));
  ASSERT_TRUE(captured.has_value());
  // 100 x 40 at ratio 1.5 gives 150 x 60 pixels.
  EXPECT_EQ(captured->size(), QSize(150, 60));
  const MonoBitmap bitmap = MonoBitmap::of(*captured, 150);
  // The black half ends at pixel 75 (50 x 1.5), so column 10 is black and column 120 white.
  EXPECT_TRUE(bitmap.dot(10, 30));
  EXPECT_FALSE(bitmap.dot(120, 30));
  // No wait was recorded, so the first try succeeded.
  EXPECT_TRUE(waits.empty());
}

TEST(QuickItemBoundaryTest, AnItemThatIsGoneOrNeverShownGivesNothing) {
  std::vector<int> waits;
  auto item = std::make_unique<QQuickItem>();
  auto boundary = boundaryOf(item.get());
  // Not in a window: every try fails, each followed by its wait.
  EXPECT_FALSE(awaitTask(captureWithRetries(boundary, 2, recording(waits))).has_value());
  EXPECT_EQ(waits, (std::vector<int>{300, 300, 300, 300}));
  // The boundary outlives its item here and must notice that it is gone.
  item.reset();
  EXPECT_FALSE(boundary->attached());
}

}  // namespace
