#pragma once

// The running program for the flow tests: the real root view (AppRuntime, TalvorinApp.qml) and
// the real services on a database file in a temporary folder, the demo shop signed up and its
// catalogue seeded as the screenshot scenes do, the computer's printers and print dialog faked
// (the dialog keeps the PDF it was handed). A test drives it as a user would: it finds items by
// their object names, presses them and types into the focused field.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/router/router.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/pos/application/sale_providers.h"
#include "features/stock/presentation/scanner/barcode_decoder.h"
#include "l10n/app_localizations.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/system_printers.h"
#include "shared/printing/tcp_listener_test.h"
#include "tests/fakes/fake_system_printing.h"
#include "tests/screens/demo_products.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

// The texts shown under an item, in tree order (none for no item).
inline QStringList shownTexts(QQuickItem* under) {
  QStringList out;
  const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
    if (!at || !at->isVisible() || at->opacity() == 0) return;
    const QVariant text = at->property("text");
    if (text.isValid() && !text.toString().isEmpty()) out << text.toString();
    for (QQuickItem* child : at->childItems()) walk(child);
  };
  walk(under);
  return out;
}

class AppFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool prepared = (prepareQuick(), true);
    (void)prepared;
    // A text shown by a key the catalogue lacks (L10n.messages.text) fails the flow too.
    static const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
          if (type == QtWarningMsg && context.category && qstrcmp(context.category, "qml.l10n") == 0)
            ADD_FAILURE() << message.toStdString();
          if (previous) previous(type, context, message);
        });
  }

  void SetUp() override {
    startProgram();
    if (HasFatalFailure()) return;
    ServiceContainer& c = runtime->container();
    awaitTask(c.read(preferencesProvider)->changeLocale(QStringLiteral("fr")));
    stage = std::make_unique<ScreenStage>(*runtime, QStringLiteral("fr"));
    // The stored session is restored first, as at every start.
    processEventsUntil([] { return false; }, 100);
    awaitTask(signUpDemoShop(*stage), 30000);
    ASSERT_TRUE(c.get(authControllerProvider).currentUser().has_value());
    products = awaitTask(seedDemoProducts(*stage), 30000);
  }

  // A test's own services (fakes of the start-up services), put in before the program starts.
  virtual void beforeStart(ServiceContainer&) {}

  // The program on a fresh device in its window, on its first page: nobody signed up yet.
  void startProgram() {
    window.resize(1366, 820);
    window.show();
    runtime = std::make_unique<AppRuntime>(&window);
    ServiceContainer& c = runtime->container();
    c.override(splashMinDurationProvider, std::make_shared<int>(0));
    printing->dialogConfirms = true;
    c.override(systemPrintingProvider, std::static_pointer_cast<SystemPrinting>(printing));
    beforeStart(c);
    QObject::connect(runtime->engine(), &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) ADD_FAILURE() << w.toString().toStdString();
    });
    StartupOptions options;
    options.crashLogFolder = folder.path();
    options.databasePath = folder.filePath(QStringLiteral("talvorin.sqlite"));
    options.documentsFolder = folder.path();
    QString error;
    ASSERT_TRUE(runtime->start(options, &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    stage.reset();
    runtime.reset();
    stopCrashLog();
  }

  ServiceContainer& c() { return runtime->container(); }
  Router& router() { return *c().read(routerProvider); }
  AppDatabase& db() { return c().get(appDatabaseProvider); }
  AuthUser user() { return *c().get(authControllerProvider).currentUser(); }

  // The id of the till's payment method of that kind (empty when there is none).
  QString methodOfKind(const QString& kind) {
    for (const PaymentMethod& m : c().get(paymentMethodsProvider).value())
      if (m.kind == kind) return m.id;
    return {};
  }
  // The till's payment methods, as the till makes them on its first opening (French names).
  void paymentMethods() {
    awaitTask(ensurePaymentMethods(c(), *lookupAppLocalizations(QLocale(QStringLiteral("fr")))));
    ASSERT_TRUE(processEventsUntil([&] { return !methodOfKind(QStringLiteral("cash")).isEmpty(); }));
  }

  // Shown items, through the visual tree (items made by loaders and popups are not always QObject
  // children), from `under` or the whole window with its overlay. A list's delegates kept for
  // reuse stay visible items though nothing draws them: pick a row by what it shows.
  static void collect(QQuickItem* at, const QString& name, QList<QQuickItem*>& out) {
    if (!at || !at->isVisible() || at->opacity() == 0) return;
    if (at->objectName() == name) out << at;
    for (QQuickItem* child : at->childItems()) collect(child, name, out);
  }
  QQuickItem* top() {
    return window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem();
  }
  QList<QQuickItem*> items(const QString& name, QQuickItem* under = nullptr) {
    QList<QQuickItem*> found;
    collect(under ? under : top(), name, found);
    return found;
  }
  QQuickItem* item(const QString& name, QQuickItem* under = nullptr) { return items(name, under).value(0); }
  // Waits for the item to show; null when it does not.
  QQuickItem* waitFor(const QString& name, QQuickItem* under = nullptr, int timeoutMs = 10000) {
    QQuickItem* found = nullptr;
    processEventsUntil([&] { return (found = item(name, under)) != nullptr; }, timeoutMs);
    return found;
  }
  bool gone(const QString& name) {
    return processEventsUntil([&] { return item(name) == nullptr; });
  }
  // Where the item's centre is on screen once it has stopped moving and shows whole (a page or a
  // sheet coming in).
  // A target remade meanwhile (a list's row that moved) ends the wait.
  QPointF settledCentre(QQuickItem* item) {
    const QPointer<QQuickItem> target(item);
    const auto centre = [target] { return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)); };
    const auto opaque = [target] {
      for (QQuickItem* at = target; at; at = at->parentItem())
        if (at->opacity() < 1) return false;
      return true;
    };
    QPointF last = centre();
    int still = 0;
    processEventsUntil(
        [&] {
          if (!target) return true;
          const QPointF now = centre();
          still = now == last && opaque() ? still + 1 : 0;
          last = now;
          return still >= 10;
        },
        3000);
    return last;
  }
  // Scrolls the form that holds the item until the item shows, as the user would.
  QQuickItem* reveal(const QString& name) {
    QQuickItem* target = waitFor(name);
    if (!target) return nullptr;
    for (QQuickItem* at = target->parentItem(); at; at = at->parentItem()) {
      if (!at->inherits("QQuickFlickable")) continue;
      auto* content = at->property("contentItem").value<QQuickItem*>();
      const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
      const qreal most = std::max(0.0, at->property("contentHeight").toReal() - at->height());
      at->setProperty("contentY", std::clamp(y - (at->height() - target->height()) / 2, 0.0, most));
      break;
    }
    return target;
  }
  // A press at the item's centre, once it stands still.
  void click(QQuickItem* item) {
    ASSERT_TRUE(item);
    const QPointer<QQuickItem> target(item);
    settledCentre(target);
    ASSERT_TRUE(target) << "the item went before it could be pressed";
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  }
  void click(const QString& name, QQuickItem* under = nullptr) {
    QQuickItem* target = waitFor(name, under);
    if (!target && qEnvironmentVariableIsSet("TALVORIN_FLOW_GRAB"))
      window.grabWindow().save(qEnvironmentVariable("TALVORIN_FLOW_GRAB"));
    ASSERT_TRUE(target) << "nothing named " << name.toStdString() << " on screen at "
                        << router().location().toStdString();
    click(target);
  }
  // The text input inside a field (or the field itself).
  static QQuickItem* editable(QQuickItem* at) {
    if (!at || !at->isVisible()) return nullptr;
    if (at->property("cursorPosition").isValid()) return at;
    for (QQuickItem* child : at->childItems())
      if (QQuickItem* found = editable(child)) return found;
    return nullptr;
  }
  // Presses into the field's input and types over what it holds.
  void typeInto(const QString& name, const QString& text, QQuickItem* under = nullptr) {
    QQuickItem* input = editable(waitFor(name, under));
    ASSERT_TRUE(input) << "no field " << name.toStdString() << " on screen";
    click(input);
    ASSERT_TRUE(processEventsUntil([&] { return input->hasActiveFocus(); })) << name.toStdString();
    retype(text);
  }
  // Keys into the focused field, the way a keyboard (or a scanner) types them (ASCII text).
  void type(const QString& text) {
    for (const QChar ch : text) QTest::keyClick(&window, ch.toLatin1());
  }
  // Selects what the focused field holds and types over it.
  void retype(const QString& text) {
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    type(text);
  }
  // One key (Enter, Esc, F2) to whatever has the focus.
  void key(Qt::Key k) { QTest::keyClick(&window, k); }

  // The texts shown under an item (or in the whole window), in tree order.
  QStringList texts(QQuickItem* under = nullptr) { return shownTexts(under ? under : top()); }
  // The shown item of that name that shows the text; else the one whose parent (a list's
  // delegate holding the item and its texts side by side) shows it. Waits for it.
  QQuickItem* itemShowing(const QString& name, const QString& text, QQuickItem* under = nullptr) {
    const auto showing = [&](QQuickItem* at) {
      for (const QString& shown : texts(at))
        if (shown.contains(text)) return true;
      return false;
    };
    QQuickItem* found = nullptr;
    processEventsUntil([&] {
      const QList<QQuickItem*> candidates = items(name, under);
      for (QQuickItem* candidate : candidates)
        if (showing(candidate)) return (found = candidate) != nullptr;
      for (QQuickItem* candidate : candidates)
        if (candidate->parentItem() && showing(candidate->parentItem())) return (found = candidate) != nullptr;
      return false;
    });
    return found;
  }
  // A press on the shown text (a tab, a tile's label): what lies under it takes the press.
  void clickText(const QString& text, QQuickItem* under = nullptr) {
    QQuickItem* target = nullptr;
    const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
      if (!at || !at->isVisible() || at->opacity() == 0) return nullptr;
      if (at->property("text").toString() == text) return at;
      for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = find(child)) return found;
      return nullptr;
    };
    processEventsUntil([&] { return (target = find(under ? under : top())) != nullptr; });
    ASSERT_TRUE(target) << "no text " << text.toStdString() << " on screen";
    click(target);
  }
  bool showsText(const QString& text, QQuickItem* under = nullptr) {
    return processEventsUntil([&] {
      for (const QString& shown : texts(under))
        if (shown.contains(text)) return true;
      return false;
    });
  }

  // One value of the database (the first column of the first row; NULL when there is none).
  SqlValue value(const QString& sql, const SqlParams& params = {}) {
    return awaitTask(db().run<SqlValue>([sql, params](Db& d) {
      const std::optional<SqlRow> row = d.selectOne(sql, params);
      return row && row->size() > 0 ? row->at(0) : SqlValue{};
    }));
  }
  qint64 integer(const QString& sql, const SqlParams& params = {}) {
    const SqlValue v = value(sql, params);
    return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : 0;
  }
  QString text(const QString& sql, const SqlParams& params = {}) {
    const SqlValue v = value(sql, params);
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
  }

  // The receipt printer is the listener on this machine, speaking ESC/POS.
  void receiptPrinterAt(const TcpJobListener& listener, bool autoPrint) {
    PrinterConfigController& receipt = c().get(printerConfigProvider);
    ASSERT_TRUE(processEventsUntil([&] { return receipt.loaded(); }));
    awaitTask(receipt.save(receipt.value().copyWith({.kind = PrinterKind::network,
                                                     .address = QStringLiteral("127.0.0.1:%1").arg(listener.port()),
                                                     .autoPrint = autoPrint})));
  }

  // Changes the receipt printer's settings, as its settings page saves them.
  void receiptPrinterWith(PrinterConfig::Changes changes) {
    PrinterConfigController& receipt = c().get(printerConfigProvider);
    awaitTask(receipt.save(receipt.value().copyWith(changes)));
  }
  // Exactly `count` jobs in all at the listener: they arrive and nothing more follows for a while.
  static bool jobsArrive(const TcpJobListener& listener, std::size_t count) {
    if (!processEventsUntil([&] { return listener.jobs.size() >= count; }, 10'000)) return false;
    processEventsUntil([] { return false; }, 400);
    return listener.jobs.size() == count;
  }
  // Presses the print button and gives the PDF the print dialog was handed (empty when it was
  // not opened).
  QByteArray printedThroughDialog(const QString& button, QQuickItem* under = nullptr) {
    const std::size_t before = printing->dialogs.size();
    click(button, under);
    if (!processEventsUntil([&] { return printing->dialogs.size() > before; }, 10'000)) return {};
    return printing->dialogs.back().pdf;
  }

  // The barcodes read back from the raster pictures of an ESC/POS job (GS v 0 bands).
  static QStringList barcodesOfJob(const QByteArray& job) {
    std::vector<QImage> bands;
    for (qsizetype at = job.indexOf(QByteArray("\x1Dv0", 3)); at >= 0 && at + 8 <= job.size();
         at = job.indexOf(QByteArray("\x1Dv0", 3), at + 1)) {
      const auto byte = [&](qsizetype i) { return int(uchar(job[at + i])); };
      const int bytesPerRow = byte(4) + 256 * byte(5);
      const int rows = byte(6) + 256 * byte(7);
      if (at + 8 + qsizetype(bytesPerRow) * rows > job.size()) break;
      QImage band(bytesPerRow * 8, rows, QImage::Format_Grayscale8);
      for (int y = 0; y < rows; ++y) {
        uchar* line = band.scanLine(y);
        for (int x = 0; x < bytesPerRow * 8; ++x)
          line[x] = (uchar(job[at + 8 + qsizetype(y) * bytesPerRow + x / 8]) & (0x80 >> (x % 8))) ? 0 : 255;
      }
      bands.push_back(band);
      at += 8 + qsizetype(bytesPerRow) * rows - 1;
    }
    int width = 0;
    int height = 0;
    for (const QImage& b : bands) {
      width = std::max(width, b.width());
      height += b.height();
    }
    if (bands.empty()) return {};
    // On white, with a quiet zone around.
    QImage paper(width + 80, height + 80, QImage::Format_Grayscale8);
    paper.fill(255);
    QPainter painter(&paper);
    int y = 40;
    for (const QImage& b : bands) {
      painter.drawImage(40, y, b);
      y += b.height();
    }
    painter.end();
    return decodeBarcodes(paper);
  }

  // The barcodes read back from the first page of a PDF, drawn by pdftoppm (poppler-utils) at
  // 200 dots per inch; empty without it.
  static QStringList barcodesOfPdf(const QByteArray& pdf) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("document.pdf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                               file.fileName(), dir.filePath(QStringLiteral("page"))});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    return page.isNull() ? QStringList() : decodeBarcodes(page);
  }

  QTemporaryDir folder;
  std::shared_ptr<FakeSystemPrinting> printing = std::make_shared<FakeSystemPrinting>();
  QQuickWindow window;
  std::unique_ptr<AppRuntime> runtime;
  std::unique_ptr<ScreenStage> stage;
  DemoProducts products;
};
