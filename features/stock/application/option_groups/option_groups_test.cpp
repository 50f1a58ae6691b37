/*
 * Checks the option group rules, the editor, the group list and the products picker. The first
 * tests call plain functions; the others share a fixture that seeds a small shop in a temporary
 * database, signs a user in and drives the page states through a service container. Saves and
 * deletes are awaited as tasks, while watched reads arrive through the event loop, so those tests
 * poll until a state shows. Results are then compared with the stored rows as well as with what
 * the editor reports.
 */
#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "core/db/tables/stock_tables.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/option_groups/option_group_edit_state.h"
#include "features/stock/application/option_groups/option_groups_page_state.h"
#include "features/stock/application/option_groups/products_picker_state.h"
#include "features/stock/data/option_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/event_loop.h"

namespace {

// Both date arguments of the seeded rows take this one instant, so the fixtures do not depend on
// the real clock.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Reduces options to their names, so that a check on order is not disturbed by prices.
QStringList names(const std::vector<OptionItem>& options) {
  QStringList out;
  for (const OptionItem& o : options) out << o.name;
  return out;
}

// How many times an editor asked to be closed.
struct Closes {
  // The connected lambda captures this object's address. That is why copying is deleted and why
  // the destructor disconnects: a signal arriving later would otherwise write into a counter that
  // is gone.
  explicit Closes(OptionGroupEditPageState* editor)
      : link(QObject::connect(editor, &OptionGroupEditPageState::closed, [this] { ++count; })) {}
  ~Closes() { QObject::disconnect(link); }
  Closes(const Closes&) = delete;
  Closes& operator=(const Closes&) = delete;
  QMetaObject::Connection link;
  int count = 0;
};

// --- Without a database ---

TEST(OptionGroupRulesTest, ADragPutsTheOptionIntoTheGapItWasDroppedOn) {
  // Prices are all zero because the order alone is compared here.
  const std::vector<OptionItem> three{{"1", 0}, {"2", 0}, {"3", 0}};
  // from is an option's index, to is a gap counted before the option is taken out, so three
  // options have gaps 0 to 3. In {0, 2} removing "1" shifts the gap after "2" down to index 1,
  // which gives 2, 1, 3. Gaps from and from + 1 both touch the dragged option and change nothing,
  // and an index outside these ranges returns the list as it was.
  const struct Case {
    int from, to;
    QStringList order;
  } cases[] = {
      {0, 3, {"2", "3", "1"}},  // the first to the end
      {2, 0, {"3", "1", "2"}},  // the last to the start
      {0, 2, {"2", "1", "3"}},  // into the gap after the second
      {1, 1, {"1", "2", "3"}},  // onto itself
      {0, 1, {"1", "2", "3"}},  // into its own trailing gap
      {3, 0, {"1", "2", "3"}},  // outside the list
      {0, 4, {"1", "2", "3"}}, {-1, 0, {"1", "2", "3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(movedOption(three, c.from, c.to)), c.order) << c.from << "→" << c.to;
}

// Prices are typed in whole units and kept in centimes, with a comma or a dot as the decimal mark:
// "12,5" becomes 1250 and "2.75" becomes 275. A space between digits is skipped, so "1 000" is
// 100000. An empty or unreadable price counts as 0 instead of refusing the option, and the name
// loses its outer spaces.
TEST(OptionGroupRulesTest, TheOptionDialogReadsThePriceTyped) {
  const struct Case {
    const char* name;
    const char* price;
    const char* storedName;
    qint64 centimes;
  } cases[] = {
      {"Cheddar", "12,5", "Cheddar", 1250}, {" Steak ", "10", "Steak", 1000}, {"Sauce", "", "Sauce", 0},
      {"Sauce", "abc", "Sauce", 0},         {"Oeuf", "2.75", "Oeuf", 275},    {"Bacon", "1 000", "Bacon", 100000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(optionFromDialog(QString::fromUtf8(c.name), QString::fromUtf8(c.price)),
              (OptionItem{QString::fromUtf8(c.storedName), c.centimes}))
        << c.name << " " << c.price;
}

// Options are joined by a spaced dot, and an amount follows the name only when the option costs
// something: Cheddar at 500 gets one, Ketchup at 0 does not. No options give an empty text.
TEST(OptionGroupRulesTest, TheLineOfAGroupsOptions) {
  const MoneyFormatter fr(QStringLiteral("fr"));
  EXPECT_EQ(optionsSummary({{"Cheddar", 500}, {"Ketchup", 0}}, fr),
            QStringLiteral("Cheddar +") + fr.format(500) + QStringLiteral("  ·  Ketchup"));
  EXPECT_EQ(optionsSummary({}, fr), QString());
}

// --- Over a small shop ---

class OptionGroupsTest : public ::testing::Test {
 protected:
  // The members declared at the end of the class are built before this body runs, so the database
  // and the auth controller already exist here. The overrides come before anything reads from the
  // container, and the session is set last, once the shop's rows are stored.
  OptionGroupsTest() {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'711'000'000'000)));
    c.override(authControllerProvider, auth);
    run([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Snack", "restaurant", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      // Each product covers a case: burger carries g1 alone, tacos carries a second id that must
      // outlive the removal of g1, pizza has no groups, and shirt-s is a variant of shirt that the
      // picker must leave out.
      const struct {
        const char* id;
        const char* name;
        const char* parent;
        const char* groups;
      } products[] = {{"burger", "Burger", nullptr, R"(["g1"])"},
                      {"tacos", "Tacos", nullptr, R"(["other","g1"])"},
                      {"pizza", "Pizza", nullptr, nullptr},
                      {"shirt", "T-shirt", nullptr, nullptr},
                      {"shirt-s", "T-shirt - S", "shirt", nullptr}};
      for (const auto& p : products) {
        ProductsCompanion row = ProductsCompanion::insert(p.id, kSeeded, kSeeded, "t1", p.name);
        // A null parent or group list leaves the column unset in the inserted row, which is not
        // the same as storing an empty text.
        if (p.parent) row.parentId = QString::fromLatin1(p.parent);
        if (p.groups) row.optionGroupIds = QString::fromLatin1(p.groups);
        tx.insert<ProductsTable>(row);
      }
      OptionGroupsCompanion g1 = OptionGroupsCompanion::insert("g1", kSeeded, kSeeded, "t1", "Suppléments");
      // Single choice differs from what a new group starts with, so a test can tell a value read
      // from the row from a default.
      g1.multiple = false;
      // Prices inside the JSON are centimes: 500 is shown as "5,00" in the option dialog.
      g1.options = QStringLiteral(R"([{"name":"Cheddar","price":500},{"name":"Ketchup","price":0}])");
      tx.insert<OptionGroupsTable>(g1);
    });
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    auth->setSession(AuthSession{user});
  }

  // Returns only once the transaction has finished, so whatever a test does next sees its rows.
  void run(std::function<void(Tx&)> body) { awaitTask(db->transaction<void>(std::move(body))); }

  // Reads the row straight from the table, past the editor and its repository, so it shows what
  // was really stored. The result is empty when no row has that id.
  std::optional<OptionGroup> group(const QString& id) {
    return awaitTask(db->run<std::optional<OptionGroup>>(
        [id](Db& d) { return d.selectFirst<OptionGroupsTable>(QStringLiteral("WHERE id = ?"), {id}); }));
  }
  // Counts archived groups too, as nothing filters the rows. The seeded g1 makes 1 the starting
  // count.
  qint64 groupCount() {
    return awaitTask(db->run<qint64>(
        [](Db& d) { return d.selectOne("SELECT COUNT(*) AS v FROM option_groups", {})->integerOr("v"); }));
  }
  QSet<QString> linked(const QString& groupId) {
    return awaitTask(c.read(optionRepositoryProvider)->productIdsOf(QStringLiteral("t1"), groupId));
  }

  // The editor of the stored group, its links read.
  std::unique_ptr<OptionGroupEditPageState> editStored() {
    // A stored group refuses to save until its links are read, so tests that are not about that
    // wait get an editor past it. EXPECT is used because the ASSERT macros need a function
    // returning void.
    auto editor = std::make_unique<OptionGroupEditPageState>(c, group(QStringLiteral("g1")));
    EXPECT_TRUE(processEventsUntil([&] { return editor->linksLoaded(); }));
    return editor;
  }

  // Members are destroyed in reverse order, so the container goes first and the directory last,
  // after the fixture has let go of the database file inside it. The directory must also stay
  // above the database, whose path is built from it.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
};

// Saving is allowed although the name is still empty: a missing name is reported by the save
// itself, not by a disabled button. A new group has no links to wait for either.
TEST_F(OptionGroupsTest, ANewGroupStartsAsMultipleChoiceWithNothingAndMaySaveAtOnce) {
  OptionGroupEditPageState editor(c, std::nullopt);
  EXPECT_FALSE(editor.stored());
  EXPECT_TRUE(editor.multiple());
  EXPECT_TRUE(editor.options().empty());
  EXPECT_TRUE(editor.idSet().isEmpty());
  EXPECT_TRUE(editor.canSave());
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  EXPECT_EQ(editor.title(), fr->optionGroupNew());
  EXPECT_EQ(editor.linkedText(), fr->productsCount(0));
}

// The first case lacks both a name and an option yet reports the name, which fixes the order of
// the checks. The second has an option but a name of spaces only, so the name is trimmed before it
// is judged.
TEST_F(OptionGroupsTest, SavingChecksTheNameFirstThenTheOptions) {
  const struct Case {
    const char* name;
    bool withOption;
    l10n::MessageKey error;
  } cases[] = {{"", false, "errorRequired"}, {"   ", true, "errorRequired"}, {"Sauces", false, "optionsNeedOne"}};
  for (const Case& k : cases) {
    // A fresh editor for each case keeps an error from one from passing for the result of the
    // next.
    OptionGroupEditPageState editor(c, std::nullopt);
    Closes closed(&editor);
    editor.setName(QString::fromLatin1(k.name));
    // Index -1 stands for an option being added; an index from 0 up edits the option at that
    // place.
    if (k.withOption) editor.applyOptionDialog(-1, QVariantMap{{"name", "Harissa"}, {"price", ""}});
    awaitTask(editor.runSave());
    EXPECT_EQ(editor.errorKey(), k.error) << k.name;
    EXPECT_FALSE(editor.busy());
    EXPECT_EQ(closed.count, 0);
  }
  // Only the seeded group is there, so none of the refused saves wrote a row.
  EXPECT_EQ(groupCount(), 1);
}

TEST_F(OptionGroupsTest, ANewGroupIsSavedTrimmedWithItsOptionsAndProducts) {
  OptionGroupEditPageState editor(c, std::nullopt);
  Closes closed(&editor);
  editor.setName(QStringLiteral("  Sauces "));
  editor.setMultiple(false);
  editor.applyOptionDialog(-1, QVariantMap{{"name", "Harissa"}, {"price", "2,5"}});
  editor.applyOptionDialog(-1, QVariantMap{{"name", "Mayo"}, {"price", ""}});
  // The picked set is taken at once because a new group has no stored links that could still
  // arrive and replace it.
  editor.setIds({"pizza"});
  awaitTask(editor.runSave());
  EXPECT_EQ(closed.count, 1);
  EXPECT_EQ(editor.errorKey(), l10n::MessageKey());
  // The new group's id is not known to the test, so the row is found by leaving out the seeded
  // one.
  const std::vector<OptionGroup> groups = awaitTask(db->run<std::vector<OptionGroup>>(
      [](Db& d) { return d.selectAll<OptionGroupsTable>(QStringLiteral("WHERE id <> 'g1'")); }));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, QStringLiteral("Sauces"));
  EXPECT_FALSE(groups[0].multiple);
  EXPECT_EQ(OptionItem::parse(groups[0].options), (std::vector<OptionItem>{{"Harissa", 250}, {"Mayo", 0}}));
  EXPECT_EQ(linked(groups[0].id), (QSet<QString>{"pizza"}));
}

TEST_F(OptionGroupsTest, AStoredGroupCannotBeSavedBeforeItsLinksHaveBeenRead) {
  const std::optional<OptionGroup> g1 = group(QStringLiteral("g1"));
  // The database's worker is held, so the editor's read of the links is still due.
  auto gate = std::make_shared<QSemaphore>();
  // This job blocks the worker until the gate is released, and the editor's read queues behind it.
  // The job holds the semaphore through a shared pointer of its own, so the semaphore lives as
  // long as the job does.
  auto held = db->run<void>([gate](Db&) { gate->acquire(); });
  auto editor = std::make_unique<OptionGroupEditPageState>(c, g1);
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  // Straight after opening: nothing read yet, so no save and no picking.
  ASSERT_FALSE(editor->linksLoaded());
  EXPECT_FALSE(editor->canSave());
  EXPECT_EQ(editor->linkedText(), fr->productsCount(0));
  // The name typed now is kept and is stored by the later save. The set given on the next line is
  // dropped, because accepting it would replace links nobody has seen yet.
  editor->setName(QStringLiteral("Extras"));
  editor->setIds({"pizza"});
  Closes closed(editor.get());
  // The worker is still held, so this save can only finish by refusing without touching the
  // database. Releasing the gate first would let the links arrive and the test would lose its
  // case.
  awaitTask(editor->runSave());
  gate->release();
  awaitTask(std::move(held));
  ASSERT_TRUE(processEventsUntil([&] { return editor->linksLoaded(); }));
  EXPECT_EQ(closed.count, 0);
  EXPECT_EQ(group(QStringLiteral("g1"))->name, QStringLiteral("Suppléments"));
  EXPECT_EQ(linked(QStringLiteral("g1")), (QSet<QString>{"burger", "tacos"}));

  // Once read: the real count, and a save keeps the links the picker did not change.
  EXPECT_EQ(editor->linkedText(), fr->productsCount(2));
  EXPECT_EQ(editor->idSet(), (QSet<QString>{"burger", "tacos"}));
  EXPECT_TRUE(editor->canSave());
  // Neither the name nor the links are set again: the save stores "Extras" from before the read,
  // together with the two links the read brought.
  awaitTask(editor->runSave());
  EXPECT_EQ(closed.count, 1);
  EXPECT_EQ(group(QStringLiteral("g1"))->name, QStringLiteral("Extras"));
  EXPECT_EQ(linked(QStringLiteral("g1")), (QSet<QString>{"burger", "tacos"}));
}

TEST_F(OptionGroupsTest, AFailedReadOfTheLinksShowsAnErrorAndNeverSaves) {
  // The products cannot be read any more.
  run([](Tx& tx) { tx.execute(QStringLiteral("ALTER TABLE products RENAME TO products_gone")); });
  OptionGroupEditPageState editor(c, group(QStringLiteral("g1")));
  // The wait is for the error and not for linksLoaded, which stays false after a failed read.
  ASSERT_TRUE(processEventsUntil([&] { return !editor.errorKey().isEmpty(); }));
  EXPECT_EQ(editor.errorKey(), l10n::MessageKey("errorUnknown"));
  EXPECT_EQ(editor.errorText(), lookupAppLocalizations(QLocale("fr"))->errorUnknown());
  EXPECT_FALSE(editor.linksLoaded());
  EXPECT_FALSE(editor.canSave());
  editor.setIds({"pizza"});
  EXPECT_TRUE(editor.idSet().isEmpty());
  editor.setName(QStringLiteral("Extras"));
  Closes closed(&editor);
  // Saving with an empty set here would take the group off products whose links were never seen,
  // so the save has to be refused.
  awaitTask(editor.runSave());
  EXPECT_EQ(closed.count, 0);
  EXPECT_EQ(group(QStringLiteral("g1"))->name, QStringLiteral("Suppléments"));
}

TEST_F(OptionGroupsTest, AFailedSaveClearsBusyKeepsWhatWasTypedAndMayBeRetried) {
  auto editor = editStored();
  Closes closed(editor.get());
  // The table refuses a name of more than 80 characters.
  editor->setName(QString(81, QLatin1Char('x')));
  // Gap 2 lies after the second option, so Cheddar moves behind Ketchup.
  editor->moveOption(0, 2);
  awaitTask(editor->runSave());
  EXPECT_FALSE(editor->busy());
  EXPECT_TRUE(editor->canSave());
  EXPECT_EQ(editor->errorKey(), l10n::MessageKey("errorUnknown"));
  EXPECT_EQ(closed.count, 0);
  EXPECT_EQ(names(editor->options()), (QStringList{"Ketchup", "Cheddar"}));
  EXPECT_EQ(group(QStringLiteral("g1"))->name, QStringLiteral("Suppléments"));

  // Only the name is corrected before the retry. The moved order reaching the table shows that the
  // failed save did not reset the options.
  editor->setName(QStringLiteral("Extras"));
  awaitTask(editor->runSave());
  EXPECT_EQ(closed.count, 1);
  EXPECT_EQ(names(OptionItem::parse(group(QStringLiteral("g1"))->options)), (QStringList{"Ketchup", "Cheddar"}));
}

TEST_F(OptionGroupsTest, TheOptionDialogAddsEditsAndRemovesInMemoryOnly) {
  auto editor = editStored();
  // The dialog is filled with 500 centimes as "5,00", a free option with an empty price, and index
  // -1 with two blank fields.
  EXPECT_EQ(editor->optionDialogTexts(0), (QVariantMap{{"name", "Cheddar"}, {"price", "5,00"}}));
  EXPECT_EQ(editor->optionDialogTexts(1), (QVariantMap{{"name", "Ketchup"}, {"price", ""}}));
  EXPECT_EQ(editor->optionDialogTexts(-1), (QVariantMap{{"name", ""}, {"price", ""}}));

  // A name cleared leaves the option as it was; a dismissed dialog changes nothing.
  editor->applyOptionDialog(0, QVariantMap{{"name", "  "}, {"price", "9"}});
  editor->applyOptionDialog(0, QVariant());
  EXPECT_EQ(editor->options()[0], (OptionItem{"Cheddar", 500}));
  editor->applyOptionDialog(0, QVariantMap{{"name", "Cheddar fondu"}, {"price", "6"}});
  editor->applyOptionDialog(-1, QVariantMap{{"name", "Oeuf"}, {"price", "x"}});
  // A dialog result is a map of texts, an invalid value when dismissed, or this word. Step by
  // step: Cheddar and Ketchup, then Cheddar fondu at 600 and Ketchup, then Oeuf at 0 added last,
  // then index 1 removed, which leaves Cheddar fondu and Oeuf.
  editor->applyOptionDialog(1, QStringLiteral("delete"));
  EXPECT_EQ(editor->options(), (std::vector<OptionItem>{{"Cheddar fondu", 600}, {"Oeuf", 0}}));
  const QVariantList rows = editor->optionRows();
  ASSERT_EQ(rows.size(), 2);
  // The key joins the index and the name, so two options of the same name still get different
  // keys.
  EXPECT_EQ(rows[0].toMap().value("key").toString(), QStringLiteral("0-Cheddar fondu"));
  EXPECT_EQ(rows[0].toMap().value("priceText").toString(),
            QStringLiteral("+ ") + MoneyFormatter(QStringLiteral("fr")).format(600));
  EXPECT_EQ(rows[1].toMap().value("priceText").toString(), lookupAppLocalizations(QLocale("fr"))->optionFree());
  // Nothing reached the database.
  EXPECT_EQ(OptionItem::parse(group(QStringLiteral("g1"))->options),
            (std::vector<OptionItem>{{"Cheddar", 500}, {"Ketchup", 0}}));
}

TEST_F(OptionGroupsTest, DeletingArchivesTheGroupTakesItOffItsProductsAndLeavesTheList) {
  // The list is opened before the delete, so its later change to "empty" comes from watching the
  // database and not from a fresh read.
  OptionGroupsPageState page(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.status() == QLatin1String("ready"); }));
  ASSERT_EQ(page.groups().size(), 1);
  auto editor = editStored();
  Closes closed(editor.get());
  awaitTask(editor->runRemove());
  EXPECT_EQ(closed.count, 1);
  // The row stays in the table and is only marked inactive, which is why it can still be read
  // here.
  EXPECT_FALSE(group(QStringLiteral("g1"))->isActive);
  EXPECT_TRUE(linked(QStringLiteral("g1")).isEmpty());
  const auto tacos = awaitTask(db->run<std::optional<Product>>(
      [](Db& d) { return d.selectFirst<ProductsTable>(QStringLiteral("WHERE id = 'tacos'"), {}); }));
  // Only g1 is taken out of the product's list; the other id is written back untouched.
  EXPECT_EQ(tacos->optionGroupIds, QStringLiteral(R"(["other"])"));
  EXPECT_TRUE(processEventsUntil([&] { return page.status() == QLatin1String("empty"); }));
}

