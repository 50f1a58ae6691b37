// The till as a cashier uses it, on screen: a tap and a scan put products in the cart, the
// stepper raises a quantity, a ticket discount is typed, a customer is picked, the ticket is
// parked and resumed, and the drawer's pulse reaches the receipt printer.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/app_database.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/parked_tickets.h"
#include "features/pos/application/pos_providers.h"
#include "features/registers/application/pos_products.h"
#include "l10n/app_localizations.h"
#include "l10n/qml/l10n.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/tcp_listener_test.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sales_world.h"
#include "tests/support/event_loop.h"

namespace {

using namespace SalesWorld;

class TillFlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool prepared = (prepareQuick(), true);
    (void)prepared;
  }

  void SetUp() override {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'772'708'400'000)));
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      seed(tx);
      addProduct(tx, "cola", 700, [](ProductsCompanion& p) {
        p.nameFr = QStringLiteral("Coca-Cola 33 cl");
        p.barcode = QStringLiteral("6111000000017");
      });
      setLevel(tx, "cola", kDepot, 48000, 0);
      addProduct(tx, "tea", 2450, [](ProductsCompanion& p) { p.nameFr = QStringLiteral("Thé vert"); });
      setLevel(tx, "tea", kDepot, 12000, 0);
      addCustomer(tx, "samira", QStringLiteral("Samira"));
    }));
    auth->setSession(AuthSession{userIn(kStore)});
    awaitTask(db->writeSetting(QStringLiteral("pos.parkTickets"), QStringLiteral("1")));
    L10n::instance().setLanguage(language());
    if (language() != QLatin1String("fr")) awaitTask(c.get(preferencesProvider).changeLocale(language()));
    app = wireAppContext(c);
    AppContext::setInstance(app.get());

    prepareEngine(engine);
    QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) ADD_FAILURE() << w.toString().toStdString();
    });
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/talvorin/tests/TillHarness.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    window.reset(
        qobject_cast<QQuickWindow*>(component.createWithInitialProperties({{QStringLiteral("language"), language()}})));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override {
    window.reset();
    AppContext::setInstance(nullptr);
    L10n::instance().setLanguage(QStringLiteral("fr"));
  }

  virtual QString language() const { return QStringLiteral("fr"); }

  // Through the visual tree: items made by loaders are not always QObject children.
  static QQuickItem* visibleIn(QQuickItem* at, const QString& name) {
    if (!at || !at->isVisible()) return nullptr;
    if (at->objectName() == name) return at;
    for (QQuickItem* child : at->childItems())
      if (QQuickItem* found = visibleIn(child, name)) return found;
    return nullptr;
  }
  QQuickItem* item(const QString& name) {
    return visibleIn(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(),
                     name);
  }
  bool shows(const QString& name) { return item(name) != nullptr; }
  void click(const QString& name) {
    QQuickItem* target = nullptr;
    const bool found = processEventsUntil([&] { return (target = item(name)) != nullptr; });
    if (!found) {
      QObject* state = window->findChild<QObject*>(QStringLiteral("tillState"));
      ADD_FAILURE() << "wide " << (state ? state->property("wide").toBool() : false) << " width "
                    << (state ? state->property("width").toDouble() : -1);
      window->grabWindow().save(QStringLiteral("/tmp/till_flow.png"));
    }
    ASSERT_TRUE(found) << name.toStdString();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
  }
  const std::vector<CartLine>& lines() { return c.get(cartProvider).value(); }
  // The scene rectangle of a shown item.
  static QRectF sceneRect(QQuickItem* at) { return at->mapRectToScene(QRectF(0, 0, at->width(), at->height())); }
  // The texts of the shown buttons under an item (the overlay included from the root).
  static void buttonTexts(QQuickItem* at, QStringList& out) {
    if (!at || !at->isVisible()) return;
    if (at->inherits("QQuickAbstractButton")) out << at->property("text").toString();
    for (QQuickItem* child : at->childItems()) buttonTexts(child, out);
  }
  QStringList buttonTexts() {
    QStringList out;
    buttonTexts(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem(), out);
    return out;
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  std::unique_ptr<AppContext> app;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(TillFlowTest, ACashierSellsParksResumesAndOpensTheDrawer) {
  // A tap on a tile.
  click(QStringLiteral("tillProduct_tea"));
  ASSERT_TRUE(processEventsUntil([&] { return lines().size() == 1; }));
  EXPECT_EQ(lines()[0].productId, "tea");

  // A keyboard scanner types the code and Enter into the search field.
  click(QStringLiteral("tillSearch"));
  for (const char c : std::string("6111000000017")) QTest::keyClick(window.get(), c);
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return lines().size() == 2; }));
  EXPECT_EQ(lines()[1].productId, "cola");
  // The field emptied itself: once its pause is over, every product shows again.
  QTest::qWait(400);
  EXPECT_EQ(window->findChild<QObject*>(QStringLiteral("tillState"))->property("search").toString(), "");

  // The stepper.
  click(QStringLiteral("cartPlus"));
  ASSERT_TRUE(processEventsUntil([&] { return lines()[0].qtyMilli == 2000; }));

  // A ticket discount of 10,00, the kind the ticket had (an amount).
  click(QStringLiteral("cartChip_discount"));
  ASSERT_TRUE(processEventsUntil([&] { return shows(QStringLiteral("discountField")); }));
  for (const char c : std::string("10")) QTest::keyClick(window.get(), c);
  click(QStringLiteral("discountSave"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(cartExtrasProvider).value().discountValue == 1000; }));
  EXPECT_FALSE(c.get(cartExtrasProvider).value().discountIsPercent);

  // A customer from the picker.
  click(QStringLiteral("cartChip_customer"));
  click(QStringLiteral("customerRow"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(cartExtrasProvider).value().customerName == "Samira"; }));

  // Parked under the customer's name, then resumed from the app bar.
  ASSERT_TRUE(processEventsUntil([&] { return !shows(QStringLiteral("customerRow")); }));
  click(QStringLiteral("parkButton"));
  click(QStringLiteral("parkConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(parkedTicketsProvider).value().size() == 1; }));
  EXPECT_EQ(c.get(parkedTicketsProvider).value()[0].label, "Samira");
  EXPECT_TRUE(lines().empty());
  click(QStringLiteral("tillParked"));
  click(QStringLiteral("parkedTicket"));
  ASSERT_TRUE(processEventsUntil([&] { return lines().size() == 2; }));
  EXPECT_TRUE(c.get(parkedTicketsProvider).value().empty());
  EXPECT_EQ(c.get(cartExtrasProvider).value().discountValue, 1000);

  // The drawer, through the receipt printer on the network.
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  PrinterConfig receipt;
  receipt.kind = PrinterKind::network;
  receipt.address = QStringLiteral("127.0.0.1:%1").arg(printer.port());
  awaitTask(c.get(printerConfigProvider).save(receipt));
  click(QStringLiteral("tillDrawer"));
  ASSERT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }, 5000));
  EXPECT_TRUE(printer.jobs[0].contains("\x1b\x70"));
}

