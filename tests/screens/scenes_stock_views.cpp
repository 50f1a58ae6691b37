// The shared stock views: avatars, stock badges and document tiles, the scan field, the
// product picker sheet, the camera scanner without a camera, and the product CSV menu. They
// are drawn on a board of their own laid over the running application, on the demo catalogue.

#include <QtCore/QMetaObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include "app/app_runtime.h"
#include "core/container/service_container.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_views/document_tile_look.h"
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
    // The pictures of the document tiles start at them, once the column is laid out.
    property bool toDocuments: false
    function showDocuments() { board.toDocuments = true }
    function typeInSearch(text) {
        search.forceInputFocus()
        search.input.text = text
        search.input.textEdited()
    }

    ProductPicker { id: picker }
    BarcodeScanner { id: scanner }

    Flickable {
        id: flick
        anchors.fill: parent
        contentY: board.toDocuments ? Math.max(0, Math.min(documentBox.y + 16, contentHeight - height)) : 0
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

            Rectangle {
                id: documentBox
                Layout.fillWidth: true
                Layout.maximumWidth: 760
                implicitHeight: documentList.implicitHeight
                radius: 12
                color: TvThemeX.colors.surface
                border.color: TvThemeX.tv.line
                ColumnLayout {
                    id: documentList
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: board.documents
                        delegate: DocumentTile {
                            required property var modelData
                            Layout.fillWidth: true
                            tile: modelData
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.maximumWidth: 560
                spacing: 0
                StockFactRow { Layout.fillWidth: true; label: "Dépôt principal"; badge: "Par défaut"; value: "24" }
                StockFactRow { Layout.fillWidth: true; label: "Réserve"; value: "6" }
                StockFactRow { Layout.fillWidth: true; label: "Stock total"; value: "30"; emphasis: true }
            }
        }
    }
}
)QML";

// A draft entry without number, a cancelled exit, an exit without reason, a validated transfer
// and a delivery with a long supplier name.
QVariantList documentMaps() {
  // Fills the fields that all five documents share; the lines after it add what sets each one
  // apart.
  const auto item = [](const char* type, const char* status, std::optional<QString> number, int lines) {
    DocumentListItem i;
    // The id joins type and status, as in "entrydraft". The five pairs differ, so the ids do too;
    // a second draft exit would need an id of its own.
    i.document.id = QString::fromLatin1(type) + QString::fromLatin1(status);
    i.document.type = QString::fromLatin1(type);
    i.document.status = QString::fromLatin1(status);
    i.document.number = std::move(number);
    // A fixed time instead of the clock keeps the text of the tiles the same from run to run.
    i.document.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 41));
    i.depotName = QStringLiteral("Dépôt principal");
    i.lineCount = lines;
    return i;
  };
  // With std::nullopt the document has no number at all, which is not the same as an empty one.
  // Both drafts here are made this way.
  DocumentListItem entry = item("entry", "draft", std::nullopt, 2);
  entry.document.partyName = QStringLiteral("Atlas Distribution");
  DocumentListItem exit = item("exit", "cancelled", QStringLiteral("BS-2026-0004"), 1);
  exit.document.reason = QStringLiteral("damage");
  // The barest case: no number, no reason, no party and zero lines, to show what the tile puts in
  // their place.
  DocumentListItem plainExit = item("exit", "draft", std::nullopt, 0);
  DocumentListItem transfer = item("transfer", "validated", QStringLiteral("BT-2026-0001"), 12);
  // The transfer is the one document with a target depot, and it alone has a validation time that
  // differs from its creation time.
  transfer.targetName = QStringLiteral("Réserve du magasin");
  transfer.document.validatedAt = QDateTime(QDate(2026, 3, 6), QTime(18, 5));
  DocumentListItem delivery = item("delivery", "validated", QStringLiteral("BL-2026-0012"), 3);
  delivery.document.partyName = QStringLiteral("Société de distribution alimentaire du Nord et de l'Oriental");
  QVariantList out;
  // The repeater keeps the list's order, so this is also the order of the tiles from top to
  // bottom.
  for (const DocumentListItem& i : {entry, exit, plainExit, transfer, delivery}) out << documentTileMap(i);
  return out;
}

