/*
 * Runs the printer settings page state and the Bluetooth search sheet on a real service container,
 * with a fresh database file, fake Bluetooth services and, for printing, a TCP listener on this
 * machine. A test sets a page up by variant, acts through its setters or saves settings behind its
 * back, then checks what the page shows and what the container holds. Work that finishes on the
 * event loop is waited for with awaitTask when the test holds the task, and with
 * processEventsUntil when only the effect can be seen. The search tests replace the timers with
 * fakes, so the scan's time limit passes without waiting.
 */
#include "features/pos/application/settings/printer_settings_page_state.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "shared/printing/ble_printer.h"
#include "shared/printing/print_encoder.h"
#include "shared/printing/tcp_listener_test.h"
#include "shared/printing/thermal_printer.h"
#include "tests/fakes/fake_bluetooth.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

const QString receipt = QStringLiteral("receipt");
const QString label = QStringLiteral("label");
const QString station = QStringLiteral("station");

// The order of the members matters. The directory exists before the database opens its file in it,
// and on destruction the container goes before the fakes and the database it was given, and the
// directory goes after them all.
class PrinterSettingsPageTest : public ::testing::Test {
 protected:
  PrinterSettingsPageTest() {
    c.override(appDatabaseProvider, db);
    // The function handed to BlePrinter finishes at once whatever number it gets, so no test
    // spends real time in it.
    c.override(blePrinterProvider, std::make_shared<BlePrinter>(central, [](int) -> QCoro::Task<void> { co_return; }));
    c.override(classicBtLinkProvider, std::static_pointer_cast<ClassicBtLink>(classic));
    // Both stored configurations are loaded before a test body starts, because saveReceipt() and
    // several expectations build on the current value.
    EXPECT_TRUE(processEventsUntil(
        [&] { return c.get(printerConfigProvider).loaded() && c.get(labelPrinterConfigProvider).loaded(); }));
  }

