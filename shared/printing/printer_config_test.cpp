/*
 * Checks how a printer configuration is turned to and from JSON text and how controllers load and
 * save it as a database setting. The first group needs no database: it feeds literal texts to the
 * reader and compares fields. The second opens a database for every test, writes raw setting text
 * past the controller, then looks at the controller's value before, during and after its
 * coroutines finish. The last test checks that stations use separate settings.
 */
#include "shared/printing/printer_config.h"

#include <QtCore/QTemporaryDir>

#include <future>

#include <gtest/gtest.h>

#include "core/db/app_database.h"
#include "shared/printing/mono_bitmap.h"
#include "tests/support/event_loop.h"

namespace {

// Compared character for character with the written text, so a new field, another key order or a
// changed default needs this text changed too.
const char* kDefaultText =
    R"({"kind":"none","address":"","name":"","paperMm":80,"copies":1,"autoPrint":false,"autoDrawer":false,)"
    R"("language":"escpos","labelWidthMm":40,"labelHeightMm":30,"gapMm":2,"flip":false,"sheetA5":false,)"
    R"("sheetPrinter":"","sheetAddress":"","sheetPaper":"a4"})";

// The parse result is dereferenced without a check, so the text must be valid JSON. Its fields may
// still be of the wrong type, in which case the exception reaches the test.
PrinterConfig read(const char* text) { return PrinterConfig::fromJson(*parseJson(std::string_view(text))); }

TEST(PrinterConfigTest, TheDefaultAndItsExactText) {
  EXPECT_EQ(PrinterConfig().toJsonText(), QString::fromLatin1(kDefaultText));
  // An object without keys leaves each field at its default.
  EXPECT_EQ(read("{}"), PrinterConfig());
  // Under the label printer's key "{}" also reads escpos, not the label default's tspl.
  EXPECT_EQ(PrinterConfig::labelDefault().language, PrinterLanguage::tspl);
  EXPECT_EQ(read("{}").language, PrinterLanguage::escpos);
}

// Each field is given a value that differs from its default; one forgotten by the writer or the
// reader would come back as the default and break the equality.
TEST(PrinterConfigTest, EveryFieldGoesThereAndBack) {
  PrinterConfig c;
  c.kind = PrinterKind::network;
  c.address = QStringLiteral("192.168.1.50:9101");
  c.name = QStringLiteral("Caisse é");
  c.paperMm = 58;
  c.copies = 2;
  c.autoPrint = true;
  c.autoDrawer = true;
  c.language = PrinterLanguage::escposLegacy;
  c.labelWidthMm = 50;
  c.labelHeightMm = 25;
  c.gapMm = 3;
  c.flip = true;
  c.sheetA5 = true;
  c.sheetPrinter = QStringLiteral("Bureau");
  c.sheetAddress = QStringLiteral("10.0.0.2");
  c.sheetPaper = QStringLiteral("a5");
  EXPECT_EQ(PrinterConfig::fromJson(*parseJson(c.toJsonText())), c);
  // The round trip alone would pass if writer and reader shared a misspelt key. The exact text
  // also pins key names, their order and the unescaped é.
  EXPECT_EQ(c.toJsonText(),
            QStringLiteral(R"({"kind":"network","address":"192.168.1.50:9101","name":"Caisse é","paperMm":58,)"
                           R"("copies":2,"autoPrint":true,"autoDrawer":true,"language":"escposLegacy",)"
                           R"("labelWidthMm":50,"labelHeightMm":25,"gapMm":3,"flip":true,"sheetA5":true,)"
                           R"("sheetPrinter":"Bureau","sheetAddress":"10.0.0.2","sheetPaper":"a5"})"));
}

// A predicate rather than an expected object lets a case check one field, several, or a value
// computed from one.
struct ReadCase {
  const char* json;
  std::function<bool(const PrinterConfig&)> holds;
};

TEST(PrinterConfigTest, ReadsNamesExactlyAndMissingOrNullAsDefaults) {
  // An unknown kind, even a number, falls back to none instead of failing the read. Language names
  // are case-sensitive: "escposlegacy" does not match escposLegacy and gives escpos. Unknown keys
  // are passed over.
  const std::vector<ReadCase> cases{
      {R"({"kind":"laser"})", [](const PrinterConfig& c) { return c.kind == PrinterKind::none; }},
      {R"({"kind":3})", [](const PrinterConfig& c) { return c.kind == PrinterKind::none; }},
      {R"({"kind":"usb"})", [](const PrinterConfig& c) { return c.kind == PrinterKind::usb; }},
      {R"({"language":"ESCPOSLEGACY"})", [](const PrinterConfig& c) { return c.language == PrinterLanguage::escpos; }},
      {R"({"language":"escposlegacy"})", [](const PrinterConfig& c) { return c.language == PrinterLanguage::escpos; }},
      {R"({"language":"zpl"})", [](const PrinterConfig& c) { return c.language == PrinterLanguage::zpl; }},
      {R"({"paperMm":null,"copies":null,"address":null,"flip":null,"sheetPaper":null})",
       [](const PrinterConfig& c) { return c == PrinterConfig(); }},
      {R"({"paperMm":58,"extra":{"x":1},"other":[1]})", [](const PrinterConfig& c) { return c.paperMm == 58; }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.holds(read(c.json))) << c.json;
}

TEST(PrinterConfigTest, AValueOfTheWrongTypeFailsTheWholeRead) {
  // No conversion is tried: 80.0 is refused although it equals a whole number, and so are "1" for
  // a count and 1 for a flag.
  for (const char* json : {R"({"paperMm":80.0})", R"({"copies":"1"})", R"({"address":5})", R"({"flip":"true"})",
                           R"({"autoPrint":1})", R"({"sheetPaper":false})", R"({"gapMm":[2]})"}) {
    EXPECT_THROW(read(json), StoredSettingError) << json;
  }
}

// Stored numbers are read whole (64 bits, never cut to their low 32) and kept inside what the
// printer pages can set: at least one copy and at most three, labels and gaps of 0 to 120 mm.
TEST(PrinterConfigTest, StoredNumbersAreReadWholeAndKeptInTheirRange) {
  // 4294967298 is 2^32 + 2: cut to 32 bits it would pass as 2 copies, read whole it is limited to
  // 3. In the same way 4294967336 is 2^32 + 40 and must give 120 mm, not 40. The limits
  // themselves, such as 0 and 120, are kept as they are.
  const std::vector<ReadCase> cases{
      {R"({"copies":4294967298})", [](const PrinterConfig& c) { return c.copies == 3; }},
      {R"({"copies":9223372036854775807})", [](const PrinterConfig& c) { return c.copies == 3; }},
      {R"({"copies":0})", [](const PrinterConfig& c) { return c.copies == 1; }},
      {R"({"copies":-4294967295})", [](const PrinterConfig& c) { return c.copies == 1; }},
      {R"({"copies":2})", [](const PrinterConfig& c) { return c.copies == 2; }},
      // 58 in its low 32 bits: not the narrow roll.
      {R"({"paperMm":4294967354})", [](const PrinterConfig& c) { return receiptDots(c.paperMm) == 576; }},
      {R"({"paperMm":58})", [](const PrinterConfig& c) { return c.paperMm == 58; }},
      {R"({"labelWidthMm":4294967336})", [](const PrinterConfig& c) { return c.labelWidthMm == 120; }},
      {R"({"labelHeightMm":121,"gapMm":-1})",
       [](const PrinterConfig& c) { return c.labelHeightMm == 120 && c.gapMm == 0; }},
      {R"({"labelWidthMm":0,"labelHeightMm":120,"gapMm":3})",
       [](const PrinterConfig& c) { return c.labelWidthMm == 0 && c.labelHeightMm == 120 && c.gapMm == 3; }},
  };
  for (const auto& c : cases) {
    // Kept in a variable so that a failing case can print what was really read.
    const PrinterConfig read_ = read(c.json);
    EXPECT_TRUE(c.holds(read_)) << c.json << " read as " << read_.toJsonText().toStdString();
  }
}

TEST(PrinterConfigTest, IsSetNeedsAKindAndAnAddress) {
  EXPECT_FALSE(PrinterConfig().copyWith({.kind = PrinterKind::network}).isSet());
  EXPECT_FALSE(PrinterConfig().copyWith({.address = QStringLiteral("10.0.0.7")}).isSet());
  EXPECT_TRUE(PrinterConfig().copyWith({.kind = PrinterKind::network, .address = QStringLiteral("10.0.0.7")}).isSet());
}

TEST(PrinterConfigTest, CopyWithKeepsTheSheetFieldsItCannotSet) {
  PrinterConfig c;
  c.sheetAddress = QStringLiteral("a");
  c.sheetPaper = QStringLiteral("a5");
  const PrinterConfig copy = c.copyWith({.sheetA5 = true});
  EXPECT_TRUE(copy.sheetA5);
  EXPECT_EQ(copy.sheetAddress, QStringLiteral("a"));
  EXPECT_EQ(copy.sheetPaper, QStringLiteral("a5"));
  // Passing false is a change, not the same as leaving the field out: it undoes the true set above
  // and the result equals the start.
  EXPECT_EQ(copy.copyWith({.sheetA5 = false}), c);
}

// GoogleTest builds a new fixture for each test, so every test has its own directory and database
// file and sees no settings of another.
class PrinterConfigControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}); }
  // Writes the text as it stands, without the controller, so damaged values can be stored too. It
  // returns once the write is done.
  void store(const char* key, const QString& text) { awaitTask(db->writeSetting(QLatin1String(key), text)); }
  // Returns a controller whose first load is over, whether it succeeded or ended in
  // StoredSettingError. Other exceptions still reach the test.
  std::shared_ptr<PrinterConfigController> loaded(const char* key, PrinterConfig defaults = {}) {
    auto c = std::make_shared<PrinterConfigController>(db, QLatin1String(key), defaults);
    auto load = c->load();
    try {
      awaitTask(std::move(load));
    } catch (const StoredSettingError&) {
    }
    return c;
  }

  // Declared before db, so it is destroyed after it: the fixture lets go of the database before
  // the directory is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(PrinterConfigControllerTest, TheDefaultUntilTheStoredValueIsRead) {
  store("printer.config", QStringLiteral(R"({"kind":"network","address":"10.0.0.7"})"));
  auto c = std::make_shared<PrinterConfigController>(db, QStringLiteral("printer.config"), PrinterConfig());
  // The worker is held until the checks are made: a read answered before the load reaches its
  // wait goes on at once, and the load would be over before it returned.
  std::promise<void> release;
  std::shared_future<void> held = release.get_future().share();
  // Occupies the database worker until release is set, so the read asked for by load() has to wait
  // behind it.
  QCoro::Task<void> hold = db->run<void>([held](Db&) { held.wait(); });
  auto load = c->load();
  EXPECT_FALSE(c->loaded());
  EXPECT_EQ(c->value(), PrinterConfig());
  // Must come before the waits below: the hold, and the read queued behind it, cannot finish until
  // then.
  release.set_value();
  awaitTask(std::move(hold));
  awaitTask(c->firstLoad());
  EXPECT_TRUE(c->loaded());
  EXPECT_EQ(c->value().address, QStringLiteral("10.0.0.7"));
  awaitTask(std::move(load));
}

