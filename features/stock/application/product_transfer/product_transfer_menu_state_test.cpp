/*
 * Runs the entries of the product CSV menu from start to end on a real database and real CSV files
 * in a temporary folder, with fake file dialogs and a fake clock. A test queues the path that the
 * dialog will return, awaits an entry, then checks the dialogs' records, the notices, the written
 * file or the database rows. Import tests take two steps: preview plans the file, then
 * applyConfirmed writes it or cancelImport drops it. The second fixture puts a cashier without the
 * products permission at the till, so that entries wait for a manager's PIN.
 */
#include "features/stock/application/product_transfer/product_transfer_menu_state.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>

#include "core/async/detached.h"
#include "core/db/tables/core_tables.h"
#include "core/security/password_hasher.h"
#include "core/time/clock.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/permission_checks.h"
#include "features/employees/data/employee_repository.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);
// Thirteen columns, ending in a line feed so that tests can append rows directly. A row's seventh
// field is the sale price and its tenth the stock.
const QString kTitles = QStringLiteral(
    "Nom;Nom arabe;Catégorie;Code-barres;Référence;Unité;Prix de vente;Prix d'achat;TVA %;Stock;Stock minimum;Suivre "
    "le "
    "stock;Date d'expiration\n");

AuthUser shopUser() {
  AuthUser user;
  user.id = QStringLiteral("u1");
  user.tenantId = QStringLiteral("t1");
  user.storeId = QStringLiteral("s1");
  return user;
}

std::unique_ptr<AppLocalizations> french() { return lookupAppLocalizations(QLocale(QStringLiteral("fr"))); }

// Catches what the entries write to the log.
class LogCatcher {
 public:
  // Empties the shared list first, so that lines caught by an earlier test do not count in this
  // one.
  LogCatcher() {
    lines().clear();
    previous_ =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
  }
  ~LogCatcher() { qInstallMessageHandler(previous_); }
  // Static because a Qt message handler is a plain function pointer: the lambda above can capture
  // nothing and needs a list it can reach without an object. Two catchers alive at once would
  // share it.
  static QStringList& lines() {
    static QStringList l;
    return l;
  }

 private:
  QtMessageHandler previous_;
};

// The members' order matters: the folder comes before the database opened in it, and the container
// before the menu that keeps a reference to it. Destruction runs the other way, so the menu goes
// first and the folder last.
class ProductTransferMenuTest : public ::testing::Test {
 protected:
  // The menu member is already built when this body runs, so the overrides come after its
  // constructor but before any entry is run.
  ProductTransferMenuTest() {
    c.override(appDatabaseProvider, db);
    // 5 March 2026 at noon in Paris.
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'772'708'400'000)));
    c.override(authControllerProvider, auth);
    c.override(fileExchangeProvider, std::make_shared<FileExchange>(dialogs));
    // Parents go in before children: the store names its tenant, and the depot names both. The
    // default depot is what an import needs in order to write.
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Dépôt principal");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
    }));
    // Signs in without setting a current employee. Entries then run without asking for a PIN,
    // which matters because nothing in this fixture would answer permissionWanted.
    auth->setSession(AuthSession{shopUser()});
    QObject::connect(&menu, &ProductTransferMenuState::notice, [this](const QString& text) { notices << text; });
    QObject::connect(&menu, &ProductTransferMenuState::previewReady, [this] { ++previews; });
    QObject::connect(&menu, &ProductTransferMenuState::resultReady, [this] { ++results; });
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  // Opening with WriteOnly truncates, so a test may write the same name again. The file is closed
  // when the function returns, before an entry reads it.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path(name);
  }
  // A file that cannot be opened reads as empty, so an expected non-empty content also proves that
  // the file exists.
  QByteArray readFile(const QString& name) {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The query must give a row whose first column is an integer, as count(*) does; std::get throws
  // on another type.
  qint64 count(const QString& sql) {
    return awaitTask(db->run<qint64>([=](Db& d) { return std::get<qint64>(d.selectOne(sql)->at(0)); }));
  }
  // The tweak sets optional columns just before the insert. A parentId makes the row a variant,
  // and the parent must have been added by an earlier call.
  void addProduct(const QString& id, const QString& name, std::function<void(ProductsCompanion&)> tweak = {}) {
    awaitTask(db->transaction<void>([=](Tx& tx) {
      ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, "t1", name);
      if (tweak) tweak(row);
      tx.insert<ProductsTable>(row);
    }));
  }
  // Picks the file and waits for the preview.
  void preview(const QByteArray& bytes) {
    // The answer is queued before the run, since the entry asks the dialog while awaitTask is
    // still waiting. Each call overwrites catalogue.csv.
    dialogs->answers.push_back(writeFile(QStringLiteral("catalogue.csv"), bytes));
    awaitTask(menu.run(QStringLiteral("import")));
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  ServiceContainer c;
  ProductTransferMenuState menu{c};
  QStringList notices;
  int previews = 0;
  int results = 0;
};