// The naming dialog of a parked ticket: its field is labelled and hints at a name once emptied.
TEST_F(TillFlowTest, TheParkDialogLabelsItsFieldAndHintsAtAName) {
  c.get(cartProvider).addFree(QStringLiteral("Article"), 700);
  click(QStringLiteral("parkButton"));
  QQuickItem* name = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (name = item(QStringLiteral("parkName"))) != nullptr; }));
  const auto l = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  EXPECT_EQ(name->property("label").toString(), l->parkName());
  EXPECT_EQ(name->property("hint").toString(), l->parkNameHint());
  EXPECT_EQ(name->property("text").toString(), l->parkedDefaultName(1));
  name->setProperty("text", QString());
  click(QStringLiteral("parkConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(parkedTicketsProvider).value().size() == 1; }));
  EXPECT_EQ(c.get(parkedTicketsProvider).value()[0].label, l->parkedDefaultName(1));
}

// Deleting a parked ticket asks first, in the catalogue's words: "Annuler" keeps it,
// "Supprimer" deletes it and the sheet stays on the shorter list.
TEST_F(TillFlowTest, DeletingAParkedTicketAsksInTheCataloguesWords) {
  c.get(cartProvider).addFree(QStringLiteral("Article"), 700);
  click(QStringLiteral("parkButton"));
  click(QStringLiteral("parkConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(parkedTicketsProvider).value().size() == 1; }));
  click(QStringLiteral("tillParked"));
  click(QStringLiteral("parkedDelete"));
  // Open once a cancel button shows, in whatever words.
  ASSERT_TRUE(processEventsUntil([&] {
    const QStringList shown = buttonTexts();
    return shown.contains(QStringLiteral("Annuler")) || shown.contains(QStringLiteral("Cancel"));
  })) << buttonTexts().join(QLatin1Char('|')).toStdString();
  processEventsUntil([] { return false; }, 200);
  const QStringList buttons = buttonTexts();
  EXPECT_TRUE(buttons.contains(QStringLiteral("Supprimer"))) << buttons.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("Annuler"))) << buttons.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(buttons.contains(QStringLiteral("OK"))) << buttons.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel"))) << buttons.join(QLatin1Char('|')).toStdString();
  click(QStringLiteral("parkedDeleteCancel"));
  ASSERT_TRUE(processEventsUntil([&] { return !shows(QStringLiteral("parkedDeleteConfirm")); }));
  EXPECT_EQ(c.get(parkedTicketsProvider).value().size(), 1u);
  click(QStringLiteral("parkedDelete"));
  click(QStringLiteral("parkedDeleteConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return c.get(parkedTicketsProvider).value().empty(); }));
  EXPECT_TRUE(processEventsUntil([&] { return shows(QStringLiteral("parkedEmpty")); }));
}

// The cart's chips at desk width: each one stands whole inside the panel, however many the
// ticket holds.
TEST_F(TillFlowTest, EveryCartChipStandsWholeInsideThePanel) {
  CartExtras extras;
  extras.tableName = QStringLiteral("Table 12");
  extras.customerId = QStringLiteral("samira");
  extras.customerName = QStringLiteral("Samira Bennani");
  extras.note = QStringLiteral("Livrer à 18 h");
  extras.sellerName = QStringLiteral("Yassine");
  c.get(cartExtrasProvider).set(extras);
  QQuickItem* panel = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (panel = item(QStringLiteral("cartPanel"))) != nullptr; }));
  ASSERT_TRUE(processEventsUntil([&] { return shows(QStringLiteral("cartChip_table")); }));
  processEventsUntil([] { return false; }, 200);
  const QRectF room = sceneRect(panel);
  for (const char* key : {"table", "customer", "discount", "comment", "seller"}) {
    QQuickItem* chip = item(QStringLiteral("cartChip_") + QLatin1String(key));
    ASSERT_TRUE(chip) << key;
    const QRectF at = sceneRect(chip);
    EXPECT_GE(at.left(), room.left()) << key;
    EXPECT_LE(at.right(), room.right()) << key;
  }
}

