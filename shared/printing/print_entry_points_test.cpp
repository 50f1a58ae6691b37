/*
 * Runs the print entry points against a real settings database in a temporary directory, with a
 * recording transport and a recording dialog in place of the hardware. Typically a test stores
 * printer configurations as JSON rows, builds Printing over controllers whose reads have only been
 * started, drives one call to its end with awaitTask, and then checks the answer, the bytes sent,
 * the waits and the log. Two tests use ThermalPrinter instead, one of them over a local TCP
 * connection. The fixture's counters and lists add up over a whole test, so later expectations
 * include what earlier calls left behind unless the test clears it.
 */
#include "shared/printing/print_entry_points.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "shared/printing/golden_test.h"
#include "shared/printing/print_encoder.h"
#include "shared/printing/printer_errors.h"
#include "shared/printing/system_printers.h"
#include "shared/printing/tcp_listener_test.h"
#include "shared/printing/test_views_test.h"
#include "shared/printing/thermal_printer.h"
#include "tests/support/event_loop.h"

namespace {

// Throws for the next `failures` sends, then records. It is a coroutine, so the exception is kept
// in the task and comes out where the send is awaited, not at the call.
class FakeTransport final : public PrinterTransport {
 public:
  // Goes down by one per throw: 1 fails the first send and lets the retry through, 2 fails both.
  int failures = 0;
  // Counts failed sends too, so one failure and its retry give 2 here but a single entry in sent.
  int attempts = 0;
  std::vector<std::pair<PrinterConfig, QByteArray>> sent;

  QCoro::Task<void> send(PrinterConfig config, QByteArray bytes) override {
    ++attempts;
    if (failures > 0) {
      --failures;
      throw PrinterException(printer_messages::bluetoothWriteFailed);
    }
    sent.emplace_back(config, bytes);
    co_return;
  }
};

// The dialog can end badly in two ways: `answer` false is still recorded as a dialog, while `fail`
// throws before anything is recorded.
class FakeSystemPrinting final : public SystemPrinting {
 public:
  std::vector<SystemPrinter> printers;
  bool answer = true;
  bool fail = false;
  std::vector<std::pair<QString, QByteArray>> dialogs;

  std::vector<SystemPrinter> listPrinters() override { return printers; }
  QCoro::Task<bool> printWithDialog(QString jobName, QByteArray pdf) override {
    if (fail) throw std::runtime_error("the dialog broke");
    dialogs.emplace_back(jobName, pdf);
    co_return answer;
  }
  QCoro::Task<void> printTo(SystemPrinter, QString, QByteArray) override { co_return; }
};

// The debug lines and crash-log notes of a test.
class LogCapture {
 public:
  // Qt takes a plain function as message handler, so the lines and the previous handler live in
  // statics, and the lines of an earlier test are emptied here. Only one LogCapture may be alive
  // at a time: a second would store handle as its own predecessor, and handle would then call
  // itself without end.
  LogCapture() {
    startCrashLog(dir.path());
    lines() = {};
    previous() = qInstallMessageHandler(&LogCapture::handle);
  }
  // The body runs before dir is destroyed, so the crash log is stopped while its directory still
  // exists.
  ~LogCapture() {
    qInstallMessageHandler(previous());
    stopCrashLog();
  }
  static std::vector<QString>& lines() {
    static std::vector<QString> all;
    return all;
  }
  // Picks the failure lines by their text and leaves out whatever else the log holds. A file that
  // cannot be opened gives an empty list, the same answer as a log without failures.
  QStringList notes() const {
    QFile file(dir.filePath(QStringLiteral("talvorin_log.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList found;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
      if (line.contains(QLatin1String("failed: "))) found << line;
    }
    return found;
  }

 private:
  static QtMessageHandler& previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Other message types are passed on but not kept, so a stray Qt warning does not upset the
    // exact comparisons of lines().
    if (type == QtDebugMsg) lines().push_back(message);
    if (previous()) previous()(type, context, message);
  }
  QTemporaryDir dir;
};

// Kind and address together make isSet() true; copies and the label sizes stay at their defaults.
PrinterConfig network(PrinterLanguage language = PrinterLanguage::escpos, int paperMm = 80) {
  return PrinterConfig().copyWith(
      {.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.7"), .paperMm = paperMm, .language = language});
}

class PrintEntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}); }

