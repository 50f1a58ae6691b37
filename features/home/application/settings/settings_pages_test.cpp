// The settings hub, the More page and the appearance and document settings pages, over a real
// database file.

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/settings/preferences.h"
#include "core/settings/settings_list.h"
#include "core/settings/tax_settings_controller.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/home/application/settings/about_pages.h"
#include "features/home/application/settings/appearance_page_state.h"
#include "features/home/application/settings/document_settings_page_state.h"
#include "features/home/application/settings/more_page_state.h"
#include "features/home/application/settings/settings_hub_page_state.h"
#include "features/home/application/settings/settings_tiles.h"
#include "l10n/app_localizations.h"
#include "shared/printing/document_info.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// An active employee of tenant "t1" made from the role alone: "manager" gives the id "e-manager"
// and the name "manager".
Employee employee(const QString& role) {
  Employee e;
  e.id = QStringLiteral("e-") + role;
  e.tenantId = QStringLiteral("t1");
  e.name = role;
  e.role = role;
  e.isActive = true;
  return e;
}

// Gives each test its own database file and a container whose database, clock and session are set
// by hand. Page states attached to c read these overrides, so a test can change a controller or a
// stored setting and watch the page follow.
class SettingsPagesTest : public ::testing::Test {
 protected:
  // The overrides are in place before a test body runs, so no page or controller can read these
  // providers ahead of them.
  SettingsPagesTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'767'000'000'000)));
    c.override(authControllerProvider, auth);
  }

  // Opens a session for the user "u1". The full name starts with two blanks and a small letter and
  // the city holds nothing but blanks, which the profile card test relies on. The verified flags
  // are left as AuthUser sets them.
  void signIn(UserRole role = UserRole::owner) {
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    user.fullName = QStringLiteral("  yasmine Alaoui");
    user.phone = QStringLiteral("+212612345678");
    user.email = QStringLiteral("yasmine@example.ma");
    user.storeName = QStringLiteral("Épicerie Nour");
    user.storeCity = QStringLiteral("   ");
    user.role = role;
    auth->setSession(AuthSession{user});
  }
  // Reads the database itself, past the controllers, so it shows what was really written and not
  // what a controller holds in memory.
  std::optional<QString> stored(const QString& key) { return awaitTask(db->readSetting(key)); }

  // The order of these members matters. The folder has to exist before the database is opened in
  // it, and as members are destroyed in reverse, the container goes first and the folder last,
  // after the fixture has let go of the database.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

// Runs typed text through the same steps as the page: search() folds it, then visibleTileIds()
// filters the groups with the folded query.
TEST_F(SettingsPagesTest, TheHubsSearchFindsTilesByFoldedTitleAndSubtitle) {
  SettingsHubPageState hub;
  hub.attach(c);
  struct Case {
    QString typed;
    QStringList tiles;
  };
  // The ids of a row stand in page order, as filtering does not rank the hits. The empty query
  // keeps all thirteen tiles. "deutsch" and "english" find the appearance tile although its
  // subtitle names just the current language, because its own search text carries the other names.
  const Case cases[] = {
      {QString(),
       {"appearance", "shop", "paymentMethods", "tax", "ticket", "registers", "restaurant", "display", "printer",
        "documents", "labelPrinter", "sheetPrinter", "sellers"}},
      {QStringLiteral("  tva  "), {"tax"}},
      {QStringLiteral("TABLES"), {"restaurant"}},
      // The group title "Vente" finds nothing by itself: "Ticket de vente", "Multi point de
      // vente", and the subtitles of the shop and of the A4 printer.
      {QStringLiteral("vente"), {"shop", "ticket", "registers", "sheetPrinter"}},
      {QStringLiteral("deutsch"), {"appearance"}},
      {QStringLiteral("english"), {"appearance"}},
      {QStringLiteral("العربية"), {"appearance"}},
      {QStringLiteral("ecran"), {"display"}},
      // The employees' page, and the registers' subtitle ("… son stock et ses employés").
      {QStringLiteral("Employés"), {"registers", "sellers"}},
      {QStringLiteral("zzz"), {}},
  };
  for (const Case& k : cases) {
    hub.search(k.typed);
    EXPECT_EQ(visibleTileIds(hub.groups(), hub.query()), k.tiles) << k.typed.toStdString();
  }
  hub.search(QStringLiteral("zzz"));
  EXPECT_TRUE(settings_layout::arrange(hub.groups(), hub.query(), 1200, QStringLiteral("Général")).noResults);
  // Wide: the three single-tile groups become "Général" in front of "Vente" and "Impression".
  hub.search(QString());
  // The last argument is the title that the gathered group gets; the groups with several tiles
  // keep their own.
  const auto wide = settings_layout::arrange(hub.groups(), hub.query(), 1200, QStringLiteral("Général"));
  ASSERT_EQ(wide.children.size(), 3);
  EXPECT_EQ(wide.children[0].toMap().value("title").toString(), QStringLiteral("Général"));
  // An empty query lists a group's full content. The sellers tile comes from the last group of the
  // page and still moves to the front with the other two, behind them in page order.
  EXPECT_EQ(visibleTileIds({wide.children[0]}, {}), QStringList({"appearance", "shop", "sellers"}));
  EXPECT_EQ(wide.children[1].toMap().value("title").toString(), QStringLiteral("Vente"));
  EXPECT_EQ(wide.children[2].toMap().value("title").toString(), QStringLiteral("Impression"));
}

