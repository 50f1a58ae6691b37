/*
 * Builds the demo catalogue through the repositories and returns the ids of what it saved.
 * Categories come first, since each product takes a category id, and the breakfast pack comes
 * last, since it refers to products already saved. Stock and minimums are in thousandths. The
 * seeding ends by running the event loop so that the product list can catch up.
 */
#include "tests/screens/demo_products.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include "core/container/service_container.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/product_images.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

namespace {

// A null Arabic name, barcode or reference leaves that field unset. The rest gets shared defaults,
// which callers change on the result before saving, as with trackStock or unit.
ProductInput product(const char* name, const char* nameAr, std::optional<QString> category, const char* barcode,
                     const char* sku, qint64 price, qint64 minStock) {
  ProductInput input;
  // Names hold accents and Arabic, so they are read as UTF-8; barcodes and references are plain
  // ASCII.
  input.nameFr = QString::fromUtf8(name);
  if (nameAr) input.nameAr = QString::fromUtf8(nameAr);
  input.categoryId = std::move(category);
  if (barcode) input.barcode = QString::fromLatin1(barcode);
  if (sku) input.sku = QString::fromLatin1(sku);
  input.salePrice = price;
  // 70% of the sale price in whole numbers: 2450 gives 17150 / 10 = 1715. The multiplication must
  // come first, as 7 / 10 alone is 0.
  input.purchasePrice = price * 7 / 10;
  input.taxRateBp = 2000;
  input.priceIncludesTax = true;
  input.minStockMilli = minStock;
  input.trackStock = true;
  return input;
}

// A green tea tin, drawn: the photo of the tea.
QString drawTeaPhoto(const ProductImages& images) {
  QImage picture(480, 480, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 480);
  sky.setColorAt(0, QColor(0xF4, 0xEF, 0xE1));
  sky.setColorAt(1, QColor(0xE2, 0xD6, 0xB8));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1F, 0x6B, 0x3A));
  painter.drawRoundedRect(QRectF(120, 90, 240, 320), 28, 28);
  painter.setBrush(QColor(0xC9, 0xA2, 0x3F));
  painter.drawRect(QRectF(120, 170, 240, 60));
  painter.setBrush(QColor(0x14, 0x4A, 0x28));
  painter.drawEllipse(QRectF(150, 270, 180, 90));
  // Painting has to be finished before the image is saved below.
  painter.end();
  // A folder of this run's own: the scenes are drawn by several processes at once.
  const QTemporaryDir folder;
  const QString source = folder.filePath(QStringLiteral("talvorin-demo-tea.jpg"));
  picture.save(source, "JPG", 90);
  // The folder and the source file are deleted on return, so the caller gets what images.save
  // returns, not the source path.
  return images.save(source);
}

}  // namespace

QCoro::Task<DemoProducts> seedDemoProducts(ScreenStage& stage) {
  ServiceContainer& c = stage.container();
  const AuthUser user = *c.get(authControllerProvider).currentUser();
  std::shared_ptr<CatalogRepository> catalog = c.read(catalogRepositoryProvider);
  std::shared_ptr<DepotRepository> depots = c.read(depotRepositoryProvider);
  DemoProducts d;
  auto findingDepot = depots->defaultDepot(user.storeId);
  d.depot = (co_await findingDepot).id;

  auto drinks = catalog->createCategory(user.tenantId, QStringLiteral("Boissons"));
  d.drinks = co_await drinks;
  auto grocery = catalog->createCategory(user.tenantId, QStringLiteral("Épicerie"));
  d.grocery = co_await grocery;
  auto dairy = catalog->createCategory(user.tenantId, QStringLiteral("Produits laitiers"));
  d.dairy = co_await dairy;
  auto clothes = catalog->createCategory(user.tenantId, QStringLiteral("Vêtements"));
  d.clothes = co_await clothes;

  ProductInput tea =
      product("Thé vert Sultan 200 g", "شاي أخضر السلطان", d.grocery, "6111245670019", "TH-200", 2450, 5000);
  // The provider may give null, and the tea is then saved without a photo. The path must be set
  // before the input goes to saveProduct.
  if (std::shared_ptr<ProductImages> images = c.read(productImagesProvider)) tea.imagePath = drawTeaPhoto(*images);
  auto savingTea = catalog->saveProduct(user, tea, d.depot, 48000);
  d.tea = co_await savingTea;

  auto savingCola = catalog->saveProduct(
      user, product("Coca-Cola 33 cl", "كوكا كولا", d.drinks, "5449000000996", "CC-33", 700, 12000), d.depot, 6000);
  d.cola = co_await savingCola;

  auto savingMilk = catalog->saveProduct(
      user, product("Lait Centrale 1 L", "حليب سنترال", d.dairy, "6111012000013", "LT-1L", 750, 10000), d.depot, 0);
  d.milk = co_await savingMilk;

  ProductInput bread = product("Pain complet", "خبز كامل", d.grocery, nullptr, nullptr, 300, 0);
  bread.trackStock = false;
  auto savingBread = catalog->saveProduct(user, bread, d.depot, 0);
  d.bread = co_await savingBread;

  ProductInput rice = product("Riz Taïba 5 kg", "أرز طيبة", d.grocery, "6118000500050", "RZ-5", 1800, 2000);
  rice.unit = ProductUnit::kg;
  // Opaque ARGB. With its top byte set, the value does not fit a signed 32-bit integer, hence the
  // qint64.
  rice.color = qint64(0xFFB0621B);
  // 12.5 kg in stock, against a minimum of 2 kg.
  auto savingRice = catalog->saveProduct(user, rice, d.depot, 12500);
  d.rice = co_await savingRice;

  ProductInput shirt = product("T-shirt Atlas", nullptr, d.clothes, nullptr, "TS-ATL", 9900, 0);
  shirt.variantGroups = {
      VariantGroup{QStringLiteral("Taille"), {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}}};
  // Each variant has a value of the group above, its barcode, an optional price and its own stock:
  // 4, 2 and 0. Only L sets a price, 10900 against the parent's 9900.
  shirt.variants = std::vector<VariantInput>{
      {QStringLiteral("S"), QStringLiteral("6119000000013"), std::nullopt, 4000},
      {QStringLiteral("M"), QStringLiteral("6119000000020"), std::nullopt, 2000},
      {QStringLiteral("L"), QStringLiteral("6119000000037"), qint64(10900), 0},
  };
  auto savingShirt = catalog->saveProduct(user, shirt, d.depot, 0);
  d.shirt = co_await savingShirt;

  ProductInput breakfast = product("Pack petit-déjeuner", "عرض الفطور", d.grocery, nullptr, "PK-PDJ", 3900, 0);
  breakfast.trackStock = false;
  // One tea, two milks and one bread: 2450 + 1500 + 300 = 4250 bought apart, against 3900 for the
  // pack.
  breakfast.packItems = {{d.tea, 1000}, {d.milk, 2000}, {d.bread, 1000}};
  auto savingBreakfast = catalog->saveProduct(user, breakfast, d.depot, 0);
  d.breakfast = co_await savingBreakfast;

  // Seven sellable rows: the parent of the variants is not one of them.
  ProductList& all = c.get(allProductsProvider);
  // Nine rows: tea, cola, milk, bread, rice, the pack and the three shirt sizes. A product added
  // above means raising this number, or the wait can end early.
  processEventsUntil([&] { return all.value().size() >= 9; });
  co_return d;
}
