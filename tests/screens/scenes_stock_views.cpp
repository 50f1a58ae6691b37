// The shared stock views: avatars, stock badges and document tiles, the scan field, the
// product picker sheet, the camera scanner without a camera, and the product CSV menu. They
// are drawn on a board of their own laid over the running application, on the demo catalogue.

#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "core/app/app_runtime.h"
#include "core/container/service_container.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_views/product_look.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// The board: the views in a column, over the application.
const char kBoard[] = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme

Rectangle {
    id: board
    objectName: "stockViewsBoard"
    color: TvThemeX.tv.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    property var products: []
    property var documents: []

    function pickProduct() { picker.pickProduct(board) }
    function scanBarcode() { scanner.scanBarcode(board) }
    function scanContinuously() { scanner.scanContinuously(board, code => "✓ " + code) }
    function typeInSearch(text) {
        search.forceInputFocus()
        search.input.text = text
        search.input.textEdited()
    }

    ProductPicker { id: picker }
    BarcodeScanner { id: scanner }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16

            ScanSearchField {
                id: search
                objectName: "boardSearch"
                Layout.fillWidth: true
                Layout.maximumWidth: 560
            }
            ScanSearchField {
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                denseHeight: 40
                hint: L10n.pickProduct
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: board.products
                    delegate: Rectangle {
                        required property var modelData
                        width: 168
                        height: 150
                        radius: 12
                        color: TvThemeX.colors.surface
                        border.color: TvThemeX.tv.line
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 6
                            ProductAvatar {
                                name: modelData.name
                                imagePath: modelData.imagePath
                                product: modelData
                                size: 44
                            }
                            TvText {
                                Layout.fillWidth: true
                                text: modelData.name
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                textStyle: TvThemeX.text.bodyMedium
                            }
                            StockQtyBadge {
                                Layout.alignment: Qt.AlignRight
                                row: modelData
                            }
                        }
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 12
                ProductAvatar { name: "Boissons"; toneKey: "cat-boissons"; size: 50 }
                ProductAvatar { name: "café au lait"; size: 30 }
                ProductAvatar { name: "  pain "; size: 40 }
                ProductAvatar { name: "خبز أبيض"; size: 44 }
                ProductAvatar { name: "🍎 pomme"; size: 44 }
                ProductAvatar { name: "Huile d'olive"; size: 88 }
                ProductAvatar { name: "Photo perdue"; imagePath: "p_0.jpg"; size: 44 }
            }
        }
    }
}
)QML";

QVariantList productMaps(ScreenStage& stage) {
  QVariantList out;
  for (const ProductWithStock& row : ProductLists::items(stage.container().get(allProductsProvider).value()))
    out << productRowMap(row);
  return out;
}

// Lays the board over the application and hands it the demo rows.
QQuickItem* showBoard(ScreenStage& stage) {
  QQmlEngine* engine = stage.runtime().engine();
  QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
  if (!engine || !window) return nullptr;
  auto* component = new QQmlComponent(engine, window);
  component->setData(kBoard, QUrl(QStringLiteral("qrc:/talvorin/screens/StockViewsBoard.qml")));
  if (!component->isReady()) {
    qWarning("%s", qPrintable(component->errorString()));
    return nullptr;
  }
  auto* board = qobject_cast<QQuickItem*>(component->createWithInitialProperties(
      {{QStringLiteral("products"), productMaps(stage)}}, engine->rootContext()));
  if (!board) return nullptr;
  // It goes with the root view, before the theme it reads.
  board->setParent(stage.runtime().root());
  component->setParent(board);
  board->setParentItem(window->contentItem());
  board->setSize(window->contentItem()->size());
  board->setZ(1000);
  return board;
}

}  // namespace

namespace {

// The demo shop with its catalogue, signed in, and the board on top.
QCoro::Task<QQuickItem*> boardOverCatalogue(ScreenStage& stage) {
  auto signup = signUpDemoShop(stage);
  co_await signup;
  auto seed = seedDemoProducts(stage);
  co_await seed;
  co_return showBoard(stage);
}

void call(QQuickItem* board, const char* function) {
  if (board) QMetaObject::invokeMethod(board, function);
}

}  // namespace

// Avatars (a photo, initials on tones, a product's own colour, a missing photo), stock badges
// (plenty, low, out, by the kilogram, untracked) and the scan field with a search typed.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_views"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto board = boardOverCatalogue(stage);
                   QQuickItem* item = co_await board;
                   if (item)
                     QMetaObject::invokeMethod(item, "typeInSearch", Q_ARG(QVariant, QStringLiteral("thé vert")));
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("product_picker"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto board = boardOverCatalogue(stage);
                   call(co_await board, "pickProduct");
                   waitForItem(stage, QStringLiteral("pickerList"));
                 }});

// A till without a camera: the scanner shows why it cannot scan.
TV_SCREEN_SCENE({.name = QStringLiteral("scanner_error"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto board = boardOverCatalogue(stage);
                   call(co_await board, "scanBarcode");
                   waitForItem(stage, QStringLiteral("scannerError"));
                 }});

// The continuous scanner, without a camera: its "Done" button at the bottom.
TV_SCREEN_SCENE({.name = QStringLiteral("scanner_continuous"),
                 .dark = false,
                 .settleMs = 700,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto board = boardOverCatalogue(stage);
                   call(co_await board, "scanContinuously");
                   waitForItem(stage, QStringLiteral("scanDone"));
                 }});
