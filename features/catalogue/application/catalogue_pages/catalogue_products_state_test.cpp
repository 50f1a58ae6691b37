// The products page's state over the live product list: top-level products only, the search
// over both names, the counts over every product, and which products "show all" and a switch
// change, written by the catalogue controller.

#include "features/catalogue/application/catalogue_pages/catalogue_products_state.h"

#include <gtest/gtest.h>

#include "core/db/tables/core_tables.h"
#include "core/time/clock.h"
#include "features/stock/application/product_providers.h"
#include "tests/fakes/fake_cloud/catalogue_shop.h"

namespace {

// A fixed time in the past, so a row written later by the controller can be told from a seeded
// one.
const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

class CatalogueProductsStateTest : public ::testing::Test {
 protected:
  CatalogueProductsStateTest() {
    // The product list must read the database the controller writes to, with the same clock and
    // session; otherwise a change would never come back to the page.
    c.override(appDatabaseProvider, shop.db);
    c.override(clockProvider, std::static_pointer_cast<Clock>(shop.clock));
    c.override(authControllerProvider, shop.auth);
    awaitTask(shop.db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
      // Chosen for the edge cases: a shown variant (tea-s), a product with no Arabic name (cake)
      // and one whose Arabic name is only spaces (water). Of the four top-level products, tea and
      // cake are shown.
      const struct {
        const char* id;
        const char* name;
        const char* nameAr;
        const char* parent;
        bool shown;
      } products[] = {{"tea", "Thé vert", "شاي أخضر", nullptr, true},
                      {"tea-s", "Thé vert - S", nullptr, "tea", true},
                      {"coffee", "Café", "قهوة", nullptr, false},
                      {"cake", "Gâteau", nullptr, nullptr, true},
                      {"water", "Eau", "  ", nullptr, false}};
      for (const auto& p : products) {
        ProductsCompanion row = ProductsCompanion::insert(p.id, kSeeded, kSeeded, "t1", QString::fromUtf8(p.name));
        // Left unset when null, so cake has no Arabic name at all, unlike the blank one of water.
        if (p.nameAr) row.nameAr = QString::fromUtf8(p.nameAr);
        if (p.parent) row.parentId = QString::fromLatin1(p.parent);
        row.inCatalogue = p.shown;
        tx.insert<ProductsTable>(row);
      }
    }));
  }

  std::unique_ptr<CatalogueProductsState> open() {
    EXPECT_TRUE(shop.start(CatalogueShop::owner(), false));
    auto page = std::make_unique<CatalogueProductsState>();
    CatalogueProductsState::Services s;
    s.catalogue = shop.catalogue;
    s.products = c.read(allProductsProvider);
    // Read at each question, so a test can refuse after the page is open.
    s.permission = [this](Permission) { return answer; };
    page->attach(std::move(s));
    // Waits for products as well as for the end of loading, since an empty list that is not
    // loading would pass the first condition alone.
    EXPECT_TRUE(processEventsUntil([&] { return !page->loading() && page->totalCount() > 0; }));
    return page;
  }
  // One text per row in the page's order, with "+" for a product shown on the catalogue and "-"
  // for a hidden one.
  static QStringList listed(const CatalogueProductsState& page) {
    QStringList out;
    for (const QVariantMap& row : page.rows())
      out << row.value("name").toString() + (row.value("shown").toBool() ? "+" : "-");
    return out;
  }
  // Read straight from the table, past the product list. An unknown id gives an empty vector, not
  // an error.
  std::vector<qint64> updatedAt(const QString& id) {
    return awaitTask(shop.db->run<std::vector<qint64>>([id](Db& d) {
      std::vector<qint64> out;
      for (const SqlRow& r : d.select("SELECT updated_at FROM products WHERE id = ?", {id}))
        out.push_back(r.integerOr("updated_at"));
      return out;
    }));
  }

  CatalogueShop shop;
  ServiceContainer c;
  PermissionAnswer answer = PermissionAnswer::allowed;
};

