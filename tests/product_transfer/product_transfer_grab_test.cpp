// The product CSV menu and its import dialogs on screen, in French and Arabic: each step is
// checked, and when TALVORIN_GRAB_DIR names a folder the window is saved there as a PNG
// ("import_preview_fr.png", …) to be looked at.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/db/tables/core_tables.h"
#include "core/security/password_hasher.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/pin_pad_state.h"
#include "features/employees/data/employee_repository.h"
#include "features/stock/application/product_transfer/product_transfer_menu_state.h"
#include "l10n/app_localizations.h"
#include "l10n/qml/l10n.h"
#include "talvorin_qml_modules.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_file_dialogs.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Counts over the whole process, as nothing sets it back to 0: a warning in one test also fails
// the zero check of the tests that run after it.
int gQmlWarnings = 0;

// What the file to import holds: two updates, five new products of which one will fail on
// saving (its barcode is a variant's), five rows in error, two columns nobody knows.
QByteArray sampleFile() {
  return QStringLiteral(
             "Nom;Catégorie;Code-barres;Prix de vente;Stock;Couleur;Fournisseur\n"
             "Coca-Cola 33 cl;Boissons;6111234567890;7;48;rouge;Atlas\n"
             "thé vert;Épicerie;;15;12;;\n"
             "Lait demi-écrémé 1 L;Frais;6110000000011;9,5;24;;\n"
             "Pain complet;Boulangerie;;3;;;\n"
             "Jus d'orange 1 L;Boissons;6110000000022;14;;;\n"
             "Yaourt;Frais;6110000000099;4;30;;\n"
             ";Frais;;4;;;\n"
             "Fromage;Frais;;douze;;;\n"
             "Beurre;Frais;;8;;;\n"
             ";;;;;bleu;\n"
             "Miel;Épicerie;;cher;;;\n"
             ";Épicerie;;;;;Atlas\n")
      .toUtf8();
}