TEST_F(ProductTransferMenuTest, TheExportSavesTheTopLevelProductsUnderTodaysName) {
  const QString fruit = awaitTask(c.get(catalogRepositoryProvider).createCategory("t1", QStringLiteral("Fruits")));
  // A sale price of 250 is stored in hundredths and comes out as "2,50" in the seventh column.
  addProduct("apple", "Pomme", [&](ProductsCompanion& p) {
    p.categoryId = fruit;
    p.salePrice = qint64(250);
  });
  addProduct("tea", "Thé");
  addProduct("tea-s", "Thé - S", [](ProductsCompanion& p) { p.parentId = QStringLiteral("tea"); });
  // A name a spreadsheet would run: written behind an apostrophe.
  addProduct("sum", "=SUM(A1:A9)");
  dialogs->answers.push_back(path(QStringLiteral("out.csv")));
  awaitTask(menu.run(QStringLiteral("export")));

  EXPECT_EQ(dialogs->suggestedNames, QStringList{QStringLiteral("produits_talvorin_2026-03-05.csv")});
  const QString text = QString::fromUtf8(readFile(QStringLiteral("out.csv")));
  const QStringList lines = text.split(u'\n');
  ASSERT_EQ(lines.size(), 5);  // titles, three products, the final line feed
  // The products come out sorted by the stored name, not in the order of insertion: "=SUM" first,
  // then "Pomme", then "Thé".
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("'=SUM(A1:A9);")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Pomme;;Fruits;;;piece;2,50;")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Thé;;;")));
  EXPECT_FALSE(text.contains(QStringLiteral("Thé - S")));
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_FALSE(menu.busy());
}

TEST_F(ProductTransferMenuTest, TheTemplateIsSavedUnderItsName) {
  dialogs->answers.push_back(path(QStringLiteral("modele.csv")));
  awaitTask(menu.run(QStringLiteral("template")));
  EXPECT_EQ(dialogs->suggestedNames, QStringList{QStringLiteral("modele_produits_talvorin.csv")});
  EXPECT_EQ(readFile(QStringLiteral("modele.csv")), csvTemplate());
}

TEST_F(ProductTransferMenuTest, NothingHappensSignedOutRefusedOrOffScreen) {
  // Its own permission query refuses directly, so this menu never has to ask the view for a PIN.
  ProductTransferMenuState refusing(c, [](Permission) -> QCoro::Task<bool> { co_return false; });
  const struct Case {
    const char* name;
    ProductTransferMenuState* menu;
    std::function<void()> before;
  } cases[] = {
      {"signed out", &menu, [&] { auth->setSession(AuthSession{}); }},
      {"the permission refused", &refusing, [] {}},
      {"the menu gone from the screen", &menu, [&] { menu.setOnScreen(false); }},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.name);
    cs.before();
    for (const char* entry : {"export", "import", "template"}) awaitTask(cs.menu->run(QString::fromLatin1(entry)));
    // Saving records a suggested name and opening records a list of extensions, so two empty lists
    // show that no dialog of either kind was opened.
    EXPECT_TRUE(dialogs->suggestedNames.isEmpty());
    EXPECT_TRUE(dialogs->extensionLists.isEmpty());
    EXPECT_FALSE(cs.menu->busy());
    // Undoes what the case changed. Without this the next case would still be signed out and would
    // pass for the wrong reason.
    auth->setSession(AuthSession{shopUser()});
    menu.setOnScreen(true);
  }
}