  // The entry points over the stored printers (read before they are used).
  std::shared_ptr<Printing> printingWith(std::optional<PrinterConfig> receipt,
                                         std::optional<PrinterConfig> label = {}) {
    // The rows are fully written before the controllers exist, so their reads find them. With
    // std::nullopt nothing is written, and a controller that finds no row keeps its default, whose
    // kind is none.
    if (receipt) awaitTask(db->writeSetting(QStringLiteral("printer.config"), receipt->toJsonText()));
    if (label) awaitTask(db->writeSetting(QStringLiteral("label.printer.config"), label->toJsonText()));
    receiptPrinter = std::make_shared<PrinterConfigController>(db, QStringLiteral("printer.config"), PrinterConfig());
    labelPrinter = std::make_shared<PrinterConfigController>(db, QStringLiteral("label.printer.config"),
                                                             PrinterConfig::labelDefault());
    // Started but not awaited here: an entry point has to wait for the first read itself.
    loads.push_back(receiptPrinter->load());
    loads.push_back(labelPrinter->load());
    return std::make_shared<Printing>(receiptPrinter, labelPrinter, transport, system, recordingSleeper(waits));
  }

  // Declared first and so destroyed last, after the fixture has let go of the database stored in
  // it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<PrinterConfigController> receiptPrinter;
  std::shared_ptr<PrinterConfigController> labelPrinter;
  // Declared after the controllers, so the tasks are destroyed before the controllers they run on.
  std::vector<QCoro::Task<void>> loads;
  std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
  std::shared_ptr<FakeSystemPrinting> system = std::make_shared<FakeSystemPrinting>();
  std::vector<int> waits;
};

TEST_F(PrintEntryPointsTest, WithoutAReceiptPrinterTheSystemDialogPrintsTheReceipt) {
  auto printing = printingWith(std::nullopt);
  auto key = std::make_shared<ScriptedBoundary>(300);
  EXPECT_TRUE(awaitTask(printing->printReceipt(key, QStringLiteral("TK-000042"))));
  ASSERT_EQ(system->dialogs.size(), 1u);
  EXPECT_EQ(system->dialogs[0].first, QStringLiteral("TK-000042"));
  // A PDF file starts with %PDF, so the dialog was given a document and not printer commands.
  EXPECT_TRUE(system->dialogs[0].second.startsWith("%PDF"));
  // Rendered once, at three pixels per logical pixel.
  EXPECT_EQ(key->ratios, (std::vector<qreal>{3}));
  system->answer = false;
  EXPECT_FALSE(awaitTask(printing->printReceipt(key, QStringLiteral("TK-000043"))));
  // A failure of the dialog reaches the caller.
  system->fail = true;
  EXPECT_THROW(awaitTask(printing->printReceipt(key, QStringLiteral("TK-000044"))), std::runtime_error);
  // Labels and the drawer have no fallback.
  EXPECT_FALSE(awaitTask(printing->printLabels(key, 1)));
  EXPECT_FALSE(awaitTask(printing->openCashDrawer()));
  // Both calls stop at a configuration that is not set, before the transport is touched.
  EXPECT_EQ(transport->attempts, 0);
}

TEST_F(PrintEntryPointsTest, AReceiptPrinterOfALabelLanguageGetsThatLanguageAndNoDrawerPulse) {
  auto printing = printingWith(network(PrinterLanguage::tspl));
  EXPECT_TRUE(awaitTask(printing->printReceipt(std::make_shared<ScriptedBoundary>(384), QStringLiteral("TK-1"))));
  ASSERT_EQ(transport->sent.size(), 1u);
  // The size comes from the 80 mm paper and the gap is 0; the configuration's own labelWidthMm 40
  // and gapMm 2 play no part for a receipt.
  EXPECT_TRUE(transport->sent[0].second.startsWith("SIZE 80 mm,2 mm\r\nGAP 0 mm,0 mm\r\n"));
  EXPECT_FALSE(awaitTask(printing->openCashDrawer()));
  // Still 1 from the receipt: the drawer call gave up without sending.
  EXPECT_EQ(transport->attempts, 1);
}