// The ticket's comment is typed with the keys; a change of the ticket meanwhile (another line,
// a re-read after a commit) leaves what is being typed, and Save stores it.
TEST_F(TillFlowTest, TheCommentBeingTypedSurvivesAChangeOfTheTicket) {
  CartExtras extras;
  extras.note = QStringLiteral("Livrer");
  c.get(cartExtrasProvider).set(extras);
  // The chips settle on their new widths first.
  ASSERT_TRUE(processEventsUntil([&] { return shows(QStringLiteral("cartChip_comment")); }));
  processEventsUntil([] { return false; }, 300);
  click(QStringLiteral("cartChip_comment"));
  QQuickItem* field = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (field = item(QStringLiteral("commentField"))) != nullptr; }));
  ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }));
  for (const char ch : std::string(" vite")) QTest::keyClick(window.get(), ch);
  c.get(cartProvider).addFree(QStringLiteral("Article"), 700);
  QTest::keyClick(window.get(), '!');
  processEventsUntil([] { return false; }, 100);
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("Livrer vite!"));
  QStringList shown = buttonTexts();
  ASSERT_TRUE(shown.contains(QStringLiteral("Enregistrer"))) << shown.join(QLatin1Char('|')).toStdString();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return !shows(QStringLiteral("commentField")); }));
  EXPECT_EQ(c.get(cartExtrasProvider).value().note, QStringLiteral("Livrer"));
}