// A cashier at the till, without the products permission, and a manager with a PIN.
class ProductTransferPinTest : public ProductTransferMenuTest {
 protected:
  ProductTransferPinTest() {
    // Replaced before the repository is fetched, so that the hasher is in place when the two PINs
    // are saved.
    c.override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
    EmployeeRepository& repo = c.get(employeeRepositoryProvider);
    const QString cashierId = awaitTask(repo.save(shopUser(), std::nullopt, QStringLiteral("Youssef"),
                                                  employeeRoleDefaults(EmployeeRole::cashier), std::nullopt,
                                                  QStringLiteral("2222"), EmployeeRole::cashier));
    awaitTask(repo.save(shopUser(), std::nullopt, QStringLiteral("Omar"), employeeRoleDefaults(EmployeeRole::manager),
                        std::nullopt, QStringLiteral("4444"), EmployeeRole::manager));
    // Built by hand with the id that save returned, so that the current employee is the cashier
    // stored in the database.
    Employee cashier;
    cashier.id = cashierId;
    cashier.tenantId = QStringLiteral("t1");
    cashier.name = QStringLiteral("Youssef");
    cashier.role = QStringLiteral("cashier");
    cashier.isActive = true;
    c.get(currentEmployeeProvider).set(cashier);
    // The view's part: the manager's PIN dialog checks the typed PIN and answers.
    QObject::connect(&menu, &ProductTransferMenuState::permissionWanted, [this](const QString& permission) {
      asked << permission;
      // With no typed PIN nobody answers, and the entry stays waiting until the menu leaves the
      // screen.
      if (!typed) return;
      // The lambda captures nothing and takes its values as parameters, because a coroutine's
      // frame copies its parameters but not the captures. The lambda object is gone after this
      // statement, while the check still runs.
      runDetached([](ProductTransferMenuState* menu, ServiceContainer* c, QString pin) -> QCoro::Task<void> {
        PermissionRequest request(*c, Permission::products);
        auto checking = request.check(pin);
        const bool granted = co_await checking;
        menu->answerPermission(granted);
      }(&menu, &c, *typed));
    });
  }

  QStringList asked;
  std::optional<QString> typed;  // none: the dialog stays open
};

TEST_F(ProductTransferPinTest, AManagersPinLetsTheOneChosenEntryThrough) {
  const struct Case {
    const char* pin;
    bool saved;
  } cases[] = {
      {"4444", true},
      // The cashier's own PIN, and one nobody has.
      {"2222", false},
      {"9999", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pin);
    // The records pile up from case to case, so they are emptied to let the checks below count
    // this case alone.
    asked.clear();
    dialogs->suggestedNames.clear();
    dialogs->answers.push_back(path(QStringLiteral("modele.csv")));
    typed = QString::fromLatin1(k.pin);
    awaitTask(menu.run(QStringLiteral("template")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("products")});
    EXPECT_EQ(dialogs->suggestedNames.size(), k.saved ? 1 : 0);
    EXPECT_FALSE(menu.busy());
    // Lent for that entry only: the cashier still may not.
    EXPECT_FALSE(currentCan(c, Permission::products));
    // A refused entry never opens the dialog and leaves its answer in the queue, where the next
    // entry would take it.
    dialogs->answers.clear();
  }

  // The next entry asks again.
  asked.clear();
  typed = QStringLiteral("4444");
  dialogs->answers.push_back(path(QStringLiteral("out.csv")));
  awaitTask(menu.run(QStringLiteral("export")));
  EXPECT_EQ(asked, QStringList{QStringLiteral("products")});
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("out.csv"))));
}

TEST_F(ProductTransferPinTest, NoPinIsAskedOfAManagerAndAMenuThatLeavesStopsWaiting) {
  // The menu leaves the screen while the PIN dialog is open: the entry stops.
  typed.reset();
  // Kept unawaited, because the entry cannot finish while the dialog is open. The event loop is
  // turned by hand until the PIN is asked for.
  auto running = menu.run(QStringLiteral("template"));
  ASSERT_TRUE(processEventsUntil([&] { return !asked.isEmpty(); }));
  EXPECT_TRUE(menu.busy());
  // Must come before awaitTask: with no answer from the dialog, leaving the screen is what ends
  // the wait.
  menu.setOnScreen(false);
  awaitTask(std::move(running));
  EXPECT_FALSE(menu.busy());
  EXPECT_TRUE(dialogs->suggestedNames.isEmpty());
  // A late answer of the dialog changes nothing.
  menu.answerPermission(true);
  EXPECT_TRUE(dialogs->suggestedNames.isEmpty());

  menu.setOnScreen(true);
  asked.clear();
  // This manager has no row in the database; being set as the current employee with that role is
  // enough to pass without a PIN.
  Employee manager;
  manager.id = QStringLiteral("m");
  manager.tenantId = QStringLiteral("t1");
  manager.name = QStringLiteral("Omar");
  manager.role = QStringLiteral("manager");
  manager.isActive = true;
  c.get(currentEmployeeProvider).set(manager);
  dialogs->answers.push_back(path(QStringLiteral("modele.csv")));
  awaitTask(menu.run(QStringLiteral("template")));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(dialogs->suggestedNames.size(), 1);
}