// Takes a snapshot of the products as the provider holds them now. The board gets plain maps, so
// later changes to the catalogue do not reach it, and the catalogue must be seeded before this is
// called.
QVariantList productMaps(ScreenStage& stage) {
  QVariantList out;
  for (const ProductWithStock& row : ProductLists::items(stage.container().get(allProductsProvider).value()))
    out << productRowMap(row);
  return out;
}

// Lays the board over the application and hands it the demo rows.
QQuickItem* showBoard(ScreenStage& stage) {
  QQmlEngine* engine = stage.runtime().engine();
  // The window is reached through the root item, which may be null, so the root is tested before
  // it is asked.
  QQuickWindow* window = stage.runtime().root() ? stage.runtime().root()->window() : nullptr;
  // Failures in this function give null and do not throw. The callers have to allow for that, as
  // call() and the first scene do.
  if (!engine || !window) return nullptr;
  // The window owns the component at first, so the early returns below do not leak it. Once the
  // board exists, ownership passes to the board.
  auto* component = new QQmlComponent(engine, window);
  // The source is the string above. The address just gives the component a name for error messages
  // and a base for relative paths.
  component->setData(kBoard, QUrl(QStringLiteral("qrc:/talvorin/screens/StockViewsBoard.qml")));
  // Anything but ready counts as failure here. The error text is logged because a mistake in the
  // embedded QML shows up at run time, not when the program is built.
  if (!component->isReady()) {
    qWarning("%s", qPrintable(component->errorString()));
    return nullptr;
  }
  // The lists are handed over as initial properties, so the repeaters have their full models when
  // creation completes and the board does not appear empty first. The keys must match the property
  // names in the QML.
  auto* board = qobject_cast<QQuickItem*>(component->createWithInitialProperties(
      {{QStringLiteral("products"), productMaps(stage)}, {QStringLiteral("documents"), documentMaps()}},
      engine->rootContext()));
  if (!board) return nullptr;
  // It goes with the root view, before the theme it reads.
  board->setParent(stage.runtime().root());
  component->setParent(board);
  // The visual parent is separate from the owner set above: the root view decides how long the
  // board lives, the window's content item is where it is drawn. Without a visual parent it would
  // not appear.
  board->setParentItem(window->contentItem());
  // The size is copied once, not bound, so the board does not follow a later resize of the window.
  board->setSize(window->contentItem()->size());
  // Raises the board above its siblings in the content item, the application's root view among
  // them.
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
  // The returned ids are dropped because the board reads its rows from the products provider. The
  // wait still matters: the board takes its snapshot right after.
  co_await seed;
  co_return showBoard(stage);
}

// Runs one of the board's functions that take no argument, by name. A null board is passed over
// quietly, so the scenes can hand on the result of boardOverCatalogue unchecked.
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
                   // This function takes an argument, so call() does not serve, and the text
                   // travels as a QVariant to match the untyped QML parameter. Setting a field's
                   // text from code does not emit textEdited, which is why the QML function emits
                   // it itself.
                   if (item)
                     QMetaObject::invokeMethod(item, "typeInSearch", Q_ARG(QVariant, QStringLiteral("thé vert")));
                 }});

// The document tiles (draft, cancelled, validated; long names cut) and the fact rows of the
// product detail body.
TV_SCREEN_SCENE({.name = QStringLiteral("stock_documents"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto board = boardOverCatalogue(stage);
                   // The function sets a flag, and the scroll position is bound to it, so the
                   // position is worked out again as the layout settles. It is limited to the
                   // content: with the documents at 700, content 1400 high and a view of 900, the
                   // target 716 is cut to 500. If the content were 800 high, the limit of -100
                   // would become 0.
                   call(co_await board, "showDocuments");
                 }});

TV_SCREEN_SCENE({.name = QStringLiteral("product_picker"),
                 .dark = true,
                 .settleMs = 900,
                 .before = {},
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto board = boardOverCatalogue(stage);
                   // The picker is opened over the board, which it receives as its argument in the
                   // QML function; the list's item shows that the sheet is up.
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
                   // The same scanner object serves both scanner scenes. This function starts a
                   // single scan, and with no camera the item to wait for is the error.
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
                   // The continuous mode also takes a callback, which the board's QML function
                   // supplies: it answers a code with a tick and the code itself. C++ therefore
                   // passes no argument here.
                   call(co_await board, "scanContinuously");
                   // Waiting for the button, not the error, ties the scene to what sets this mode
                   // apart.
                   waitForItem(stage, QStringLiteral("scanDone"));
                 }});