TEST_F(PrintEntryPointsTest, TheDrawerOpensOnlyThroughAnEscposPrinter) {
  struct Case {
    PrinterLanguage language;
    bool opens;
  };
  for (const Case& c :
       {Case{PrinterLanguage::escpos, true}, Case{PrinterLanguage::escposLegacy, true},
        Case{PrinterLanguage::tspl, false}, Case{PrinterLanguage::cpcl, false}, Case{PrinterLanguage::zpl, false}}) {
    // Emptied for each language, so the count below is 1 or 0 for this case alone.
    transport->sent.clear();
    // Replaces the stored row and builds new controllers, so each language also makes the trip
    // through its stored name.
    auto printing = printingWith(network(c.language));
    EXPECT_EQ(awaitTask(printing->openCashDrawer()), c.opens) << printerLanguageName(c.language).toStdString();
    EXPECT_EQ(transport->sent.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(transport->sent[0].second, PrintEncoder::drawerPulse());
    }
  }
}

TEST_F(PrintEntryPointsTest, AFirstFailureOfAReceiptOrKitchenTicketIsSentAgainAfter600Ms) {
  auto printing = printingWith(network());
  transport->failures = 1;
  EXPECT_TRUE(awaitTask(printing->printReceipt(std::make_shared<ScriptedBoundary>(384), QStringLiteral("TK-1"))));
  // One failed send plus one good one, with a single 600 ms wait between them.
  EXPECT_EQ(transport->attempts, 2);
  EXPECT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(waits, (std::vector<int>{600}));

  waits.clear();
  transport->failures = 1;
  auto ticket = std::make_shared<BoxView>(288, 40);
  const PrinterConfig station = network(PrinterLanguage::escpos, 58);
  EXPECT_TRUE(awaitTask(printing->printWidget(ticket, station, 288)));
  EXPECT_EQ(transport->sent.size(), 2u);
  // The ticket goes to the 58 mm station passed in, not to the 80 mm receipt printer that this
  // Printing holds.
  EXPECT_EQ(transport->sent[1].first, station);
  EXPECT_EQ(waits, (std::vector<int>{600}));
  // Twice failed: not printed.
  transport->failures = 2;
  // The first send and the retry use up both failures; there is no third try that could succeed.
  EXPECT_FALSE(awaitTask(printing->printWidget(ticket, station, 288)));
}