TEST_F(ProductTransferMenuTest, ABrokenFileShowsItsNoticeAndChangesNothing) {
  // An empty file, one with separators and blanks alone, and one with known titles but no "Nom"
  // all end in the same notice.
  for (const QByteArray& bytes : {QByteArray(""), QByteArray(" ; \n\n"), QByteArray("Prix;Stock\n7;4\n")}) {
    notices.clear();
    preview(bytes);
    EXPECT_EQ(notices, QStringList{french()->importNoName()});
    // The counter is not reset between the files, so 0 holds for all those tried so far.
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(menu.busy());
  }
  EXPECT_EQ(dialogs->extensionLists.front(), (QStringList{"csv", "txt"}));
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM products")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM categories")), 0);
}

TEST_F(ProductTransferMenuTest, ThePreviewCountsAndNotesAndCancellingWritesNothing) {
  // The file's "Cola" row has another name but the same barcode 611001, so it counts as an update.
  // "Eau" matches nothing and counts as a creation.
  addProduct("cola", "Coca-Cola 33 cl", [](ProductsCompanion& p) { p.barcode = QStringLiteral("611001"); });
  QString csv = QStringLiteral(
      "Nom;Couleur;Catégorie;Code-barres;Prix de vente;Stock;Remarque\n"
      "Cola;rouge;Boissons;611001;8;5;x\n"
      "Eau;;Boissons;;3;;\n");
  // 25 rows in error, by turns without a name and with a price that is no number.
  for (int i = 0; i < 25; ++i) csv += i % 2 ? QStringLiteral("Mauvais;;;;abc;;\n") : QStringLiteral(";bleu;;;;;\n");
  preview(csv.toUtf8());
  ASSERT_EQ(previews, 1);
  // The menu stays busy although run has returned: the open preview holds it until it is confirmed
  // or cancelled.
  EXPECT_TRUE(menu.busy());
  EXPECT_EQ(menu.previewFileName(), QStringLiteral("catalogue.csv"));
  EXPECT_EQ(menu.previewCreates(), 1);
  EXPECT_EQ(menu.previewUpdates(), 1);
  EXPECT_EQ(menu.previewSkipped(), 25);
  EXPECT_EQ(menu.previewStartCount(), 2);
  const std::unique_ptr<AppLocalizations> fr = french();
  const std::vector<ImportNote>& notes = menu.notes();
  // Two general notes, the first 20 of the 25 rows in error, and one note for the other 5, hence
  // 23.
  ASSERT_EQ(notes.size(), 2u + 20u + 1u);
  EXPECT_EQ(notes[0], (ImportNote{"inventory_2", fr->importStockNote(1), false}));
  EXPECT_EQ(notes[1], (ImportNote{"view_column", fr->importUnknownCols(QStringLiteral("Couleur, Remarque")), false}));
  EXPECT_EQ(notes[2], (ImportNote{"close", fr->importLine(4) + QStringLiteral(" · ") + fr->importErrorName(), true}));
  EXPECT_EQ(notes[3].text, fr->importLine(5) + QStringLiteral(" · ") + fr->importErrorPrice());
  EXPECT_EQ(notes.back(), (ImportNote{"more_horiz", QStringLiteral("+5"), false}));
  EXPECT_EQ(menu.previewNotes().size(), 23);

  // Another entry waits for the preview to close.
  awaitTask(menu.run(QStringLiteral("template")));
  EXPECT_TRUE(dialogs->suggestedNames.isEmpty());

  menu.cancelImport();
  EXPECT_FALSE(menu.busy());
  EXPECT_EQ(menu.previewStartCount(), 0);
  // The one product is the one added at the start; neither "Eau" nor the category "Boissons" was
  // written.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM products")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM categories")), 0);
  // The confirmation of a closed preview does nothing.
  awaitTask(menu.applyConfirmed());
  EXPECT_EQ(results, 0);
}

TEST_F(ProductTransferMenuTest, AFileOfTitlesAloneCannotStart) {
  preview(kTitles.toUtf8());
  // Valid titles are enough to open the preview, unlike a file without "Nom", but 0 creations and
  // 0 updates leave nothing to start.
  ASSERT_EQ(previews, 1);
  EXPECT_EQ(menu.previewStartCount(), 0);
  EXPECT_TRUE(menu.notes().empty());
}

