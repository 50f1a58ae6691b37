/*
 * Checks the JSON form of a layout, the controller on a real database in a temporary folder, and
 * the path of the logo. The JSON tests parse short texts through read. The controller tests write
 * raw settings with store and then build a new controller, so what they compare comes from the
 * database and not from an earlier controller's memory. The provider test adds the container, to
 * show that a rebuilt controller picks up a changed setting.
 */
#include "shared/printing/ticket_layout.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/app_database.h"
#include "tests/support/event_loop.h"

namespace {

// The literals join into one line without spaces. Key order and spacing are part of the
// comparison, so a change in either fails the test.
const char* kDefaultText =
    R"({"logo":"","header":"","footer":"","showStoreName":true,"showNumber":true,"showDate":true,)"
    R"("showSeller":true,"showCustomer":true,"showUnitPrice":true,"showPayments":true,"showBarcode":true,)"
    R"("language":"","style":"classic"})";

// The parse result is dereferenced unchecked, so the text must be valid JSON; its fields may still
// have wrong types.
TicketLayout read(const char* text) { return TicketLayout::fromJson(*parseJson(std::string_view(text))); }

TEST(TicketLayoutTest, TheDefaultAndItsExactText) {
  EXPECT_EQ(TicketLayout().toJsonText(), QString::fromLatin1(kDefaultText));
  // Proves that the fallbacks in fromJson agree with the defaults of the members.
  EXPECT_EQ(read("{}"), TicketLayout());
}

TEST(TicketLayoutTest, EveryFieldGoesThereAndBack) {
  // Every field differs from its default, so one left out of toJson or fromJson would come back as
  // the default and break the equality. The line break and the accented and Arabic letters test
  // escaping and encoding as well.
  const TicketLayout l = TicketLayout().copyWith({.logo = QStringLiteral("logo_1.png"),
                                                  .header = QStringLiteral("Épicerie\nRabat"),
                                                  .footer = QStringLiteral("شكرا"),
                                                  .showStoreName = false,
                                                  .showNumber = false,
                                                  .showDate = false,
                                                  .showSeller = false,
                                                  .showCustomer = false,
                                                  .showUnitPrice = false,
                                                  .showPayments = false,
                                                  .showBarcode = false,
                                                  .language = QStringLiteral("ar"),
                                                  .style = TicketStyle::table});
  EXPECT_EQ(TicketLayout::fromJson(*parseJson(l.toJsonText())), l);
}

TEST(TicketLayoutTest, TheStyleNameComparesExactly) {
  EXPECT_EQ(read(R"({"style":"table"})").style, TicketStyle::table);
  for (const char* json : {R"({"style":"TABLE"})", R"({"style":null})", R"({"style":3})", R"({"style":"grid"})"}) {
    EXPECT_EQ(read(json).style, TicketStyle::classic) << json;
  }
}

TEST(TicketLayoutTest, AValueOfTheWrongTypeFailsTheWholeRead) {
  // One wrong type rejects the whole object, and the text "false" is not taken as a truth value.
  for (const char* json : {R"({"logo":1})", R"({"showBarcode":"false"})", R"({"language":true})", R"({"footer":[]})"}) {
    EXPECT_THROW(read(json), StoredSettingError) << json;
  }
  // Null counts as a missing key, and an unknown key is ignored.
  EXPECT_EQ(read(R"({"showBarcode":null,"footer":null,"extra":1})"), TicketLayout());
}

TEST(TicketLayoutTest, CopyWithOnlyTheLogoKeepsEverythingElse) {
  // The fields set here differ from their defaults, so a copy that reset one of them would be
  // noticed.
  const TicketLayout base = read(R"({"header":"h","footer":"f","showDate":false,"language":"fr","style":"table"})");
  TicketLayout expected = base;
  expected.logo = QStringLiteral("logo_9.png");
  EXPECT_EQ(base.copyWith({.logo = QStringLiteral("logo_9.png")}), expected);
}

class TicketLayoutControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}); }
  void store(const char* key, std::optional<QString> text) { awaitTask(db->writeSetting(QLatin1String(key), text)); }
  // Loads a new controller and lets a damaged setting pass, since the first load must count as
  // finished even then. Any other exception fails the test.
  std::shared_ptr<TicketLayoutController> loaded() {
    auto c = std::make_shared<TicketLayoutController>(db);
    try {
      awaitTask(c->load());
    } catch (const StoredSettingError&) {
    }
    EXPECT_TRUE(c->loaded());
    return c;
  }

  // Declared before db so that it is destroyed after it: the database is released before its
  // folder is removed.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(TicketLayoutControllerTest, TheOlderSettingsMakeTheLayoutWhileNoneIsStored) {
  struct Case {
    std::optional<QString> footer;
    std::optional<QString> barcode;
    QString expectedFooter;
    bool expectedBarcode;
  };
  // The last two rows hold the edge of the barcode rule: "00" and an empty text are not "0", so
  // the barcode stays shown.
  const std::vector<Case> cases{
      {QStringLiteral("Merci de votre visite"), QStringLiteral("0"), QStringLiteral("Merci de votre visite"), false},
      {std::nullopt, std::nullopt, QString(), true},
      {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("x"), true},
      {std::nullopt, QStringLiteral("00"), QString(), true},
      {std::nullopt, QString(), QString(), true},
  };
  for (const Case& c : cases) {
    // The cases share one database, so both keys are written each time; nullopt stands for an
    // absent setting and must replace the text of the case before. No layout is stored, so each
    // load falls back to these keys.
    store("ticket.footer", c.footer);
    store("ticket.barcode", c.barcode);
    const TicketLayout layout = loaded()->value();
    EXPECT_EQ(layout, TicketLayout().copyWith({.footer = c.expectedFooter, .showBarcode = c.expectedBarcode}))
        << c.footer.value_or(QStringLiteral("-")).toStdString() << " "
        << c.barcode.value_or(QStringLiteral("-")).toStdString();
  }
}