TEST_F(PrinterConfigControllerTest, NothingEmptyOrDamagedKeepsTheDefault) {
  const PrinterConfig label = PrinterConfig::labelDefault();
  EXPECT_EQ(loaded("label.printer.config", label)->value(), label);
  store("label.printer.config", QString());
  EXPECT_EQ(loaded("label.printer.config", label)->value(), label);
  for (const char* damaged : {"not json", "[1,2]", R"({"paperMm":80.0})"}) {
    store("label.printer.config", QString::fromLatin1(damaged));
    // Built here and not with loaded(), which would swallow the exception this checks. A failed
    // load still counts as loaded, with the default as its value.
    auto c = std::make_shared<PrinterConfigController>(db, QStringLiteral("label.printer.config"), label);
    EXPECT_THROW(awaitTask(c->load()), StoredSettingError) << damaged;
    EXPECT_TRUE(c->loaded());
    EXPECT_EQ(c->value(), label) << damaged;
  }
}

TEST_F(PrinterConfigControllerTest, SavePublishesFirstThenStores) {
  auto c = loaded("printer.config");
  int changes = 0;
  QObject::connect(c.get(), &StoredSettingController::changed, [&] { ++changes; });
  const PrinterConfig next = PrinterConfig().copyWith({.kind = PrinterKind::usb, .address = QStringLiteral("EPSON")});
  // The task is not awaited yet, so the two checks below hold only if save() publishes the value
  // and signals the change before it first suspends.
  auto saving = c->save(next);
  EXPECT_EQ(c->value(), next);
  EXPECT_EQ(changes, 1);
  awaitTask(std::move(saving));
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("printer.config"))), next.toJsonText());
}