TEST_F(OptionGroupsTest, ADeleteThatFailsClearsBusyAndSaysSo) {
  auto editor = editStored();
  // The row vanishes under an open editor, so the delete finds no group to archive and has to
  // report that instead of closing.
  run([](Tx& tx) { tx.execute(QStringLiteral("DELETE FROM option_groups")); });
  Closes closed(editor.get());
  awaitTask(editor->runRemove());
  EXPECT_EQ(closed.count, 0);
  EXPECT_FALSE(editor->busy());
  EXPECT_EQ(editor->errorKey(), l10n::MessageKey("errorUnknown"));
}

TEST_F(OptionGroupsTest, AnEditorClosedWhileSavingIsLeftAloneAndTheSaveHolds) {
  auto editor = editStored();
  editor->setName(QStringLiteral("Extras"));
  // This starts the save without giving the test a task to wait on. The editor is destroyed
  // straight after, so the save must not touch it when it ends, and the outcome can only be seen
  // by polling the table.
  editor->save();
  editor.reset();
  EXPECT_TRUE(processEventsUntil([&] { return group(QStringLiteral("g1"))->name == QLatin1String("Extras"); }));
}

TEST_F(OptionGroupsTest, TheListShowsEachGroupsOptionsAndChoice) {
  run([](Tx& tx) {
    OptionGroupsCompanion g = OptionGroupsCompanion::insert("g0", kSeeded, kSeeded, "t1", "Cuisson");
    // A sort order of -1 puts this group ahead of g1 although it is inserted later. Its choice is
    // left unset, and the list shows it as multiple.
    g.sortOrder = -1;
    tx.insert<OptionGroupsTable>(g);
  });
  OptionGroupsPageState page(c);
  ASSERT_TRUE(processEventsUntil([&] { return page.status() == QLatin1String("ready"); }));
  const QVariantList groups = page.groups();
  ASSERT_EQ(groups.size(), 2);
  const auto fr = lookupAppLocalizations(QLocale("fr"));
  EXPECT_EQ(groups[0].toMap().value("name").toString(), QStringLiteral("Cuisson"));
  EXPECT_EQ(groups[0].toMap().value("choice").toString(), fr->optionMultipleShort());
  const QVariantMap g1 = groups[1].toMap();
  EXPECT_EQ(g1.value("choice").toString(), fr->optionSingleShort());
  EXPECT_EQ(
      g1.value("summary").toString(),
      QStringLiteral("Cheddar +") + MoneyFormatter(QStringLiteral("fr")).format(500) + QStringLiteral("  ·  Ketchup"));
  // The editor opened from a card starts from that group.
  OptionGroupEditPageState editor;
  editor.start(g1.value("group"));
  EXPECT_TRUE(editor.stored());
  EXPECT_EQ(editor.title(), QStringLiteral("Suppléments"));
  EXPECT_FALSE(editor.multiple());
  EXPECT_EQ(names(editor.options()), (QStringList{"Cheddar", "Ketchup"}));
}

