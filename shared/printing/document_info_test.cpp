/*
 * Checks the shop's document details at two levels. The plain value is tested for its exact JSON
 * text, its reading rules, its header lines and its copying. The controller is tested against a
 * real database file in a temporary folder: what one instance saves another must read, damaged
 * text must fail the read yet leave the default, and the provider must deliver the stored value.
 */
#include "shared/printing/document_info.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "tests/support/event_loop.h"

namespace {

// Dereferences the parse result, so the text must be valid JSON; text that does not parse is
// tested through the controller.
DocumentInfo read(const char* text) { return DocumentInfo::fromJson(*parseJson(std::string_view(text))); }

TEST(DocumentInfoTest, TheDefaultAndItsExactText) {
  EXPECT_EQ(DocumentInfo().toJsonText(),
            QStringLiteral(
                R"({"address":"","phone":"","email":"","ice":"","rc":"","taxId":"","footer":"","paperA5":false})"));
  EXPECT_EQ(read("{}"), DocumentInfo());
  EXPECT_TRUE(DocumentInfo().lines(QStringLiteral("Tél.")).isEmpty());
}

TEST(DocumentInfoTest, EveryFieldGoesThereAndBack) {
  const DocumentInfo d = DocumentInfo().copyWith({.address = QStringLiteral("12 rue des Orangers\nRabat"),
                                                  .phone = QStringLiteral("0522 00 00 00"),
                                                  .email = QStringLiteral("shop@example.ma"),
                                                  .ice = QStringLiteral("001"),
                                                  .rc = QStringLiteral("12345"),
                                                  .taxId = QStringLiteral("77"),
                                                  .footer = QStringLiteral("Merci"),
                                                  .paperA5 = true});
  // Compares whole objects, and no field has its default here, so a key forgotten in toJson or
  // fromJson shows.
  EXPECT_EQ(DocumentInfo::fromJson(*parseJson(d.toJsonText())), d);
}

TEST(DocumentInfoTest, AValueOfTheWrongTypeFailsTheWholeRead) {
  for (const char* json : {R"({"paperA5":"true"})", R"({"ice":1})", R"({"footer":{}})"}) {
    EXPECT_THROW(read(json), StoredSettingError) << json;
  }
  // Null counts as a missing key and gives the default, and an unknown key is ignored.
  EXPECT_EQ(read(R"({"address":null,"paperA5":null,"other":5})"), DocumentInfo());
}

TEST(DocumentInfoTest, TheHeaderLines) {
  const QString tel = QStringLiteral("Tél.");
  struct Case {
    DocumentInfo info;
    QStringList lines;
  };
  // The cases cover blank fields, which give no line, and trimming, which works at the ends alone:
  // the line break inside the address stays, so an address can be one entry with two lines. The
  // footer and paperA5 are set in the last case to show that they add nothing.
  const std::vector<Case> cases{
      {DocumentInfo().copyWith({.rc = QStringLiteral("  12345 \t")}), {QStringLiteral("RC 12345")}},
      {DocumentInfo().copyWith({.ice = QStringLiteral("001"), .taxId = QStringLiteral("77")}),
       {QStringLiteral("ICE 001  \u00B7  IF 77")}},
      {DocumentInfo().copyWith({.address = QStringLiteral(" \n \n ")}), {}},
      {DocumentInfo().copyWith({.address = QStringLiteral("  12 rue X\nRabat  ")}),
       {QStringLiteral("12 rue X\nRabat")}},
      {DocumentInfo().copyWith({.phone = QStringLiteral("0522 00 00 00")}), {QStringLiteral("Tél. 0522 00 00 00")}},
      {DocumentInfo().copyWith({.phone = QStringLiteral("   ")}), {}},
      {DocumentInfo().copyWith({.address = QStringLiteral("A"),
                                .phone = QStringLiteral("P"),
                                .email = QStringLiteral(" e@x "),
                                .ice = QStringLiteral("I"),
                                .rc = QStringLiteral("R"),
                                .taxId = QStringLiteral("T"),
                                .footer = QStringLiteral("F"),
                                .paperA5 = true}),
       {QStringLiteral("A"), QStringLiteral("Tél. P"), QStringLiteral("e@x"),
        QStringLiteral("ICE I  \u00B7  RC R  \u00B7  IF T")}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.info.lines(tel), c.lines) << c.info.toJsonText().toStdString();
  EXPECT_EQ(DocumentInfo().copyWith({.phone = QStringLiteral("0522")}).lines(documentPhoneLabel(true)),
            QStringList{QStringLiteral("الهاتف 0522")});
}

TEST(DocumentInfoTest, CopyWithOnlyPaperKeepsTheTexts) {
  const DocumentInfo d = read(R"({"address":"a","phone":"p","footer":"f"})");
  DocumentInfo expected = d;
  expected.paperA5 = true;
  EXPECT_EQ(d.copyWith({.paperA5 = true}), expected);
  EXPECT_EQ(d.copyWith({.phone = QString()}).phone, QString());
}

class DocumentInfoControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}}); }
  // Declared before db, so the folder is removed after the fixture has let go of the database.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
};

TEST_F(DocumentInfoControllerTest, LoadsSavesAndKeepsTheDefaultOnDamage) {
  auto c = std::make_shared<DocumentInfoController>(db);
  awaitTask(c->load());
  EXPECT_EQ(c->value(), DocumentInfo());
  const DocumentInfo next = DocumentInfo().copyWith({.ice = QStringLiteral("001"), .paperA5 = true});
  auto saving = c->save(next);
  // Checked before the save is awaited: the value changes at once, not when the write ends.
  EXPECT_EQ(c->value(), next);
  awaitTask(std::move(saving));
  auto again = std::make_shared<DocumentInfoController>(db);
  // The lambda starts the read before loadedDocumentInfo is called, as the provider does; without
  // it nothing would end the wait.
  EXPECT_EQ(awaitTask(loadedDocumentInfo([&] {
              runDetached(again->load());
              return again;
            }())),
            next);
  // Damage of several kinds: text that is not JSON, JSON that is not an object, and a field of the
  // wrong type. In each case loaded() turns true although the read failed.
  for (const char* damaged : {"", "nope", "[]", R"({"paperA5":1})"}) {
    awaitTask(db->writeSetting(QStringLiteral("shop.documents"), QString::fromLatin1(damaged)));
    auto broken = std::make_shared<DocumentInfoController>(db);
    EXPECT_THROW(awaitTask(broken->load()), StoredSettingError) << damaged;
    EXPECT_TRUE(broken->loaded());
    EXPECT_EQ(broken->value(), DocumentInfo()) << damaged;
  }
}

TEST_F(DocumentInfoControllerTest, TheProviderGivesTheStoredDetailsOnceRead) {
  const DocumentInfo stored = DocumentInfo().copyWith({.address = QStringLiteral("Casablanca")});
  // Written before the container is asked, since creating the controller starts the read.
  awaitTask(db->writeSetting(QStringLiteral("shop.documents"), stored.toJsonText()));
  ServiceContainer container;
  container.override(appDatabaseProvider, db);
  EXPECT_EQ(awaitTask(loadedDocumentInfo(container.read(documentInfoProvider))), stored);
}

}  // namespace