TEST_F(TicketLayoutControllerTest, OnceALayoutIsStoredTheOlderSettingsAreNotRead) {
  store("ticket.footer", QStringLiteral("old"));
  store("ticket.barcode", QStringLiteral("0"));
  auto controller = loaded();
  // Built from the defaults, with an empty footer and the barcode shown. Had the older settings
  // been mixed in, the last comparison would find "old" and a hidden barcode.
  const TicketLayout saved = TicketLayout().copyWith({.header = QStringLiteral("Chez Amine")});
  awaitTask(controller->save(saved));
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("ticket.layout"))), saved.toJsonText());
  // Saving a layout leaves the older key as it was.
  EXPECT_EQ(awaitTask(db->readSetting(QStringLiteral("ticket.footer"))), QStringLiteral("old"));
  EXPECT_EQ(loaded()->value(), saved);
}

TEST_F(TicketLayoutControllerTest, ADamagedOrEmptyLayoutKeepsTheDefault) {
  // An empty text is stored, not absent, so it fails instead of falling back to the older keys.
  // The others are broken JSON, JSON that is not an object, and a field of the wrong type.
  for (const char* damaged : {"", "{", "[]", R"({"showDate":"no"})"}) {
    store("ticket.layout", QString::fromLatin1(damaged));
    // Built directly because loaded() would swallow the exception expected here.
    auto c = std::make_shared<TicketLayoutController>(db);
    EXPECT_THROW(awaitTask(c->load()), StoredSettingError) << damaged;
    EXPECT_EQ(c->value(), TicketLayout()) << damaged;
  }
}

TEST_F(TicketLayoutControllerTest, ALayoutFromAnotherDeviceIsReadOnTheNextBuild) {
  ServiceContainer container;
  // The override comes before the first read, so the controller is built on the test's database.
  container.override(appDatabaseProvider, db);
  auto first = container.read(ticketLayoutProvider);
  // Waiting here also makes sure the first load is over before the setting changes; otherwise it
  // might read the new text.
  EXPECT_EQ(awaitTask(loadedTicketLayout(first)), TicketLayout());
  // The sync writes the shared setting, then invalidates the provider.
  const TicketLayout remote = TicketLayout().copyWith({.style = TicketStyle::table});
  store("ticket.layout", remote.toJsonText());
  // Without this the container would hand out the first controller again, with the layout it has
  // already read.
  container.invalidate(ticketLayoutProvider);
  EXPECT_EQ(awaitTask(loadedTicketLayout(container.read(ticketLayoutProvider))), remote);
}

TEST(TicketLogoFileTest, TheLogoOfTheLayoutInThePhotoFolder) {
  QTemporaryDir photos;
  // The file is empty but exists, so the lookup goes through the check of resolved paths and not
  // the early return for a missing file.
  QFile(photos.filePath(QStringLiteral("logo_17.png"))).open(QIODevice::WriteOnly);
  const TicketLayout with = TicketLayout().copyWith({.logo = QStringLiteral("logo_17.png")});
  EXPECT_EQ(ticketLogoFile(photos.path(), with), photos.filePath(QStringLiteral("logo_17.png")));
  EXPECT_TRUE(ticketLogoFile(photos.path(), TicketLayout()).isEmpty());
  EXPECT_TRUE(ticketLogoFile(QString(), with).isEmpty());
  // A name with path separators gives no path, whether or not a file exists there.
  EXPECT_TRUE(ticketLogoFile(photos.path(), with.copyWith({.logo = QStringLiteral("../../etc/passwd")})).isEmpty());
}

}  // namespace
