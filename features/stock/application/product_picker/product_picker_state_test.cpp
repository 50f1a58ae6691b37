/*
 * Runs the picker against a real database in a temporary folder, with a signed-in user and
 * products inserted row by row. Each test seeds products, waits until the watched list has reached
 * the picker, then drives the query, a code or a tap. The ids and codes it signals are gathered in
 * two lists of the fixture, so their order is checked too.
 */
#include "features/stock/application/product_picker/product_picker_state.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include "core/db/tables/core_tables.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/product_providers.h"
#include "tests/support/event_loop.h"

namespace {

const QDateTime kSeeded = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// One product to insert. A field left null leaves its column unset, and the order of the fields
// matters because kShop fills them by position.
struct Seed {
  const char* id;
  const char* name;
  const char* barcode = nullptr;
  const char* sku = nullptr;
  const char* nameAr = nullptr;
  const char* parent = nullptr;
};

// The database and the auth controller are put in the container before anything reads it. The
// session names the tenant whose row was just inserted, the same one that seed gives its products.
class ProductPickerTest : public ::testing::Test {
 protected:
  ProductPickerTest() {
    c.override(appDatabaseProvider, db);
    c.override(authControllerProvider, auth);
    awaitTask(db->transaction<void>([](Tx& tx) {
      tx.insert<TenantsTable>(TenantsCompanion::insert("t1", kSeeded, kSeeded, "Épicerie", "grocery", "Fès"));
    }));
    AuthUser user;
    user.id = QStringLiteral("u1");
    user.tenantId = QStringLiteral("t1");
    user.storeId = QStringLiteral("s1");
    auth->setSession(AuthSession{user});
  }

  void seed(std::vector<Seed> list) {
    awaitTask(db->transaction<void>([list](Tx& tx) {
      for (const Seed& s : list) {
        ProductsCompanion row = ProductsCompanion::insert(s.id, kSeeded, kSeeded, "t1", QString::fromUtf8(s.name));
        if (s.barcode) row.barcode = QString::fromUtf8(s.barcode);
        if (s.sku) row.sku = QString::fromUtf8(s.sku);
        if (s.nameAr) row.nameAr = QString::fromUtf8(s.nameAr);
        if (s.parent) row.parentId = QString::fromUtf8(s.parent);
        tx.insert<ProductsTable>(row);
      }
    }));
  }

  // A picker over the seeded catalogue, once its list has arrived.
  std::unique_ptr<ProductPickerState> picker(size_t items) {
    auto state = std::make_unique<ProductPickerState>(c);
    // The count alone would not do: a picker that expects 0 items has that count before its list
    // arrives. Loading must have ended as well.
    processEventsUntil([&] { return !state->loading() && state->items().size() == items; }, 5000);
    // Connected after the wait, and to the fixture's lists, so pickers made in one test would add
    // to the same ones.
    QObject::connect(state.get(), &ProductPickerState::chosen,
                     [this](const QVariantMap& p) { chosen << p.value(QStringLiteral("id")).toString(); });
    QObject::connect(state.get(), &ProductPickerState::notFound, [this](const QString& code) { missing << code; });
    return state;
  }

  static QStringList shownIds(const ProductPickerState& p) {
    QStringList out;
    for (const ProductWithStock& row : p.shown()) out << row.product.id;
    return out;
  }

  // The order of these members matters: the database path comes from dir, so dir is built first,
  // and as members go in reverse order, the container goes before the database and the folder.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  std::shared_ptr<AuthController> auth = std::make_shared<AuthController>(0);
  ServiceContainer c;
  QStringList chosen;
  QStringList missing;
};

// Five products, four of them sellable: "shirt" is the parent of "shirt-s" and "shirt-m". It has a
// reference but no barcode, while "shirt-s" has a barcode but no reference, so both missing fields
// are covered.
const std::vector<Seed> kShop = {
    {"tea", "Thé vert", "6111111111111", "TH-01", "شاي أخضر"},
    {"shirt", "T-shirt", nullptr, "TS"},
    {"shirt-s", "T-shirt - S", "6112222222222", nullptr, nullptr, "shirt"},
    {"shirt-m", "T-shirt - M", "6113333333333", "TS-M", nullptr, "shirt"},
    {"milk", "Lait 1 L", "6110000000011", "REF-LAIT"},
};

TEST_F(ProductPickerTest, AParentOfVariantsIsNeverListedButEachVariantIs) {
  seed(kShop);
  auto p = picker(4);
  // The order is that of the French names: Lait, T-shirt - M, T-shirt - S, Thé.
  EXPECT_EQ(shownIds(*p), (QStringList{"milk", "shirt-m", "shirt-s", "tea"}));
  EXPECT_EQ(p->emptyKey(), l10n::MessageKey());
}

TEST_F(ProductPickerTest, TheQueryKeepsNamesReferencesArabicNamesAndExactBarcodes) {
  seed(kShop);
  auto p = picker(4);
  const struct {
    const char* typed;
    QStringList shown;
  } cases[] = {
      {"  THÉ ", {"tea"}},  // trimmed, case aside
      {"t-shirt", {"shirt-m", "shirt-s"}},
      {"شاي", {"tea"}},                // the Arabic name
      {"ref-lait", {"milk"}},          // the reference, case aside
      {"6112222222222", {"shirt-s"}},  // a whole barcode
      {"611222", {}},                  // part of a barcode is no match
      {"", {"milk", "shirt-m", "shirt-s", "tea"}},
  };
  // The cases share one picker, so each query must replace the one before it, and the empty one at
  // the end must bring all four rows back after a query that matched nothing.
  for (const auto& c : cases) {
    p->setQuery(QString::fromUtf8(c.typed));
    EXPECT_EQ(shownIds(*p), c.shown) << c.typed;
  }
}

TEST_F(ProductPickerTest, ACodeLooksThroughEveryItemByBarcodeThenReference) {
  seed(kShop);
  auto p = picker(4);
  // Only "milk" is shown from here on, so the two codes that succeed must be found outside the
  // shown rows.
  p->setQuery(QStringLiteral("lait"));
  p->submitCode(QStringLiteral("TS-M"));           // a reference, not shown by the query
  p->submitCode(QStringLiteral("6111111111111"));  // a barcode
  p->submitCode(QStringLiteral("TS"));             // the parent's reference: not sellable
  p->submitCode(QStringLiteral("ts-m"));           // exact only
  EXPECT_EQ(chosen, (QStringList{"shirt-m", "tea"}));
  EXPECT_EQ(missing, (QStringList{"TS", "ts-m"}));
  EXPECT_EQ(shownIds(*p), QStringList{"milk"}) << "a code that matches nothing leaves the list as it was";
}

TEST_F(ProductPickerTest, ATappedRowIsChosen) {
  seed(kShop);
  auto p = picker(4);
  p->choose(QStringLiteral("shirt-s"));
  // The parent is not among the items, so its id gives no signal.
  p->choose(QStringLiteral("shirt"));
  EXPECT_EQ(chosen, QStringList{"shirt-s"});
}

TEST_F(ProductPickerTest, NothingToListSaysWhy) {
  auto empty = picker(0);
  EXPECT_EQ(empty->emptyKey(), l10n::MessageKey("noProductsTitle"));
  seed(kShop);
  // The same picker receives the new rows through its watch, without being made again. With items
  // present, an empty result is then due to the query and the key changes.
  processEventsUntil([&] { return empty->items().size() == 4; }, 5000);
  empty->setQuery(QStringLiteral("pizza"));
  EXPECT_EQ(empty->emptyKey(), l10n::MessageKey("noResultsTitle"));
}

}  // namespace