TEST_F(PrintEntryPointsTest, ALabelIsSentOnceWithItsSizes) {
  PrinterConfig label = PrinterConfig::labelDefault().copyWith(
      {.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.9"), .labelHeightMm = 25, .gapMm = 3});
  auto printing = printingWith(std::nullopt, label);
  auto key = std::make_shared<ScriptedBoundary>(160);
  EXPECT_TRUE(awaitTask(printing->printLabels(key, 3)));
  // 40 mm at 8 dots: rendered once at 320 / 160, with no frame wait.
  EXPECT_EQ(key->ratios, (std::vector<qreal>{2}));
  EXPECT_EQ(key->frames, 0);
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_TRUE(transport->sent[0].second.startsWith("SIZE 40 mm,25 mm\r\nGAP 3 mm,0 mm\r\n"));
  // The three copies are a count inside the one job's PRINT command, not three sends.
  EXPECT_TRUE(transport->sent[0].second.endsWith("PRINT 1,3\r\n"));
  transport->failures = 1;
  EXPECT_FALSE(awaitTask(printing->printLabels(key, 1)));
  // One send for the good label and one for the failed label: without a retry the count stops at 2
  // and no wait is recorded.
  EXPECT_EQ(transport->attempts, 2);
  EXPECT_TRUE(waits.empty());
}

TEST_F(PrintEntryPointsTest, TheCaptureRatioIsTheDotsOverTheLaidOutWidth) {
  auto printing = printingWith(network(PrinterLanguage::escpos, 58));
  auto key = std::make_shared<ScriptedBoundary>(300);
  EXPECT_TRUE(awaitTask(printing->printReceipt(key, QStringLiteral("TK-1"))));
  ASSERT_EQ(key->ratios.size(), 1u);
  // 58 mm paper is 384 dots wide, and 384 / 300 = 1.28.
  EXPECT_DOUBLE_EQ(key->ratios[0], 1.28);
}

TEST_F(PrintEntryPointsTest, AStationWithoutAnAddressPrintsNothing) {
  auto printing = printingWith(std::nullopt);
  auto ticket = std::make_shared<BoxView>(288, 40);
  PrinterConfig station = network();
  // The kind is still network, but isSet() also needs an address.
  station.address.clear();
  EXPECT_FALSE(awaitTask(printing->printWidget(ticket, station, 288)));
  // The configuration is checked before the view is drawn, so not even a picture is made.
  EXPECT_EQ(ticket->paints, 0);
  EXPECT_EQ(transport->attempts, 0);
}

TEST_F(PrintEntryPointsTest, AViewThatIsGoneOrNeverPaintsGivesFalseWithoutALogLine) {
  LogCapture log;
  auto printing = printingWith(network(), network(PrinterLanguage::tspl));
  auto gone = std::make_shared<ScriptedBoundary>(384);
  gone->attachedFlag = false;
  EXPECT_FALSE(awaitTask(printing->printReceipt(gone, QStringLiteral("TK-1"))));
  EXPECT_FALSE(awaitTask(printing->printLabels(gone, 1)));
  EXPECT_FALSE(awaitTask(printing->printReceipt(std::make_shared<ScriptedBoundary>(384, 100), QStringLiteral("TK-1"))));
  // The total over the three calls. None of these waits is a retry delay, since nothing was ever
  // sent; they belong to waiting for the view.
  EXPECT_EQ(waits.size(), 4u);
  EXPECT_EQ(transport->attempts, 0);
  EXPECT_TRUE(LogCapture::lines().empty());
  EXPECT_TRUE(log.notes().isEmpty());
}

TEST_F(PrintEntryPointsTest, EveryCaughtFailureWritesOneDebugLineAndOneCrashLogNote) {
  LogCapture log;
  auto printing = printingWith(network(), network(PrinterLanguage::zpl));
  // More than the five calls can use up even with their retries, so every send in this test fails.
  transport->failures = 100;
  auto key = std::make_shared<ScriptedBoundary>(384);
  EXPECT_FALSE(awaitTask(printing->printReceipt(key, QStringLiteral("TK-1"))));
  EXPECT_FALSE(awaitTask(printing->printWidget(std::make_shared<BoxView>(288, 20), network(), 288)));
  EXPECT_FALSE(awaitTask(printing->printLabels(key, 1)));
  // The receipt printer speaks ESC/POS here, so the pulse does reach the transport and fails
  // there.
  EXPECT_FALSE(awaitTask(printing->openCashDrawer()));
  EXPECT_FALSE(awaitTask(printing->printTestPage(network(), 80)));
  const std::vector<QString> expected{QStringLiteral("Receipt print failed: PrinterException(bluetooth write failed)"),
                                      QStringLiteral("Kitchen print failed: PrinterException(bluetooth write failed)"),
                                      QStringLiteral("Label print failed: PrinterException(bluetooth write failed)"),
                                      QStringLiteral("Drawer failed: PrinterException(bluetooth write failed)"),
                                      QStringLiteral("Test print failed: PrinterException(bluetooth write failed)")};
  // Five lines for five calls: the receipt and the ticket are each sent twice but logged once,
  // after the second failure.
  EXPECT_EQ(LogCapture::lines(), expected);
  const QStringList notes = log.notes();
  // An ASSERT, because the loop below indexes notes up to 4.
  ASSERT_EQ(notes.size(), 5);
  // Only the end of a note is compared, since the log puts text of its own in front of the
  // message.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(notes[i].endsWith(QLatin1Char(' ') + expected[i])) << notes[i].toStdString();
}

TEST_F(PrintEntryPointsTest, ATestPageWithoutAPrinterFailsAsNoPrinter) {
  LogCapture log;
  auto printer = std::make_shared<ThermalPrinter>(nullptr, nullptr, nullptr);
  // The test page works from the configuration passed to it, so both controllers can be null.
  auto printing = std::make_shared<Printing>(nullptr, nullptr, printer, system, recordingSleeper(waits));
  EXPECT_FALSE(awaitTask(printing->printTestPage(PrinterConfig(), 80)));
  EXPECT_EQ(LogCapture::lines(),
            (std::vector<QString>{QStringLiteral("Test print failed: PrinterException(no printer)")}));
}

TEST_F(PrintEntryPointsTest, AReceiptPrintedRightAfterStartGoesToTheConfiguredPrinter) {
  // Stored before the container exists. The provider hands out a controller that still holds the
  // default while its read runs; a print that used that value would see no printer and open the
  // dialog, which the last expectation rules out.
  awaitTask(db->writeSetting(QStringLiteral("printer.config"), network().toJsonText()));
  ServiceContainer container;
  container.override(appDatabaseProvider, db);
  container.override<PrinterTransport>(printerTransportProvider, transport);
  container.override<SystemPrinting>(systemPrintingProvider, system);
  // The first read of the providers and the print at once, before the settings were read.
  EXPECT_TRUE(awaitTask(printReceipt(container, std::make_shared<ScriptedBoundary>(384), QStringLiteral("TK-1"))));
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].first, network());
  EXPECT_TRUE(system->dialogs.empty());
}

