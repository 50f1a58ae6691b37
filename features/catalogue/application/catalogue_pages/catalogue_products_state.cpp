/*
 * Lists the top-level products with their catalogue flag and writes changes to that flag. The
 * services, the language, the search and the watched product list all report through changed(),
 * and the rows are rebuilt from that one signal. A switch or a bulk change starts a detached
 * coroutine that asks for the permission, then writes through the catalogue controller. The result
 * is seen when the product list reports it.
 */
#include "features/catalogue/application/catalogue_pages/catalogue_products_state.h"

#include <QtCore/QVariantMap>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/text/search_fold.h"
#include "core/text/text.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/stock/application/product_providers.h"

namespace {

// A missing text becomes a null QVariant, which the view can tell from an empty string.
QVariant textOrNull(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

}  // namespace

CatalogueProductsState::CatalogueProductsState(QObject* parent)
    : QObject(parent),
      model_(new RowsModel({QStringLiteral("productId"), QStringLiteral("name"), QStringLiteral("imagePath"),
                            QStringLiteral("shown"), QStringLiteral("product")},
                           QStringLiteral("productId"), this)) {
  // Connected first, in the constructor: Qt calls slots in the order of connection, so the model
  // already holds the new rows when later listeners hear of the change.
  connect(this, &CatalogueProductsState::changed, this, &CatalogueProductsState::update);
}

QObject* CatalogueProductsState::rowsModel() const { return model_; }

void CatalogueProductsState::update() { model_->setRows(rows()); }

CatalogueProductsState::~CatalogueProductsState() = default;

void CatalogueProductsState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attached once only: services already in place are kept when another scope is set. A scope
  // without a container leaves the page empty.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !s_) attach(*ref);
  emit changed();
}

void CatalogueProductsState::attach(ServiceContainer& ref) {
  // Kept as a plain pointer by the permission callback, so the container must outlive this page.
  ServiceContainer* c = &ref;
  Services s;
  s.catalogue = ref.read(catalogueProvider);
  s.products = ref.read(allProductsProvider);
  s.permission = [c](Permission p) { return permissionAnswer(*c, p); };
  attach(std::move(s));
}

void CatalogueProductsState::attach(Services services) {
  s_ = std::move(services);
  // The product list is kept for the run; the page goes first.
  connect(s_->products.get(), &SignedInWatchBase::changed, this, &CatalogueProductsState::changed);
  emit changed();
}

void CatalogueProductsState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

void CatalogueProductsState::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  emit changed();
}

// The pointers lead into the product list's own value. Use them at once and do not keep them over
// a change of the list or a co_await.
std::vector<const ProductWithStock*> CatalogueProductsState::listed() const {
  std::vector<const ProductWithStock*> out;
  if (!s_ || !s_->products) return out;
  // An empty query after trimming keeps every top-level product; "  the " finds "Thé vert".
  const QString query = foldForSearch(trimWhiteSpace(search_));
  for (const ProductWithStock& row : s_->products->value()) {
    const Product& p = row.product;
    if (p.parentId) continue;
    // The space keeps the end of the French name from running into the Arabic one and matching
    // across the two.
    if (!query.isEmpty() && !foldedContains(p.nameFr + u' ' + p.nameAr.value_or(QString()), query)) continue;
    out.push_back(&row);
  }
  return out;
}

QList<QVariantMap> CatalogueProductsState::rows() const {
  const bool arabic = language_ == QLatin1String("ar");
  QList<QVariantMap> out;
  for (const ProductWithStock* row : listed()) {
    const Product& p = row->product;
    // An Arabic name made only of spaces counts as missing, and the French one is shown.
    const bool useArabic = arabic && p.nameAr && !trimWhiteSpace(*p.nameAr).isEmpty();
    // What the picture's tone is chosen from.
    QVariantMap tone;
    tone.insert(QStringLiteral("color"), p.color ? QVariant(double(*p.color)) : QVariant());
    tone.insert(QStringLiteral("categoryId"), textOrNull(p.categoryId));
    // Empty for each row, as listed() leaves variants out; the key stays so that the map keeps its
    // full shape.
    tone.insert(QStringLiteral("parentId"), QVariant());
    QVariantMap shown;
    shown.insert(QStringLiteral("productId"), p.id);
    shown.insert(QStringLiteral("name"), useArabic ? *p.nameAr : p.nameFr);
    shown.insert(QStringLiteral("imagePath"), textOrNull(p.imagePath));
    shown.insert(QStringLiteral("shown"), p.inCatalogue);
    shown.insert(QStringLiteral("product"), tone);
    out.push_back(shown);
  }
  return out;
}

CatalogueProductCounts catalogueProductCounts(const std::vector<ProductWithStock>& products) {
  CatalogueProductCounts counts;
  for (const ProductWithStock& row : products) {
    // Variants count in neither number: four products and one variant give a total of 4.
    if (row.product.parentId) continue;
    ++counts.total;
    if (row.product.inCatalogue) ++counts.shown;
  }
  return counts;
}

CatalogueProductCounts CatalogueProductsState::counts() const {
  return s_ && s_->products ? catalogueProductCounts(s_->products->value()) : CatalogueProductCounts{};
}

void CatalogueProductsState::setShown(const QString& productId, bool shown) {
  if (!s_) return;
  runDetached(changing({productId}, shown));
}

void CatalogueProductsState::showAll() { setAll(true); }

void CatalogueProductsState::hideAll() { setAll(false); }

void CatalogueProductsState::setAll(bool shown) {
  if (!s_) return;
  std::vector<QString> ids;
  // The ids are copied now, so the change covers what was listed at the press, even if the search
  // or the list changes while the PIN is asked.
  for (const ProductWithStock* row : listed()) ids.push_back(row->product.id);
  if (ids.empty()) return;
  runDetached(changing(std::move(ids), shown));
}

QCoro::Task<void> CatalogueProductsState::changing(std::vector<QString> ids, bool shown) {
  QPointer<CatalogueProductsState> self(this);
  // Copied before the first wait, so that nothing after it has to go through the page, which may
  // be gone by then.
  const std::shared_ptr<CatalogueController> catalogue = s_->catalogue;
  auto asking = allowed();
  const bool ok = co_await asking;
  // The page may close while the question is open, and then nothing is written. Once the write has
  // begun it no longer needs the page.
  if (!self) co_return;
  if (!ok) co_return;
  // The list follows the database once the write is committed.
  auto writing = catalogue->setShown(std::move(ids), shown);
  co_await writing;
}

void CatalogueProductsState::answerPermission(bool allowed) { prompt_.answer(allowed); }

QCoro::Task<bool> CatalogueProductsState::allowed() {
  QPointer<CatalogueProductsState> self(this);
  // The callback holds a guarded pointer, so a question outliving the page emits nothing.
  return prompt_.ask(s_->permission, Permission::catalogue, [self](const QString& name) {
    if (self) emit self->permissionWanted(name);
  });
}