// The till's menu is as wide as its longest entry: the full-screen switch reads whole.
TEST_F(TillFlowTest, TheTillMenuIsAsWideAsItsLongestEntry) {
  click(QStringLiteral("tillMenu"));
  QQuickItem* entry = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (entry = item(QStringLiteral("tillMenuFullScreen"))) != nullptr; }));
  processEventsUntil([] { return false; }, 300);
  EXPECT_GE(entry->width() + 0.5, entry->implicitWidth()) << entry->property("text").toString().toStdString();
  QQuickItem* label = entry->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(label);
  EXPECT_GE(label->width() + 0.5, label->implicitWidth());
}

// The free product sheet, from the free-amount tab's note button: a typed price and a note
// make one free line named after the note, with the shop's currency beside the price.
TEST_F(TillFlowTest, TheFreeProductSheetAddsANamedLine) {
  QQuickItem* page = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (page = item(QStringLiteral("posPage"))) != nullptr; }));
  QMetaObject::invokeMethod(page, "open", Q_ARG(QVariant, QStringLiteral("freeProduct")));
  QQuickItem* price = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (price = item(QStringLiteral("freeProductPrice"))) != nullptr; }));
  QStringList texts;
  for (QQuickItem* child : price->childItems()) texts << child->property("text").toString();
  EXPECT_TRUE(texts.contains(QStringLiteral("DH"))) << texts.join(QLatin1Char('|')).toStdString();
  price->forceActiveFocus();
  for (const char k : std::string("12,5")) QTest::keyClick(window.get(), k);
  QQuickItem* note = item(QStringLiteral("freeProductNote"));
  ASSERT_TRUE(note);
  note->forceActiveFocus();
  for (const char k : std::string("Gravure")) QTest::keyClick(window.get(), k);
  click(QStringLiteral("freeProductAdd"));
  ASSERT_TRUE(processEventsUntil([&] { return lines().size() == 1; }));
  EXPECT_EQ(lines()[0].name, "Gravure");
  EXPECT_EQ(lines()[0].unitPrice, 1250);
  EXPECT_TRUE(processEventsUntil([&] { return !shows(QStringLiteral("freeProductPrice")); }));
}

// The same till in Arabic.
class ArabicTillFlowTest : public TillFlowTest {
 protected:
  QString language() const override { return QStringLiteral("ar"); }
};

// At phone width the bar's item count shares its row with a long charge label: it reads whole.
TEST_F(ArabicTillFlowTest, ThePhoneBarsItemCountReadsWhole) {
  window->resize(390, 844);
  CartController& cart = c.get(cartProvider);
  for (qint64 price : {700, 2450, 12500, 99900}) cart.addFree(QStringLiteral("Article"), price);
  QQuickItem* items = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return (items = item(QStringLiteral("cartBarItems"))) != nullptr; }));
  QQuickItem* label = items->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(label);
  processEventsUntil([] { return false; }, 200);
  EXPECT_GE(label->width() + 0.5, label->implicitWidth()) << items->property("text").toString().toStdString();
  EXPECT_GE(items->width() + 0.5, items->implicitWidth());
}

}  // namespace