QString subtitleOf(const QVariantList& groups, const QString& id) {
  for (const QVariant& g : groups)
    for (const QVariant& t : g.toMap().value("tiles").toList())
      if (t.toMap().value("id") == id) return t.toMap().value("subtitle").toString();
  return QStringLiteral("<none>");
}

// Checks that the hub rebuilds by itself: after attach() the test changes the controllers and
// reads groups() again, without calling the page.
TEST_F(SettingsPagesTest, TheTaxAndAppearanceTilesFollowTheirSettings) {
  // Rates are stored in hundredths of a percent: the default rate 550 is shown as 5,5 % further
  // down.
  awaitTask(db->writeSetting(QStringLiteral("settings.tax"),
                             QStringLiteral(R"({"enabled":true,"rates":[2000,550],"defaultRate":550})")));
  // A controller that has not read the stored settings yet.
  auto tax = std::make_shared<TaxSettingsController>(db);
  // Has to come before attach(), since the hub reads the provider there and keeps the controller
  // it got.
  c.override(taxSettingsProvider, tax);
  SettingsHubPageState hub;
  hub.attach(c);
  // The stored value says enabled, but the controller has not loaded it, so rebuild() takes the
  // text for off.
  EXPECT_EQ(subtitleOf(hub.groups(), "tax"), QStringLiteral("Désactivée"));
  // Loading makes the controller report a change, which runs the hub's rebuild before the next
  // line reads the groups.
  awaitTask(tax->reload());
  EXPECT_EQ(subtitleOf(hub.groups(), "tax"), QStringLiteral("Activée · par défaut 5,5\u00a0%"));
  // copyWith changes the one named field and keeps the rates. The container returns the same
  // controller as tax, so the hub hears of the save.
  awaitTask(c.get(taxSettingsProvider).save(c.get(taxSettingsProvider).value().copyWith({.enabled = false})));
  EXPECT_EQ(subtitleOf(hub.groups(), "tax"), QStringLiteral("Désactivée"));

  EXPECT_EQ(subtitleOf(hub.groups(), "appearance"), QStringLiteral("Français · Système"));
  c.get(preferencesProvider).setThemeMode(ThemeMode::dark);
  // The preference changes the language named in the subtitle, not the language of the hub's own
  // texts, so the theme still reads "Sombre".
  c.get(preferencesProvider).setLocale(QStringLiteral("tr"));
  EXPECT_EQ(subtitleOf(hub.groups(), "appearance"), QStringLiteral("Türkçe · Sombre"));
  // The other way round: the texts turn Arabic and with them the theme's label, while the language
  // name stays "Türkçe", as the preference is still "tr".
  hub.setLanguage(QStringLiteral("ar"));
  EXPECT_EQ(subtitleOf(hub.groups(), "appearance"),
            QStringLiteral("Türkçe · ") + lookupAppLocalizations(QLocale("ar"))->themeDark());
}