TEST_F(OptionGroupsTest, ThePickerListsTopLevelProductsByNameAndTogglesItsOwnCopy) {
  ProductsPickerState picker(c);
  picker.start({"burger"});
  // Five products are seeded and four are expected, as the variant shirt-s is left out.
  ASSERT_TRUE(processEventsUntil([&] { return picker.shown().size() == 4; }));
  QStringList shown;
  for (const ProductWithStock& row : picker.shown()) shown << row.product.id;
  // The order follows the names and not the ids: "T-shirt" comes before "Tacos" because the hyphen
  // sorts ahead of the letter.
  EXPECT_EQ(shown, (QStringList{"burger", "pizza", "shirt", "tacos"}));
  picker.setQuery(QStringLiteral("  PIZ "));
  ASSERT_EQ(picker.shown().size(), 1u);
  EXPECT_TRUE(picker.rows()->data(picker.rows()->index(0), PickedProductsModel::CheckedRole).toBool() == false);
  picker.toggle(QStringLiteral("pizza"));
  EXPECT_TRUE(picker.rows()->data(picker.rows()->index(0), PickedProductsModel::CheckedRole).toBool());
  // The burger is hidden by the query at this point, yet it is unticked all the same: the chosen
  // set does not depend on which rows show.
  picker.toggle(QStringLiteral("burger"));
  EXPECT_EQ(picker.chosen(), (QStringList{"pizza"}));
  // This text occurs only in the variant's name "T-shirt - S", so an empty result shows that a
  // search does not bring variants back.
  picker.setQuery(QStringLiteral("shirt - s"));
  EXPECT_TRUE(picker.shown().empty());
}

}  // namespace