TEST_F(PrinterConfigControllerTest, ASaveMadeWhileTheFirstReadIsUnderWayIsKept) {
  store("printer.config", QStringLiteral(R"({"kind":"network","address":"old"})"));
  auto c = std::make_shared<PrinterConfigController>(db, QStringLiteral("printer.config"), PrinterConfig());
  auto load = c->load();
  const PrinterConfig next = PrinterConfig().copyWith({.kind = PrinterKind::network, .address = QStringLiteral("new")});
  // Started before the load is awaited. Whichever finishes first, the older stored address must
  // not replace the one just saved.
  auto saving = c->save(next);
  awaitTask(std::move(load));
  awaitTask(std::move(saving));
  EXPECT_EQ(c->value(), next);
}

TEST_F(PrinterConfigControllerTest, StationsAreKeptApart) {
  StationPrinters stations(db);
  auto grill = stations.of(QStringLiteral("grill"));
  auto bar = stations.of(QStringLiteral("bar"));
  // Asking twice for one station gives the same controller, so its users share one value.
  EXPECT_EQ(stations.of(QStringLiteral("grill")), grill);
  awaitTask(grill->firstLoad());
  awaitTask(bar->firstLoad());
  const PrinterConfig g = PrinterConfig().copyWith({.kind = PrinterKind::network, .address = QStringLiteral("1")});
  awaitTask(grill->save(g));
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("kitchen.printer.grill"))), g.toJsonText());
  // Loading a station that has no setting writes nothing: the key stays absent and does not
  // receive the default.
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("kitchen.printer.bar"))), std::nullopt);
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("printer.config"))), std::nullopt);
  EXPECT_EQ(bar->value(), PrinterConfig());
  // A second set of stations has no controllers in memory yet, so the value it gives must come
  // from the database.
  StationPrinters again(db);
  EXPECT_EQ(awaitTask(loadedPrinterConfig(again.of(QStringLiteral("grill")))), g);
}

}  // namespace