// One string for each entry, in order: a group, known by its "tiles" key, gives its title, and
// another element gives its kind in brackets, as "[profile]". This lets a test compare the whole
// page in one line.
QStringList groupTitles(const QVariantList& entries) {
  QStringList out;
  for (const QVariant& e : entries) {
    const QVariantMap m = e.toMap();
    out << (m.contains("tiles") ? m.value("title").toString()
                                : QStringLiteral("[") + m.value("element").toString() + "]");
  }
  return out;
}

// Compares the page's entries as the session and then the current employee change under an
// attached page. The preferences group is expected for a manager and a cashier, and not for an
// owner or while no employee is set.
TEST_F(SettingsPagesTest, TheMorePageOffersThePreferencesToWhoeverMayNotOpenTheSettings) {
  MorePageState more;
  more.attach(c);
  // Signed out (an instant of signing out): no card, the rest unchanged.
  EXPECT_EQ(groupTitles(more.entries()), QStringList({"Gestion", "Paramètres", "TALVORIN"}));
  // Signing in after attach() also shows that the page follows the session and puts the card in
  // front.
  signIn();
  EXPECT_EQ(groupTitles(more.entries()), QStringList({"[profile]", "Gestion", "Paramètres", "TALVORIN"}));
  struct Case {
    std::optional<QString> role;
    bool preferences;
  };
  const Case cases[] = {{std::nullopt, false},
                        {QStringLiteral("owner"), false},
                        {QStringLiteral("manager"), true},
                        {QStringLiteral("cashier"), true}};
  for (const Case& k : cases) {
    // A case without a role clears the current employee, which is not the same as an employee with
    // an unknown role.
    c.get(currentEmployeeProvider).set(k.role ? std::optional(employee(*k.role)) : std::nullopt);
    const QStringList titles = groupTitles(more.entries());
    EXPECT_EQ(titles.contains(QStringLiteral("Préférences")), k.preferences) << k.role.value_or("nobody").toStdString();
    if (k.preferences) {
      EXPECT_EQ(titles, QStringList({"[profile]", "Gestion", "Paramètres", "Préférences", "TALVORIN"}));
      // Gathered with the settings tile on a wide layout.
      const auto wide = settings_layout::arrange(more.entries(), {}, 1200, QStringLiteral("Général"));
      // The settings and preferences groups merge into "Général" at the place of the first of
      // them. The profile card is no group and keeps its place.
      EXPECT_EQ(groupTitles(wide.children), QStringList({"[profile]", "Gestion", "Général", "TALVORIN"}));
    }
  }
}