TEST_F(ProductTransferMenuTest, TheConfirmedImportTellsItsProgressAndItsResult) {
  addProduct("water", "Eau", [](ProductsCompanion& p) { p.barcode = QStringLiteral("611009"); });
  addProduct("water-1", "Eau - 1L", [](ProductsCompanion& p) {
    p.parentId = QStringLiteral("water");
    p.barcode = QStringLiteral("611010");
  });
  QString csv = kTitles;
  for (int i = 1; i <= 12; ++i) csv += QStringLiteral("Jus %1;;;611010;;;10;;;;;;\n").arg(i);  // a variant's code
  // "Lait" is created with a stock of 12, while "EAU" updates the existing "Eau": the name matches
  // whatever its case.
  csv += QStringLiteral("Lait;;Frais;;;;9,5;;;12;;;\nEAU;;;;;;4;;;;;;\n");
  preview(csv.toUtf8());
  QList<int> done;
  QObject::connect(&menu, &ProductTransferMenuState::progressChanged, [&] {
    if (menu.importing()) done << menu.progressDone();
    // The total is 12 + 2 = 14 at each signal, including the last one, sent when importing is
    // already false.
    EXPECT_EQ(menu.progressTotal(), 14);
  });
  awaitTask(menu.applyConfirmed());
  EXPECT_EQ(done.front(), 0);
  // Failed rows count as done too, otherwise the progress would stop at 2.
  EXPECT_EQ(done.back(), 14);
  EXPECT_FALSE(menu.importing());
  EXPECT_FALSE(menu.busy());
  ASSERT_EQ(results, 1);
  EXPECT_TRUE(menu.resultHasFailures());
  const std::unique_ptr<AppLocalizations> fr = french();
  EXPECT_EQ(menu.resultText(), fr->importResult(1, 1) + QStringLiteral("\n\n") +
                                   fr->importFailedLines(QStringLiteral("2, 3, 4, 5, 6, 7, 8, 9, 10, 11")));
  // Stock is kept in thousandths: 12 in the file becomes 12000.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM stock_levels WHERE qty_milli = 12000")), 1);
}

TEST_F(ProductTransferMenuTest, WithoutADefaultDepotTheImportFailsBeforeAnyWrite) {
  preview((kTitles + QStringLiteral("Lait;;Frais;;;;9,5;;;12;;;\n")).toUtf8());
  // The default depot is taken away between the preview and the confirmation, so the plan succeeds
  // and the failure comes from the import itself.
  awaitTask(db->run<void>([](Db& d) { d.execute(QStringLiteral("UPDATE depots SET is_default = 0")); }));
  LogCatcher log;
  awaitTask(menu.applyConfirmed());
  EXPECT_EQ(notices, QStringList{french()->errorUnknown()});
  ASSERT_EQ(LogCatcher::lines().size(), 1);
  EXPECT_TRUE(LogCatcher::lines().front().startsWith(QStringLiteral("Products import failed: ")));
  EXPECT_EQ(results, 0);
  EXPECT_FALSE(menu.busy());
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM products")), 0);
  // The category is checked as well, because "Frais" would be new and must not be left behind by
  // the failed import.
  EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM categories")), 0);
}

TEST_F(ProductTransferMenuTest, AFullDiskLeavesTheChosenFileAsItWas) {
  // Enough rows to pass the limit below: the names alone take 3690 bytes, and seven semicolons a
  // row add 1400, so at least 5090 against 4096. They are added before the limit, which also holds
  // for the database's files.
  for (int i = 0; i < 200; ++i) addProduct(QStringLiteral("p%1").arg(i), QStringLiteral("Produit numéro %1").arg(i));
  const QString target = writeFile(QStringLiteral("out.csv"), "earlier export\n");
  dialogs->answers.push_back(target);
  // Files of this process may not grow past 4 KiB while the export writes.
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Lowers the soft limit alone; the hard one stays, so the process may raise it again afterwards.
  small.rlim_cur = 4096;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that the export can report.
  sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  LogCatcher log;
  awaitTask(menu.run(QStringLiteral("export")));
  // The limit is lifted before the signal's handler is put back, so no write can meet the limit
  // with the default action in force.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, previous);

  EXPECT_EQ(readFile(QStringLiteral("out.csv")), QByteArray("earlier export\n"));
  EXPECT_EQ(notices, QStringList{french()->errorUnknown()});
  ASSERT_EQ(LogCatcher::lines().size(), 1);
  EXPECT_TRUE(LogCatcher::lines().front().startsWith(QStringLiteral("Products export failed: ")));
  // No half file stays beside it either.
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("out.csv*")}, QDir::Files), QStringList{"out.csv"});
}

}  // namespace