// The parameter is a language code, used for the views, for the expected texts and in the names of
// the saved images. Each run gets a fresh database, container and window.
class ProductTransferGrabTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { prepareQuick(); }

  void SetUp() override {
    c.override(appDatabaseProvider, db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(std::make_shared<FakeClock>(1'772'708'400'000)));
    c.override(authControllerProvider, auth);
    // The test keeps its own pointer to the dialogs, to queue the paths they answer with and to
    // read the file names that were suggested to them.
    c.override(fileExchangeProvider, std::make_shared<FileExchange>(dialogs));
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      tx.insert<StoresTable>(StoresCompanion::insert("s1", kSeeded, kSeeded, "t1", "Nour", "Fès"));
      DepotsCompanion main = DepotsCompanion::insert("d1", kSeeded, kSeeded, "t1", "s1", "Dépôt principal");
      main.isDefault = true;
      tx.insert<DepotsTable>(main);
      // An empty barcode means none is set. The variant yogurt-s comes after milk, the parent it
      // names, and holds the barcode that the sample file tries to give to a new product.
      for (const auto& [id, name, barcode] :
           {std::tuple{"cola", "Coca-Cola 33 cl", "6111234567890"}, std::tuple{"tea", "Thé vert", ""},
            std::tuple{"milk", "Lait - 1L", ""}, std::tuple{"yogurt-s", "Yaourt - S", "6110000000099"}}) {
        ProductsCompanion row = ProductsCompanion::insert(id, kSeeded, kSeeded, "t1", name);
        if (*barcode) row.barcode = QString::fromLatin1(barcode);
        if (QLatin1String(id) == QLatin1String("yogurt-s")) row.parentId = QStringLiteral("milk");
        tx.insert<ProductsTable>(row);
      }
    }));
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    // The session's tenant and store are the seeded t1 and s1, so the import compares the file
    // with the products above.
    auth->setSession(AuthSession{user});

    language = QString::fromLatin1(GetParam());
    L10n::instance().setLanguage(language);
    c.get(preferencesProvider).setLocale(language);
    // The test's own copy of the texts: expected labels are built from it, so the same checks hold
    // in both languages.
    l10n = lookupAppLocalizations(QLocale(language));

    prepareEngine(engine);
    // Comes before the component is loaded, so that warnings given while it loads are counted too.
    connect();
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/talvorin/tests/ProductTransferHarness.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The QML gets a plain pointer to state, which has to outlive the window; the order of the
    // members sees to that.
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("menuState"), QVariant::fromValue(&state)}, {QStringLiteral("language"), language}})));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void connect() {
    QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
      for (const QQmlError& w : warnings) ADD_FAILURE() << w.toString().toStdString();
      gQmlWarnings += int(warnings.size());
    });
  }

  // Finds an object whether it is shown or not, so a closed popup can still be asked for its
  // properties. Null when there is none of that name.
  template <class T = QObject>
  T* find(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  // Unlike find, takes only an item that is visible at this moment, so null also means hidden. The
  // search follows object ownership, not the visual tree.
  QQuickItem* item(const char* name) {
    // Popups keep their items in the window's overlay, the header beside the content.
    for (QQuickItem* i : window->findChildren<QQuickItem*>())
      if (i->objectName() == QLatin1String(name) && i->isVisible()) return i;
    return nullptr;
  }
  // "opened" turns true only when the opening transition is over, so a click that follows does not
  // hit a popup still moving. A popup that does not exist counts as closed.
  bool popupOpen(const char* name) {
    QObject* popup = find(name);
    return popup && popup->property("opened").toBool();
  }
  // Does not wait for its target: an item that appears late must be waited for before the call, or
  // the null pointer fails the check.
  void click(QQuickItem* target) {
    ASSERT_TRUE(target);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
  }
  void grab(const QString& name) {
    // Let the last frame settle.
    QTest::qWait(400);
    // The window is rendered and checked even when no folder is named; only the saving depends on
    // the variable.
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString folder = qEnvironmentVariable("TALVORIN_GRAB_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name + QLatin1Char('_') + language + QStringLiteral(".png"))));
  }

  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  ServiceContainer c;
  // Declared after the container it is built on and before the engine and the window. Destruction
  // runs backwards, so the window goes first, then the engine, then state, then the container.
  ProductTransferMenuState state{c};
  QString language;
  std::unique_ptr<AppLocalizations> l10n;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
};

TEST_P(ProductTransferGrabTest, TheMenuThePreviewAndTheResult) {
  // The menu and its three entries.
  click(item("productTransferMenu"));
  ASSERT_TRUE(processEventsUntil([&] { return popupOpen("productTransferEntries"); }));
  grab(QStringLiteral("import_menu"));

  // Choosing the import picks the file and opens the preview.
  QFile file(dir.filePath(QStringLiteral("catalogue_boutique.csv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(sampleFile());
  file.close();
  // Queued before the click, because the import asks for its file as soon as the entry is chosen.
  dialogs->answers.push_back(file.fileName());
  click(item("entryImport"));
  ASSERT_TRUE(processEventsUntil([&] { return popupOpen("importPreviewSheet"); }));
  // An open sheet is not enough: the counts are read once the start button is visible.
  ASSERT_TRUE(processEventsUntil([&] { return item("importStart") != nullptr; }));
  EXPECT_EQ(state.previewCreates(), 5);
  EXPECT_EQ(state.previewUpdates(), 2);
  EXPECT_EQ(state.previewSkipped(), 5);
  // The button counts the rows that will be written, 5 new and 2 updated; the 5 in error are left
  // out.
  EXPECT_EQ(item("importStart")->property("label").toString(), l10n->importStart(7));
  grab(QStringLiteral("import_preview"));

  // Starting closes the preview; the result tells of the row that failed.
  click(item("importStart"));
  ASSERT_TRUE(processEventsUntil([&] { return popupOpen("importResult"); }, 10000));
  EXPECT_FALSE(popupOpen("importPreviewSheet"));
  ASSERT_TRUE(item("resultText"));
  // Of the 5 new products 4 were created, as the yoghurt's barcode was already taken, and both
  // updates went through. The failure is told by its line in the file, 7, counted with the header.
  EXPECT_EQ(item("resultText")->property("text").toString(),
            l10n->importResult(4, 2) + QStringLiteral("\n\n") + l10n->importFailedLines(QStringLiteral("7")));
  grab(QStringLiteral("import_result"));

  click(item("resultClose"));
  // "visible" stays true until the closing transition has ended, while "opened" drops when it
  // begins; waiting on it leaves nothing over the menu button clicked next.
  EXPECT_TRUE(processEventsUntil([&] { return !find("importResult")->property("visible").toBool(); }));

  // A longer file: the progress shows rows done of rows to do while the window keeps drawing.
  QString many = QStringLiteral("Nom;Prix de vente;Stock\n");
  // Row 1 reads "Article 1;10;3" and row 150 "Article 150;1500;3": all valid and none of them
  // seeded, so all 150 count as work to do.
  for (int i = 1; i <= 150; ++i) many += QStringLiteral("Article %1;%2;3\n").arg(i).arg(i * 10);
  // The same path is written again, and Truncate makes sure that nothing of the first sample
  // remains.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(many.toUtf8());
  file.close();
  dialogs->answers.push_back(file.fileName());
  click(item("productTransferMenu"));
  ASSERT_TRUE(processEventsUntil([&] { return popupOpen("productTransferEntries"); }));
  click(item("entryImport"));
  ASSERT_TRUE(processEventsUntil([&] { return item("importStart") != nullptr && popupOpen("importPreviewSheet"); }));
  QTest::qWait(300);
  // Connected only now, so that frames drawn for the menu and the preview are not counted.
  int frames = 0;
  QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
  // A set keeps a repeated value once, so its size is the number of different progress values
  // reported.
  QSet<int> seen;
  QObject::connect(&state, &ProductTransferMenuState::progressChanged, [&] { seen.insert(state.progressDone()); });
  click(item("importStart"));
  // Catches the import midway: at least 20 of the 150 rows are done and it is still running, so
  // the progress view can be checked.
  ASSERT_TRUE(processEventsUntil([&] { return state.importing() && state.progressDone() >= 20; }, 20000));
  EXPECT_TRUE(find("importProgress")->property("visible").toBool());
  QTest::qWait(200);
  grab(QStringLiteral("import_progress"));
  ASSERT_TRUE(processEventsUntil([&] { return popupOpen("importResult"); }, 60000));
  EXPECT_EQ(state.progressTotal(), 150);
  // The values 1 to 150 make 150 entries, so progress has to be told row by row; a report of 0 at
  // the start may add one more.
  EXPECT_GE(seen.size(), 150);
  // Frames went on being drawn while rows were saved.
  EXPECT_GE(frames, 3);
  EXPECT_EQ(gQmlWarnings, 0);
}

// A cashier without the products permission chooses the template: the manager's PIN dialog
// opens over the menu, and the manager's PIN lets that one entry through.
TEST_P(ProductTransferGrabTest, AManagersPinLetsTheChosenEntryThrough) {
  c.override(pinHasherProvider, std::make_shared<PasswordHasher>(1));
  // The fixture sets no application context, so this test makes one for its own body and takes the
  // instance away at the end, before app is destroyed.
  std::unique_ptr<AppContext> app = wireAppContext(c);
  AppContext::setInstance(app.get());
  EmployeeRepository& repo = c.get(employeeRepositoryProvider);
  AuthUser user = *auth->currentUser();
  // The returned id ties the saved cashier to the current employee set below, which makes 2222 the
  // PIN of the person at the till.
  const QString cashierId =
      awaitTask(repo.save(user, std::nullopt, QStringLiteral("Youssef"), employeeRoleDefaults(EmployeeRole::cashier),
                          std::nullopt, QStringLiteral("2222"), EmployeeRole::cashier));
  awaitTask(repo.save(user, std::nullopt, QStringLiteral("Omar"), employeeRoleDefaults(EmployeeRole::manager),
                      std::nullopt, QStringLiteral("4444"), EmployeeRole::manager));
  Employee cashier;
  cashier.id = cashierId;
  cashier.tenantId = QStringLiteral("t1");
  cashier.name = QStringLiteral("Youssef");
  cashier.role = QStringLiteral("cashier");
  cashier.isActive = true;
  // The session still belongs to u1; it is the current employee that lacks the products
  // permission, as the check at the end confirms.
  c.get(currentEmployeeProvider).set(cashier);

  // Leaves the test with the PIN dialog on screen: the menu is opened, the entry chosen and the
  // pad waited for.
  const auto chooseTemplate = [&] {
    click(item("productTransferMenu"));
    ASSERT_TRUE(processEventsUntil([&] { return popupOpen("productTransferEntries") && item("entryTemplate"); }));
    click(item("entryTemplate"));
    ASSERT_TRUE(processEventsUntil([&] { return item("managerPad") != nullptr; }));
  };
  // Typed on the keyboard: the dialog's pad holds the focus, not the menu's button behind it.
  const auto type = [&](const char* pin) {
    ASSERT_TRUE(processEventsUntil([&] { return item("managerPad")->hasActiveFocus(); }));
    for (const char* d = pin; *d; ++d) QTest::keyClick(window.get(), *d);
  };

  // The cashier's own PIN lends nothing; the dialog stays, the manager's PIN goes on.
  dialogs->answers.push_back(dir.filePath(QStringLiteral("modele.csv")));
  chooseTemplate();
  grab(QStringLiteral("import_manager_pin"));
  type("2222");
  // Gives a wrongly accepted PIN time to reach the file dialog, so that the empty list means
  // something.
  QTest::qWait(200);
  EXPECT_TRUE(dialogs->suggestedNames.isEmpty());
  // The PIN is checked in the background; wrong() is read only when the pad is no longer busy.
  ASSERT_TRUE(processEventsUntil([&] { return !item("managerPad")->property("pad").value<PinPadState*>()->busy(); }));
  EXPECT_TRUE(item("managerPad")->property("pad").value<PinPadState*>()->wrong());
  type("4444");
  ASSERT_TRUE(processEventsUntil([&] { return !dialogs->suggestedNames.isEmpty(); }));
  EXPECT_EQ(dialogs->suggestedNames, QStringList{QStringLiteral("modele_produits_talvorin.csv")});
  // Both must be over before the entry is chosen again: the dialog gone and the first template
  // finished.
  ASSERT_TRUE(processEventsUntil([&] { return item("managerPad") == nullptr && !state.busy(); }));

  // For that entry only: the next one asks again; closing the dialog runs nothing.
  chooseTemplate();
  ASSERT_TRUE(processEventsUntil([&] { return item("managerPad")->hasActiveFocus(); }));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return item("managerPad") == nullptr && !state.busy(); }));
  // Still the one name from the manager's turn, so the cancelled request never reached the file
  // dialog.
  EXPECT_EQ(dialogs->suggestedNames.size(), 1);
  EXPECT_FALSE(currentCan(c, Permission::products));
  EXPECT_EQ(gQmlWarnings, 0);
  AppContext::setInstance(nullptr);
}

// Both tests run once for each language, four runs in all.
INSTANTIATE_TEST_SUITE_P(Languages, ProductTransferGrabTest, ::testing::Values("fr", "ar"));

}  // namespace