// Opens tiles by id and records what the page asks of its surroundings: an address to go to, a
// permission, an outside page or a text to share.
TEST_F(SettingsPagesTest, TheMorePagesTilesOpenTheirPagesAndTheSettingsAfterThePermission) {
  signIn(UserRole::manager);
  MorePageState more;
  more.attach(c);
  QStringList navigate, asked, shared;
  QList<QUrl> opened;
  // These lambdas have no receiver object, so they run directly inside the emit, and the lists are
  // filled by the time open() returns. They refer to local lists, and more, declared before those
  // lists, must not emit once the lists are gone.
  QObject::connect(&more, &MorePageState::navigate, [&](const QString& l) { navigate << l; });
  QObject::connect(&more, &MorePageState::permissionWanted,
                   [&](const QString& p, const QString& l) { asked << p + u' ' + l; });
  QObject::connect(&more, &MorePageState::openAddress, [&](const QUrl& u) { opened << u; });
  QObject::connect(&more, &MorePageState::shareText, [&](const QString& t) { shared << t; });
  more.open(QStringLiteral("reports"));
  more.open(QStringLiteral("about"));
  // ASSERT ends the test when the count is wrong, which keeps the indexed reads further down from
  // going past the end of a list.
  ASSERT_EQ(navigate.size(), 2);
  EXPECT_EQ(navigate, QStringList({"/reports", "/about"}));
  // Unlike the tiles before, this one does not navigate yet: it sends the permission's name and
  // the address, and waits for answerPermission().
  more.open(QStringLiteral("settings"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], QStringLiteral("settings /settings"));
  // A refusal navigates nowhere, so the count stays at two. The second answer, given without a new
  // open(), still leads to the settings.
  more.answerPermission(false);
  EXPECT_EQ(navigate.size(), 2);
  more.answerPermission(true);
  ASSERT_EQ(navigate.size(), 3);
  EXPECT_EQ(navigate[2], QStringLiteral("/settings"));
  more.open(QStringLiteral("rate"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], about::storePage());
  more.open(QStringLiteral("share"));
  ASSERT_EQ(shared.size(), 1);
  // The shared text is the sentence, a line break and then the same store address that the rating
  // tile opens.
  EXPECT_EQ(shared[0], QStringLiteral("J'utilise TALVORIN pour la caisse et le stock de mon commerce. "
                                      "Essayez-le :\n") +
                           about::storePage().toString());

  // The card: the account's own role, the city left out when blank, phone and e-mail.
  const QVariantMap card = more.profile();
  // From "  yasmine Alaoui": the leading blanks are skipped and the first letter is made a
  // capital.
  EXPECT_EQ(card.value("initial").toString(), QStringLiteral("Y"));
  EXPECT_EQ(card.value("storeLine").toString(), QStringLiteral("Épicerie Nour"));
  // The number is stored as +212612345678 and shown in its national form: the country code gives
  // way to a 0 and the digits stand in pairs.
  EXPECT_EQ(card.value("contactLine").toString(), QStringLiteral("06 12 34 56 78  ·  yasmine@example.ma"));
  EXPECT_TRUE(card.value("unverified").toBool());
  EXPECT_EQ(card.value("role").toString(), QStringLiteral("Gérant"));
}

// The version text splits at the plus sign: "0.2.5+3010" gives "0.2.5 (3010)". Without a build
// number, with or without the plus, the brackets stay and are empty.
TEST(AboutPagesTest, VersionTextAndAddresses) {
  EXPECT_EQ(about::versionText(QStringLiteral("0.2.5+3010")), QStringLiteral("0.2.5 (3010)"));
  EXPECT_EQ(about::versionText(QStringLiteral("0.2.5+")), QStringLiteral("0.2.5 ()"));
  EXPECT_EQ(about::versionText(QStringLiteral("0.2.5")), QStringLiteral("0.2.5 ()"));
  EXPECT_EQ(about::siteHome().scheme(), QStringLiteral("https"));
  EXPECT_EQ(about::storePage().scheme(), QStringLiteral("https"));
  const QString host = about::siteDomain();
  // The flag picks the page: false the terms of use, true the privacy policy. Arabic and English
  // add their code as a fragment; the four languages in the loop get the bare address.
  EXPECT_EQ(about::legalPage(QStringLiteral("ar"), false).toString(),
            QStringLiteral("https://") + host + QStringLiteral("/conditions-utilisation/#ar"));
  EXPECT_EQ(about::legalPage(QStringLiteral("en"), true).toString(),
            QStringLiteral("https://") + host + QStringLiteral("/politique-de-confidentialite/#en"));
  for (const char* language : {"fr", "es", "it", "tr"})
    EXPECT_EQ(about::legalPage(QString::fromLatin1(language), false).toString(),
              QStringLiteral("https://") + host + QStringLiteral("/conditions-utilisation/"));
}