TEST_F(PrintEntryPointsTest, CopiesRepeatThePictureInOneJob) {
  auto printing = printingWith(network().copyWith({.copies = 2}));
  EXPECT_TRUE(awaitTask(printing->printReceipt(std::make_shared<ScriptedBoundary>(384), QStringLiteral("TK-1"))));
  ASSERT_EQ(transport->sent.size(), 1u);
  // The sequence occurs once per copy. The length 4 has to be given: without it QByteArray would
  // stop at the zero byte and search for only three bytes.
  EXPECT_EQ(transport->sent[0].second.count(QByteArray("\x1d\x56\x42\x00", 4)), 2);
}

// A copies of 0 stored by hand: the receipt is still printed once, not reported printed after
// sending the printer nothing but its reset.
TEST_F(PrintEntryPointsTest, AStoredCopiesOf0PrintsTheReceiptOnce) {
  // Keys left out of this text take the fallbacks of fromJson, such as escpos and 80 mm, and
  // copies 0 is raised to 1 there.
  awaitTask(db->writeSetting(QStringLiteral("printer.config"),
                             QStringLiteral(R"({"kind":"network","address":"10.0.0.7","copies":0})")));
  // Passing a configuration here would overwrite the row just written.
  auto printing = printingWith(std::nullopt);
  EXPECT_TRUE(awaitTask(printing->printReceipt(std::make_shared<ScriptedBoundary>(384), QStringLiteral("TK-1"))));
  ASSERT_EQ(transport->sent.size(), 1u);
  const QByteArray& job = transport->sent[0].second;
  EXPECT_NE(job, QByteArray("\x1b\x40", 2));
  EXPECT_EQ(job.count(QByteArray("\x1dv0", 3)), 1);
  EXPECT_EQ(job.count(QByteArray("\x1d\x56\x42\x00", 4)), 1);
}

// A receipt over TCP to a printer that refuses the first connection: the second send, 600 ms
// later, delivers the whole job once.
TEST_F(PrintEntryPointsTest, AReceiptArrivesWholeAtANetworkPrinterAfterAFirstFailure) {
  TcpJobListener listener;
  // Chosen before anything listens on it, so the address can be stored now and the first
  // connection is refused.
  const quint16 port = unusedPort();
  const PrinterConfig config = PrinterConfig().copyWith(
      {.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:%1").arg(port), .copies = 1});
  awaitTask(db->writeSetting(QStringLiteral("printer.config"), config.toJsonText()));
  receiptPrinter = std::make_shared<PrinterConfigController>(db, QStringLiteral("printer.config"), PrinterConfig());
  loads.push_back(receiptPrinter->load());
  auto printer = std::make_shared<ThermalPrinter>(nullptr, nullptr, nullptr);
  auto printing =
      std::make_shared<Printing>(receiptPrinter, nullptr, printer, system, [&](int ms) -> QCoro::Task<void> {
        // Takes the place of the real delay. The references it holds are to locals of this test,
        // which outlive the awaited print.
        waits.push_back(ms);
        // The printer comes up while the till waits.
        listener.listen(port);
        co_return;
      });
  // The boundary is made from a plain pointer, so the view has to stay alive until the print has
  // ended.
  BoxView receipt(384, 700);
  EXPECT_TRUE(awaitTask(printing->printReceipt(boundaryOf(&receipt), QStringLiteral("TK-1"))));
  EXPECT_EQ(waits, (std::vector<int>{600}));
  // The send can be finished before the listener has read everything, so events are processed
  // until the job is complete.
  ASSERT_TRUE(processEventsUntil([&] { return listener.jobs.size() == 1; }));
  // The refused attempt never reached the listener, so only the retry is counted.
  EXPECT_EQ(listener.connections, 1);
  EXPECT_TRUE(matchesGoldenBytes(QStringLiteral("receipt_over_tcp.golden"), listener.jobs[0]));
}

}  // namespace