  // A page of that variant, attached.
  std::unique_ptr<PrinterSettingsPageState> open(const QString& variant) {
    auto page = std::make_unique<PrinterSettingsPageState>();
    // The variant is set before attach(), so the page reads the right printer from the start.
    // TheStartingAddressIsTheVariantsOwn covers the opposite order.
    page->setLabel(variant == label);
    if (variant == station) page->setStationId(QStringLiteral("S1"));
    page->attach(c);
    return page;
  }
  // Starts recording the page's notices, so it has to be called before the action whose notices a
  // test wants to read through notices().
  std::vector<QStringList> noticesOf(PrinterSettingsPageState& page) {
    // The lambda can keep this pointer because a std::map does not move its elements when others
    // are added. The page is also the connection's context, so the recording ends with it.
    auto* keys = &notices_[&page];
    QObject::connect(&page, &PrinterSettingsPageState::notice, &page,
                     [keys](const QString& key, const QString& detail) {
                       keys->push_back({key, detail});
                     });
    return {};
  }
  const std::vector<QStringList>& notices(PrinterSettingsPageState& page) { return notices_[&page]; }
  // Changes the receipt printer without going through a page, as another screen would. It starts
  // from the current value, so only the named fields differ, and it returns once the save has
  // finished.
  void saveReceipt(const PrinterConfig::Changes& changes) {
    PrinterConfigController& printer = c.get(printerConfigProvider);
    awaitTask(printer.save(printer.value().copyWith(changes)));
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
  std::shared_ptr<FakeClassicBtLink> classic = std::make_shared<FakeClassicBtLink>();
  ServiceContainer c;
  std::map<PrinterSettingsPageState*, std::vector<QStringList>> notices_;
};

TEST(PrinterAddressTest, AHostAndAPortFrom1To65535) {
  const struct {
    const char* address;
    bool valid;
  } cases[] = {
      {"192.168.1.100", true},     {"192.168.1.100:9100", true},
      {"printer-bar.local", true}, {"10.0.0.7:1", true},
      {"10.0.0.7:65535", true},    {"1", true},
      {"10.0.0.7:0", false},       {"10.0.0.7:65536", false},
      {"10.0.0.7:", false},        {"10.0.0.7:91a0", false},
      {"10.0.0.7:+91", false},     {":9100", false},
      {"192.168.1.", false},       {"a:b:c", false},
      {"print er", false},         {"imprimante;rm -rf", false},
      {"-printer", false},         {"", false},
  };
  for (const auto& k : cases) EXPECT_EQ(isValidPrinterAddress(QString::fromUtf8(k.address)), k.valid) << k.address;
}

// Spaces around the number are ignored, so " 45 " gives 45. An empty text gives no value rather
// than 0, which is a valid size of its own.
TEST(LabelMillimetresTest, AWholeNumberFrom0To120) {
  const struct {
    const char* text;
    std::optional<int> mm;
  } cases[] = {{"0", 0},           {"120", 120},         {" 45 ", 45},          {"121", std::nullopt},
               {"", std::nullopt}, {"-1", std::nullopt}, {"4.5", std::nullopt}, {"mm", std::nullopt}};
  for (const auto& k : cases) EXPECT_EQ(labelMillimetres(QString::fromUtf8(k.text)), k.mm) << k.text;
}

// The lists are compared in order, so a row fixes the sequence of the sections as well as their
// presence. With these rows, the drawer tile, the copies and the receipt switches appear for the
// receipt variant only, and the automatic printing card only for a receipt printer of kind none.
TEST_F(PrinterSettingsPageTest, TheControlsShownFollowTheVariantAndTheKind) {
  const struct {
    QString variant;
    PrinterKind kind;
    QStringList sections;
  } cases[] = {
      {receipt, PrinterKind::none, {"kinds", "noneBanner", "autoPrintCard"}},
      {label, PrinterKind::none, {"kinds", "noneBanner"}},
      {station, PrinterKind::none, {"kinds", "noneBanner"}},
      {receipt,
       PrinterKind::network,
       {"kinds", "address", "languages", "paper", "copies", "receiptSwitches", "testTile", "drawerTile"}},
      {receipt,
       PrinterKind::ble,
       {"kinds", "bleCard", "languages", "paper", "copies", "receiptSwitches", "testTile", "drawerTile"}},
      {label, PrinterKind::usb, {"kinds", "usbCard", "languages", "labelFlip", "labelSize", "labelFields", "testTile"}},
      {station, PrinterKind::bluetooth, {"kinds", "bluetoothCard", "languages", "paper", "testTile"}},
  };
  for (const auto& k : cases) {
    // Each case gets a new page on the same container, so it starts with the kind that the
    // variant's previous case stored.
    auto page = open(k.variant);
    EXPECT_EQ(page->variantName(), k.variant);
    page->setKind(printerKindName(k.kind));
    // The fixture waited for the receipt and label settings only, so the kind is waited for here
    // instead of being read straight after the call.
    EXPECT_TRUE(processEventsUntil([&] { return page->kind() == printerKindName(k.kind); }));
    EXPECT_EQ(page->sections(), k.sections) << k.variant.toStdString() << " " << page->kind().toStdString();
  }
  // The station's printer is its own: the receipt printer was not touched by it.
  EXPECT_EQ(c.get(stationPrinterProvider).of(QStringLiteral("S1"))->value().kind, PrinterKind::bluetooth);
  // The last label case stored usb and the station case ran after it, so this shows that the
  // station's choice did not reach the label printer either.
  EXPECT_EQ(c.get(labelPrinterConfigProvider).value().kind, PrinterKind::usb);
}

// An empty title or subtitle key means that the page shows the stored name or address itself in
// that place. The test moves between the two states by choosing a kind, choosing a device and
// saving from outside.
TEST_F(PrinterSettingsPageTest, AKindChipForgetsTheDeviceEvenWhenItIsTheSameKind) {
  saveReceipt({.kind = PrinterKind::ble, .address = QStringLiteral("AA:BB"), .name = QStringLiteral("MTP-II")});
  auto page = open(receipt);
  EXPECT_EQ(page->deviceTitleKey(), l10n::MessageKey());  // the name shows
  EXPECT_EQ(page->deviceSubtitleKey(), l10n::MessageKey("printerChange"));
  EXPECT_TRUE(page->testEnabled());
  // The kind is already ble, yet choosing it again clears the address and the name. That takes the
  // page back to the search texts and turns the test tile off.
  page->setKind(QStringLiteral("ble"));
  EXPECT_EQ(page->address(), QString());
  EXPECT_EQ(page->deviceName(), QString());
  EXPECT_EQ(page->deviceTitleKey(), l10n::MessageKey("printerSearch"));
  EXPECT_EQ(page->deviceSubtitleKey(), l10n::MessageKey("printerBleHint"));
  EXPECT_FALSE(page->testEnabled());
  page->setKind(QStringLiteral("usb"));
  EXPECT_EQ(page->deviceTitleKey(), l10n::MessageKey("printerChoose"));
  EXPECT_EQ(page->deviceSubtitleKey(), l10n::MessageKey("printerWindowsHint"));
  // A system printer has no address apart from its name, so the one text fills both fields.
  page->chooseSystemPrinter(QStringLiteral("XP-80C"));
  EXPECT_EQ(page->address(), QStringLiteral("XP-80C"));
  EXPECT_EQ(page->deviceName(), QStringLiteral("XP-80C"));
  // A kind without a chip still shows its card.
  saveReceipt({.kind = PrinterKind::bluetooth, .address = QStringLiteral("00:11:22:33:44:55"), .name = QString()});
  EXPECT_EQ(page->deviceTitleKey(), l10n::MessageKey("printerChoose"));
  EXPECT_EQ(page->deviceSubtitleKey(), l10n::MessageKey());  // the address shows
}

TEST_F(PrinterSettingsPageTest, TheAddressIsSavedTrimmedOnlyWhenItIsAnAddress) {
  auto page = open(receipt);
  page->setKind(QStringLiteral("network"));
  EXPECT_FALSE(page->testEnabled());
  // One character is already a valid host, so it is saved without its leading space.
  page->setAddressText(QStringLiteral(" 1"));
  EXPECT_EQ(page->address(), QStringLiteral("1"));
  EXPECT_TRUE(page->testEnabled());  // from the first character saved
  page->setAddressText(QStringLiteral("  192.168.1.100:9100  "));
  EXPECT_EQ(page->address(), QStringLiteral("192.168.1.100:9100"));
  EXPECT_FALSE(page->addressInvalid());
  // Port 99999 is above 65535, so the text is refused: the last good address stays stored and only
  // the invalid mark changes.
  page->setAddressText(QStringLiteral("192.168.1.100:99999"));
  EXPECT_EQ(page->address(), QStringLiteral("192.168.1.100:9100"));
  EXPECT_TRUE(page->addressInvalid());
  // Empty text is a special case. isValidPrinterAddress() refuses it, but the page takes it as a
  // wish to clear the address and shows no error.
  page->setAddressText(QString());
  EXPECT_EQ(page->address(), QString());
  EXPECT_FALSE(page->addressInvalid());
}

TEST_F(PrinterSettingsPageTest, TheAddressFieldStartsWithTheStoredNetworkAddressOnly) {
  saveReceipt({.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.9")});
  auto page = open(receipt);
  EXPECT_EQ(page->initialAddress(), QStringLiteral("10.0.0.9"));
  // It does not follow later changes.
  page->setKind(QStringLiteral("network"));
  // Choosing the kind again has cleared the stored address, but the starting text keeps the value
  // it had when the page was attached.
  EXPECT_EQ(page->initialAddress(), QStringLiteral("10.0.0.9"));
  saveReceipt({.kind = PrinterKind::ble, .address = QStringLiteral("AA:BB")});
  // A Bluetooth address must not turn up in the network field, so the starting text is empty. A
  // new page is needed to see this, because an open one keeps its first value.
  EXPECT_EQ(open(receipt)->initialAddress(), QString());
}

// The field binds its text to it: its notice comes when the field is made, not with each save.
TEST_F(PrinterSettingsPageTest, TheStartingAddressIsAnnouncedOnceNotOnEverySave) {
  saveReceipt({.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.9")});
  // Built by hand because open() attaches before it returns, which would be too early for the
  // connection below to count the first signal.
  PrinterSettingsPageState page;
  int notices = 0;
  QObject::connect(&page, &PrinterSettingsPageState::initialAddressChanged, [&] { ++notices; });
  page.attach(c);
  EXPECT_EQ(page.initialAddress(), QStringLiteral("10.0.0.9"));
  EXPECT_EQ(notices, 1);
  // Each of these texts is a valid address, so each one is saved. With the paper width after them,
  // the configuration is saved five times while the count must stay at 1.
  for (const char* typed : {"1", "19", "192", "192.168.1.50"}) page.setAddressText(QLatin1String(typed));
  page.setPaperMm(58);
  EXPECT_EQ(page.address(), QStringLiteral("192.168.1.50"));
  EXPECT_EQ(notices, 1);
}

// A page told its variant after it was attached starts its field with that variant's address.
TEST_F(PrinterSettingsPageTest, TheStartingAddressIsTheVariantsOwn) {
  saveReceipt({.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.9")});
  PrinterConfigController& labels = c.get(labelPrinterConfigProvider);
  // The two printers get different addresses, .9 for receipts and .20 for labels, so the result
  // shows which configuration the page read.
  awaitTask(
      labels.save(labels.value().copyWith({.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.20")})));
  PrinterSettingsPageState page;
  page.attach(c);
  // Called after attach() on purpose: the starting text was first taken from the receipt printer
  // and has to be taken again for the label printer.
  page.setLabel(true);
  EXPECT_EQ(page.address(), QStringLiteral("10.0.0.20"));
  EXPECT_EQ(page.initialAddress(), QStringLiteral("10.0.0.20"));
}

// setLabelField() returns whether the text was accepted. A refused text leaves the stored number
// as it was, so the field can show an error without losing the last good size.
TEST_F(PrinterSettingsPageTest, TheLabelFieldsSaveWholeNumbersFrom0To120) {
  auto page = open(label);
  EXPECT_TRUE(page->setLabelField(QStringLiteral("width"), QStringLiteral("0")));
  EXPECT_EQ(page->labelWidthMm(), 0);
  EXPECT_TRUE(page->setLabelField(QStringLiteral("height"), QStringLiteral("120")));
  EXPECT_EQ(page->labelHeightMm(), 120);
  // 121 is one above the limit, so the height stays at the 120 saved just before.
  EXPECT_FALSE(page->setLabelField(QStringLiteral("height"), QStringLiteral("121")));
  EXPECT_FALSE(page->setLabelField(QStringLiteral("gap"), QString()));
  EXPECT_EQ(page->labelHeightMm(), 120);
  // No gap has been saved up to here, so 2 is the starting value, which the refused empty text did
  // not turn into 0.
  EXPECT_EQ(page->gapMm(), 2);
  EXPECT_TRUE(page->setLabelField(QStringLiteral("gap"), QStringLiteral("3")));
  EXPECT_EQ(page->gapMm(), 3);
  // A size chip sets both at once.
  page->setLabelSize(50, 25);
  EXPECT_EQ(page->labelWidthMm(), 50);
  EXPECT_EQ(page->labelHeightMm(), 25);
  // 40 is the receipt configuration's own starting width. Reading it back shows that the label
  // page wrote 50 to the label configuration alone.
  EXPECT_EQ(c.get(printerConfigProvider).value().labelWidthMm, 40);  // the receipt printer keeps its own
}

// The table covers the language and the address. The running action is covered by
// ATestPageReachesTheNetworkPrinter, which checks the tile while a page prints.
TEST_F(PrinterSettingsPageTest, TheDrawerTileNeedsAnAddressEscPosAndNoRunningAction) {
  const struct {
    PrinterLanguage language;
    bool address;
    bool enabled;
  } cases[] = {
      {PrinterLanguage::escpos, true, true}, {PrinterLanguage::escposLegacy, true, true},
      {PrinterLanguage::tspl, true, false},  {PrinterLanguage::cpcl, true, false},
      {PrinterLanguage::zpl, true, false},   {PrinterLanguage::escpos, false, false},
  };
  // One page serves all the cases, so the tile also has to follow settings that are saved while
  // the page is open.
  auto page = open(receipt);
  for (const auto& k : cases) {
    // Nothing is sent in this test. The port only has to make a well-formed address, so an unused
    // one will do.
    saveReceipt({.kind = PrinterKind::network,
                 .address = k.address ? QStringLiteral("127.0.0.1:%1").arg(unusedPort()) : QString(),
                 .language = k.language});
    EXPECT_EQ(page->drawerEnabled(), k.enabled) << printerLanguageName(k.language).toStdString();
  }
  EXPECT_FALSE(open(label)->sections().contains(QStringLiteral("drawerTile")));
}

// The receipt printer set to a network printer: the test page arrives in its language and
// width; while it prints both tiles are off.
TEST_F(PrinterSettingsPageTest, ATestPageReachesTheNetworkPrinter) {
  // The listener takes the printer's place on this machine, and its port goes into the address the
  // page saves.
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  auto page = open(receipt);
  noticesOf(*page);
  page->setKind(QStringLiteral("network"));
  page->setAddressText(QStringLiteral("127.0.0.1:%1").arg(printer.port()));
  page->setPaperMm(58);
  // A QCoro task runs as soon as it is called, up to its first real wait. The page is therefore
  // already busy when the call returns, and the states below can be checked before the task is
  // awaited.
  auto task = page->testing();
  EXPECT_TRUE(page->busy());
  EXPECT_FALSE(page->testEnabled());
  EXPECT_FALSE(page->drawerEnabled());
  awaitTask(std::move(task));
  EXPECT_FALSE(page->busy());
  // The task ends when the page has finished sending. The listener may need more turns of the
  // event loop to collect the job, so its arrival is waited for separately.
  EXPECT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  // No language was chosen, so the expected page also fixes ESC/POS as the receipt printer's
  // starting language.
  EXPECT_EQ(printer.jobs[0], PrintEncoder::testPage(PrinterLanguage::escpos, 58));
  EXPECT_TRUE(notices(*page).empty());
}

TEST_F(PrinterSettingsPageTest, TheDrawerPulseReachesTheNetworkPrinter) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  auto page = open(receipt);
  noticesOf(*page);
  // The printer is saved from outside after the page was opened, so the pulse has to go to the
  // address that is current at the moment of the call.
  saveReceipt({.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:%1").arg(printer.port())});
  awaitTask(page->openingDrawer());
  EXPECT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  EXPECT_EQ(printer.jobs[0], PrintEncoder::drawerPulse());
  EXPECT_TRUE(notices(*page).empty());
}

// Through the test-page entry point: the failure is in the crash log like every other print's,
// and the notice shows the transport's error.
TEST_F(PrinterSettingsPageTest, AFailedTestIsLoggedAndReportsTheTransportsError) {
  QTemporaryDir logs;
  startCrashLog(logs.path());
  auto page = open(receipt);
  noticesOf(*page);
  // Nothing listens on this port, so the connection is refused quickly instead of running into a
  // timeout.
  saveReceipt({.kind = PrinterKind::network, .address = QStringLiteral("127.0.0.1:%1").arg(unusedPort())});
  awaitTask(page->testing());
  // The log is stopped before its file is opened, so the text read below is complete.
  stopCrashLog();
  // An assertion that ends the test, since the next lines index into the list.
  ASSERT_EQ(notices(*page).size(), 1u);
  EXPECT_EQ(notices(*page)[0][0], l10n::MessageKey("printError").toString());
  const QString error = notices(*page)[0][1];
  // The rest of the message is the system's own wording, so only this word is looked for, in
  // either case.
  EXPECT_TRUE(error.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << error.toStdString();
  QFile log(QDir(logs.path()).filePath(QStringLiteral("talvorin_log.txt")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(log.readAll());
  // The logged line must carry the same error text as the notice and appear exactly once, which
  // also catches a failure logged on two levels.
  EXPECT_EQ(written.count(QStringLiteral("Test print failed: ") + error), 1) << written.toStdString();
}

TEST_F(PrinterSettingsPageTest, TheLabelTestPageUsesTheLabelWidth) {
  TcpJobListener printer;
  ASSERT_TRUE(printer.listen());
  auto page = open(label);
  page->setKind(QStringLiteral("network"));
  page->setAddressText(QStringLiteral("127.0.0.1:%1").arg(printer.port()));
  page->setLabelSize(60, 40);
  awaitTask(page->testing());
  EXPECT_TRUE(processEventsUntil([&] { return printer.jobs.size() == 1; }));
  // The page is made for 60, the width of the 60 × 40 label, and not for a paper width. TSPL is
  // the label printer's starting language, as none was chosen here.
  EXPECT_EQ(printer.jobs[0], PrintEncoder::testPage(PrinterLanguage::tspl, 60));
}

// The first three calls meet one obstacle each: Bluetooth off, permission missing, then nothing
// paired. Each obstacle is removed before the next call, so every notice has a single cause.
TEST_F(PrinterSettingsPageTest, PairedPrintersOrWhyThereAreNone) {
  auto page = open(receipt);
  noticesOf(*page);
  classic->on = false;
  awaitTask(page->listingPaired());
  classic->on = true;
  classic->permission = false;
  awaitTask(page->listingPaired());
  classic->permission = true;
  awaitTask(page->listingPaired());
  const l10n::MessageKey wanted[] = {"printerBluetoothOff", "printerNoPermission", "printerNoPaired"};
  // Three calls must have left three notices, and the test stops here if not, because the loop
  // reads them by position.
  ASSERT_EQ(notices(*page).size(), std::size(wanted));
  for (std::size_t i = 0; i < std::size(wanted); ++i) EXPECT_EQ(notices(*page)[i][0], wanted[i].toString()) << i;

  QVariantList listed;
  // Connected only now, so the list captured is the one from the call that finds printers.
  QObject::connect(page.get(), &PrinterSettingsPageState::pairedListed, [&](const QVariantList& l) { listed = l; });
  classic->paired = {{QStringLiteral("MTP-II"), QStringLiteral("00:11:22:33:44:55")},
                     {QStringLiteral("RPP02N"), QStringLiteral("66:77:88:99:AA:BB")}};
  awaitTask(page->listingPaired());
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[1].toMap().value("address").toString(), QStringLiteral("66:77:88:99:AA:BB"));
  page->choosePaired(QStringLiteral("66:77:88:99:AA:BB"), QStringLiteral("RPP02N"));
  EXPECT_EQ(page->address(), QStringLiteral("66:77:88:99:AA:BB"));
  EXPECT_EQ(page->deviceName(), QStringLiteral("RPP02N"));
}

// Adds a search sheet that is already scanning when a test begins. The clock is declared before
// the timers that use it, and the sheet comes last, so it is destroyed while its timers and the
// container still exist.
class BleSearchTest : public PrinterSettingsPageTest {
 protected:
  BleSearchTest() {
    // The fake timers have to be in place before attach(), because attaching starts the scan and
    // the timer that limits it.
    sheet.setTimers(timers.factory());
    sheet.attach(c);
    // The scan starts on the event loop, not inside attach(), so a test that reported devices at
    // once could be too early.
    EXPECT_TRUE(processEventsUntil([&] { return central->scanning; }));
  }
  QStringList ids() {
    QStringList out;
    for (const QVariant& d : sheet.devices()) out << d.toMap().value("id").toString();
    return out;
  }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  FakeTimers timers{clock};
  BleSearchState sheet;
};

// The devices are reported out of order on purpose. A moves from -90 to -60 and keeps a single
// row, giving C at -40, A at -60, then B, which has no signal value and goes last. D would lead
// the list at -30 if blank names were accepted.
TEST_F(BleSearchTest, DevicesAreListedStrongestFirstAndTheSearchEndsAfter15Seconds) {
  EXPECT_TRUE(sheet.scanning());
  central->report(QStringLiteral("A"), QStringLiteral("Weak"), -90);
  central->report(QStringLiteral("B"), QStringLiteral("Silent"), std::nullopt);
  central->report(QStringLiteral("C"), QStringLiteral("Near"), -40);
  central->report(QStringLiteral("D"), QStringLiteral("  "), -30);    // no name: not a printer to show
  central->report(QStringLiteral("A"), QStringLiteral("Weak"), -60);  // seen again, stronger
  EXPECT_EQ(ids(), (QStringList{"C", "A", "B"}));
  // One millisecond short of the limit the scan still runs, and the next millisecond ends it,
  // which pins the exact length.
  timers.advance(BleSearchState::kScanMs - 1);
  EXPECT_TRUE(sheet.scanning());
  timers.advance(1);
  EXPECT_FALSE(sheet.scanning());
  EXPECT_FALSE(central->scanning);
  // The end of the scan keeps the devices found, so one can still be picked afterwards.
  EXPECT_EQ(ids(), (QStringList{"C", "A", "B"}));
  // Search again: a fresh list and a fresh 15 s.
  sheet.searchAgain();
  EXPECT_TRUE(processEventsUntil([&] { return central->scanning; }));
  EXPECT_TRUE(sheet.devices().isEmpty());
  // An empty list is not yet a result while the search runs. The message may only appear once the
  // time is over.
  EXPECT_FALSE(sheet.showNoneFound());
  timers.advance(BleSearchState::kScanMs);
  EXPECT_TRUE(sheet.showNoneFound());
}

TEST_F(BleSearchTest, OneDeviceConnectsAtATimeAndTheSheetClosesWithIt) {
  central->report(QStringLiteral("A"), QStringLiteral("MTP-II"), -50);
  central->report(QStringLiteral("B"), QStringLiteral("RPP02N"), -60);
  // Holds the connection open, so the state between the pick and its result can be checked.
  central->hold = true;
  QStringList picked;
  QObject::connect(&sheet, &BleSearchState::picked,
                   [&](const QString& id, const QString& name) { picked << id << name; });
  sheet.pick(QStringLiteral("A"));
  EXPECT_TRUE(sheet.connecting());
  EXPECT_FALSE(sheet.scanning());  // the pick ends the search
  EXPECT_TRUE(sheet.devices()[0].toMap().value("connecting").toBool());
  // This call must leave no trace: the single connection counted below and the one picked pair
  // both belong to A.
  sheet.pick(QStringLiteral("B"));  // refused while A connects
  central->hold = false;
  EXPECT_TRUE(processEventsUntil([&] { return !picked.isEmpty(); }));
  EXPECT_EQ(picked, (QStringList{"A", "MTP-II"}));
  EXPECT_EQ(central->connects, 1);

  // The page saves the device and says it is connected.
  auto page = open(receipt);
  noticesOf(*page);
  // The kind is chosen before the device, because choosing a kind clears the stored address and
  // name.
  page->setKind(QStringLiteral("ble"));
  page->chooseBle(picked[0], picked[1]);
  EXPECT_EQ(page->address(), QStringLiteral("A"));
  EXPECT_EQ(page->deviceName(), QStringLiteral("MTP-II"));
  ASSERT_EQ(notices(*page).size(), 1u);
  EXPECT_EQ(notices(*page)[0][0], l10n::MessageKey("printerConnected").toString());
}

TEST_F(BleSearchTest, ClosingTheSheetStopsTheScanAndItsTimer) {
  auto closing = std::make_unique<BleSearchState>();
  closing->setTimers(timers.factory());
  // The fixture's own sheet shares the central and the timers. Ending it first means that the scan
  // and the one running timer counted below belong to the second sheet.
  sheet.end();
  EXPECT_FALSE(central->scanning);
  closing->attach(c);
  EXPECT_TRUE(processEventsUntil([&] { return central->scanning; }));
  EXPECT_EQ(timers.running(), 1);
  // Destroying the sheet without calling end() must stop both the scan and the timer, or the timer
  // could fire for an object that is gone.
  closing.reset();
  EXPECT_FALSE(central->scanning);
  EXPECT_EQ(timers.running(), 0);
}

TEST_F(BleSearchTest, ADeviceThatIsNoPrinterIsSaidSo) {
  central->report(QStringLiteral("W"), QStringLiteral("Watch"), -50);
  central->notPrinters = {QStringLiteral("W")};
  // Awaiting picking() lets the whole attempt finish, so the sheet is expected to be free again
  // with the reason on show.
  awaitTask(sheet.picking(QStringLiteral("W")));
  EXPECT_FALSE(sheet.connecting());
  EXPECT_EQ(sheet.errorKey(), l10n::MessageKey("printerNotSupported"));
}

TEST_F(BleSearchTest, AScanThatCannotStartShowsWhyAndTheTimerStillEndsIt) {
  // Ends the scan the fixture started, so the failure set below meets a new start.
  sheet.end();
  central->scanFails = true;
  sheet.searchAgain();
  EXPECT_TRUE(processEventsUntil([&] { return !sheet.errorKey().isEmpty(); }));
  EXPECT_EQ(sheet.errorKey(), l10n::MessageKey("printerBluetoothOff"));
  EXPECT_FALSE(sheet.scanning());
  // No search took place, so the sheet must not claim that no device was found next to the real
  // reason.
  EXPECT_FALSE(sheet.showNoneFound());
  // The timer runs although the scan failed. It has to finish by itself and leave nothing running.
  EXPECT_EQ(timers.running(), 1);
  timers.advance(BleSearchState::kScanMs);
  EXPECT_EQ(timers.running(), 0);
}

}  // namespace