// A choice has to show in the controller and on the page right after the call, while the database
// write may end later. The two are therefore checked apart, the write by polling.
TEST_F(SettingsPagesTest, AppearanceChoicesApplyAtOnceAndAreStored) {
  AppearancePageState page;
  page.attach(c);
  PreferencesController& prefs = c.get(preferencesProvider);
  QStringList codes;
  for (const QVariant& l : page.languages()) codes << l.toMap().value("code").toString();
  // The languages come sorted by code, so index 3 below is French and index 0 Arabic. Of the
  // themes, index 0 is the system's and index 2 the dark one.
  EXPECT_EQ(codes, QStringList({"ar", "en", "es", "fr", "it", "tr"}));
  EXPECT_TRUE(page.languages()[3].toMap().value("current").toBool());
  EXPECT_TRUE(page.themes()[0].toMap().value("current").toBool());

  int changed = 0;
  QObject::connect(&prefs, &PreferencesController::changed, [&] { ++changed; });
  page.chooseLanguage(QStringLiteral("ar"));
  // At once, before the write.
  EXPECT_EQ(prefs.locale(), QStringLiteral("ar"));
  EXPECT_TRUE(prefs.rightToLeft());
  EXPECT_TRUE(page.languages()[0].toMap().value("current").toBool());
  page.chooseTheme(QStringLiteral("dark"));
  EXPECT_EQ(prefs.state().themeMode, ThemeMode::dark);
  EXPECT_TRUE(page.themes()[2].toMap().value("current").toBool());
  // Polls with the event loop running, since the writes finish there. Both keys must be right in
  // the same round.
  EXPECT_TRUE(processEventsUntil([&] {
    return stored(QStringLiteral("prefs.locale")) == QStringLiteral("ar") &&
           stored(QStringLiteral("prefs.themeMode")) == QStringLiteral("dark");
  }));
  // The current language again: nothing visible changes, and it stays.
  page.chooseLanguage(QStringLiteral("ar"));
  EXPECT_EQ(prefs.locale(), QStringLiteral("ar"));
  page.chooseTheme(QStringLiteral("system"));
  EXPECT_TRUE(
      processEventsUntil([&] { return stored(QStringLiteral("prefs.themeMode")) == QStringLiteral("system"); }));
  // A lower bound: the language and the dark theme account for two changes, and how many more are
  // reported is left open.
  EXPECT_GE(changed, 2);
}

// Types into the document settings and checks three things: the controller takes the text at once,
// the page reports each keystroke, and the database ends with the last state.
TEST_F(SettingsPagesTest, DocumentSettingsAreSavedAtEachKeystroke) {
  // Written before the page attaches, so that there is a stored value to load. The phone and the
  // A5 flag are the two that differ from empty and are read back below.
  awaitTask(db->writeSetting(QStringLiteral("shop.documents"),
                             QStringLiteral(R"({"address":"","phone":"0522","email":"","ice":"","rc":"","taxId":"",)"
                                            R"("footer":"","paperA5":true})")));
  DocumentSettingsPageState page;
  page.attach(c);
  DocumentInfoController& docs = c.get(documentInfoProvider);
  // Empty until the stored value arrives, then filled.
  ASSERT_TRUE(processEventsUntil([&] { return docs.loaded(); }));
  EXPECT_EQ(page.values().value("phone").toString(), QStringLiteral("0522"));
  EXPECT_TRUE(page.paperA5());

  int values = 0;
  QObject::connect(&page, &DocumentSettingsPageState::valuesChanged, [&] { ++values; });
  // The last text ends with a blank on purpose of the comparison below: it is kept as typed, as
  // trimming while someone types would swallow the blank between two words.
  for (const QString& typed : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("12 rue Atlas ")}) {
    page.setField(QStringLiteral("address"), typed);
    // Shown at once, as typed.
    EXPECT_EQ(docs.value().address, typed);
  }
  // One signal for each of the three setField() calls, none joined or doubled.
  EXPECT_EQ(values, 3);
  page.setField(QStringLiteral("phone"), QString());
  page.setField(QStringLiteral("taxId"), QStringLiteral("IF 123"));
  page.setPaperA5(false);
  // Compared as a whole string, so the order of the keys and the blank after "Atlas" count too.
  // The phone, "0522" at first, has to be stored as empty and not left out.
  const QString expected =
      QStringLiteral(R"({"address":"12 rue Atlas ","phone":"","email":"","ice":"","rc":"","taxId":"IF 123",)"
                     R"("footer":"","paperA5":false})");
  // Earlier keystrokes may be stored on the way; the wait ends when the final state is there, and
  // on a timeout the stored text is printed.
  EXPECT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("shop.documents")) == expected; }))
      << stored(QStringLiteral("shop.documents")).value_or("<none>").toStdString();
  EXPECT_EQ(page.values().value("phone").toString(), QString());
}

}  // namespace