TEST_F(CatalogueProductsStateTest, ListsTopLevelProductsAndSearchesBothNames) {
  auto page = open();
  // "Thé vert - S" is absent because it is a variant, although its own flag is set.
  EXPECT_EQ(listed(*page), (QStringList{"Café-", "Eau-", "Gâteau+", "Thé vert+"}));
  EXPECT_EQ(page->shownCount(), 2);
  EXPECT_EQ(page->totalCount(), 4);

  // Covers outer spaces, accents and capitals. The Arabic query finds coffee while the row still
  // reads "Café", as both names are searched whatever the language.
  const struct {
    const char* search;
    QStringList rows;
  } cases[] = {
      {"  the ", {"Thé vert+"}},
      {"GATEAU", {"Gâteau+"}},
      {"قهوة", {"Café-"}},
      {"nothing", {}},
      {"", {"Café-", "Eau-", "Gâteau+", "Thé vert+"}},
  };
  for (const auto& k : cases) {
    page->setSearch(QString::fromUtf8(k.search));
    EXPECT_EQ(listed(*page), k.rows) << k.search;
    // The count line counts every top-level product.
    EXPECT_EQ(page->totalCount(), 4);
  }

  // In Arabic, the Arabic name where there is one.
  page->setLanguage("ar");
  // Cake and water fall back to French, one for a missing name and the other for a blank one.
  EXPECT_EQ(listed(*page), (QStringList{"قهوة-", "Eau-", "Gâteau+", "شاي أخضر+"}));
}

TEST_F(CatalogueProductsStateTest, ShowAllAfterASearchMarksOnlyTheListedProducts) {
  auto page = open();
  page->setSearch("ca");
  EXPECT_EQ(listed(*page), (QStringList{"Café-"}));
  page->showAll();
  // The "+" appears only after the write has gone through the database and back into the list,
  // hence the wait.
  ASSERT_TRUE(processEventsUntil([&] { return listed(*page) == QStringList{"Café+"}; }));
  page->setSearch("");
  EXPECT_EQ(listed(*page), (QStringList{"Café+", "Eau-", "Gâteau+", "Thé vert+"}));
  // Tea and cake from the seed, plus coffee; water was outside the search and stays hidden.
  EXPECT_EQ(page->shownCount(), 3);

  // A product already hidden keeps its time; the switch follows the stored flag.
  const std::vector<qint64> waterBefore = updatedAt("water");
  page->hideAll();
  ASSERT_TRUE(processEventsUntil([&] { return page->shownCount() == 0; }));
  // hideAll() passes water's id along with the others, but a row whose flag already has the wanted
  // value is not written again.
  EXPECT_EQ(updatedAt("water"), waterBefore);
  // The variant is left as it was.
  EXPECT_EQ(awaitTask(shop.db->run<qint64>([](Db& d) {
              return d.selectOne("SELECT in_catalogue FROM products WHERE id = 'tea-s'")->integerOr("in_catalogue");
            })),
            1);

  // One switch after a bulk change touches its own product and leaves the other three hidden.
  page->setShown("cake", true);
  ASSERT_TRUE(processEventsUntil([&] { return page->shownCount() == 1; }));
  EXPECT_EQ(listed(*page), (QStringList{"Café-", "Eau-", "Gâteau+", "Thé vert-"}));
}

TEST_F(CatalogueProductsStateTest, ARefusedPermissionChangesNothing) {
  auto page = open();
  answer = PermissionAnswer::refused;
  page->showAll();
  page->setShown("coffee", true);
  processEventsUntil([] { return false; }, 100);
  EXPECT_EQ(page->shownCount(), 2);
  // No audit row either: a refusal ends the change before the controller is called.
  EXPECT_EQ(awaitTask(shop.db->run<qint64>(
                [](Db& d) { return d.selectOne("SELECT count(*) AS n FROM audit_logs")->integerOr("n"); })),
            0);
}

}  // namespace
