/*
 * Serves the product detail page from several watched reads: the product, its stock levels, its
 * lots, one page of its movements, and the shared product and category lists. Attaching the
 * container or changing the product id starts the watches, and their signals end in a single
 * changed signal. The getters keep no results: each works out its texts again from the current
 * values, so a language change needs nothing but that signal. Getters may be called before a
 * container, an id or a row is there and then give empty or placeholder values.
 */
#include "features/stock/application/product_detail/product_detail_state.h"

#include <QtCore/QLocale>

#include "core/container/service_scope.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "core/settings/tax_settings.h"
#include "core/time/clock.h"
#include "features/stock/application/product_detail/product_detail_model.h"
#include "features/stock/application/stock_views/product_look.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/catalog_repository.h"
#include "l10n/app_localizations.h"

using namespace ProductDetail;

namespace {

// Fixed keys for the view to choose a look by, not translated texts. Leaving out a default label
// lets compiler warnings point here when a state is added.
QString stateName(ExpiryState state) {
  switch (state) {
    case ExpiryState::expired:
      return QStringLiteral("expired");
    case ExpiryState::soon:
      return QStringLiteral("soon");
    case ExpiryState::ok:
      return QStringLiteral("ok");
    case ExpiryState::none:
      break;
  }
  return QStringLiteral("none");
}

}  // namespace

ProductDetailPageState::ProductDetailPageState(QObject* parent) : QObject(parent) {}

ProductDetailPageState::ProductDetailPageState(ServiceContainer& container, QString productId, QObject* parent)
    : QObject(parent), productId_(std::move(productId)) {
  attach(container);
}

ProductDetailPageState::~ProductDetailPageState() = default;

void ProductDetailPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container is attached; a later services object is stored but does not restart
  // the watches.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

void ProductDetailPageState::setProductId(const QString& id) {
  if (id == productId_) return;
  productId_ = id;
  // The page number belongs to the former product's history, so it goes back to the first page
  // before the new history is watched. Without a container nothing is watched yet, and attach does
  // it later.
  page_ = 0;
  if (c_) watch();
  emit changed();
}

void ProductDetailPageState::setLanguage(const QString& language) {
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit changed();
}

void ProductDetailPageState::attach(ServiceContainer& container) {
  c_ = &container;
  auto all = container.read(allProductsProvider);
  auto categories = container.read(categoriesProvider);
  connect(all.get(), &SignedInWatchBase::changed, this, &ProductDetailPageState::changed);
  connect(categories.get(), &SignedInQueryBase::changed, this, &ProductDetailPageState::changed);
  // Holds on to both watched lists for as long as this object lives; other methods read their
  // values through the container.
  lists_ = std::make_shared<std::pair<decltype(all), decltype(categories)>>(all, categories);
  // The id and the container may arrive in either order. Whichever comes second starts the
  // watches.
  if (!productId_.isEmpty()) watch();
}

void ProductDetailPageState::watch() {
  product_ = productProvider(*c_, productId_);
  levels_ = productLevelsProvider(*c_, productId_);
  // Whether lots are needed is known only from the loaded row, so each change of the product
  // decides it again before the page is told to refresh.
  connect(product_.get(), &SignedInWatchBase::changed, this, [this] {
    watchLots();
    emit changed();
  });
  connect(levels_.get(), &SignedInWatchBase::changed, this, &ProductDetailPageState::changed);
  // Lets go of the former product's lots. Without this, watchLots would find a watch in place and
  // keep showing them.
  lots_.reset();
  // Called directly as well, since the product may already have a value and then need not signal a
  // change.
  watchLots();
  watchHistory();
}

// Lots are read only for a product that tracks them.
void ProductDetailPageState::watchLots() {
  const Product* p = row();
  if (!p || !p->tracksLots) {
    lots_.reset();
    return;
  }
  // A watch in place is kept: this runs on every product change, and starting again each time
  // would connect the signal once more.
  if (lots_) return;
  lots_ = productLotsProvider(*c_, productId_);
  connect(lots_.get(), &SignedInWatchBase::changed, this, &ProductDetailPageState::changed);
}

void ProductDetailPageState::watchHistory() {
  // Uses the current id and page, so both must be set before this is called. Assigning the new
  // watch lets go of the previous page's.
  movements_ = productMovementsProvider(*c_, productId_, page_);
  connect(movements_.get(), &SignedInWatchBase::changed, this, &ProductDetailPageState::changed);
}

// Builds a new object on each call that the caller owns, so methods needing several texts keep it
// in a local variable.
std::unique_ptr<AppLocalizations> ProductDetailPageState::l10n() const {
  return lookupAppLocalizations(QLocale(language_));
}

// Points into the watched value, so it is good only until that value changes. Fetch it again in
// each method and do not store it.
const Product* ProductDetailPageState::row() const {
  if (!product_ || !product_->value()) return nullptr;
  return &*product_->value();
}

QString ProductDetailPageState::status() const {
  if (!product_) return QStringLiteral("loading");
  // The order matters. A row at hand wins over an error or a reload, so the page does not vanish
  // during either. An error comes next, then an unfinished read, and only a finished read without
  // a row means "missing".
  if (product_->value()) return QStringLiteral("ready");
  if (!product_->error().isEmpty()) return QStringLiteral("failed");
  if (product_->loading() || !product_->hasValue()) return QStringLiteral("loading");
  return QStringLiteral("missing");
}

// Filters the whole catalogue on every call, so a method that needs the rows twice should keep the
// result, as labels does.
std::vector<ProductWithStock> ProductDetailPageState::variantRows() const {
  const Product* p = row();
  if (!p || !c_) return {};
  return ProductLists::variantsOf(c_->get(allProductsProvider).value(), *p);
}

bool ProductDetailPageState::hasVariants() const { return !variantRows().empty(); }

qint64 ProductDetailPageState::totalQty() const {
  // Adds up all depots in thousandths of the unit: 1500 in one and 500 in another make 2000.
  // Before the levels are watched the total is 0.
  qint64 total = 0;
  if (levels_)
    for (const LevelRow& level : levels_->value()) total += level.qtyMilli;
  return total;
}

QVariantMap ProductDetailPageState::product() const {
  const Product* p = row();
  if (!p) return {};
  ProductWithStock stocked;
  stocked.product = *p;
  // The map expects a product with a quantity, so the row is paired with the total over all
  // depots.
  stocked.qtyMilli = totalQty();
  return productRowMap(stocked);
}

QString ProductDetailPageState::name() const {
  const Product* p = row();
  return p ? p->nameFr : QString();
}

QString ProductDetailPageState::imagePath() const {
  const Product* p = row();
  return p ? p->imagePath.value_or(QString()) : QString();
}

QString ProductDetailPageState::variantLine() const {
  const Product* p = row();
  if (!p || !p->parentId) return {};
  return l10n()->variantOf(p->variantLabel.value_or(QString()));
}

QString ProductDetailPageState::priceText() const {
  const Product* p = row();
  if (!p) return {};
  return MoneyFormatter(language_).format(p->salePrice) + taxSuffix(*p, *l10n());
}

QString ProductDetailPageState::categoryName() const {
  const Product* p = row();
  if (p && p->categoryId && c_)
    for (const ProductCategory& category : c_->get(categoriesProvider).value())
      if (category.id == *p->categoryId) return category.nameFr;
  // Reached without a category, and also when the id is not found in the list, for instance before
  // the categories have loaded.
  return l10n()->noCategory();
}

QString ProductDetailPageState::stockText() const {
  const Product* p = row();
  // With variants the stock is held by them, so the parent shows no quantity of its own.
  if (!p || !p->trackStock || hasVariants()) return {};
  return ProductUnitL10n::format(parseProductUnit(p->unit), totalQty());
}

bool ProductDetailPageState::low() const {
  const Product* p = row();
  return p && lowStock(*p, hasVariants(), totalQty());
}

QString ProductDetailPageState::barcode() const {
  const Product* p = row();
  return p ? p->barcode.value_or(QString()) : QString();
}

QString ProductDetailPageState::editTarget() const {
  const Product* p = row();
  if (!p) return {};
  // A variant is edited on its parent's page: a product "shirt-s" with the parent "shirt" leads to
  // the edit route of "shirt".
  return Routes::productEdit(p->parentId.value_or(p->id));
}

QVariantList ProductDetailPageState::levels() const {
  QVariantList out;
  const Product* p = row();
  if (!p || !levels_) return out;
  const ProductUnit unit = parseProductUnit(p->unit);
  for (const LevelRow& level : levels_->value())
    out << QVariantMap{
        {QStringLiteral("name"), level.depot.name},
        {QStringLiteral("isDefault"), level.depot.isDefault},
        {QStringLiteral("qty"), p->trackStock ? ProductUnitL10n::format(unit, level.qtyMilli) : QStringLiteral("—")}};
  return out;
}

QString ProductDetailPageState::totalText() const {
  const Product* p = row();
  if (!p || !p->trackStock) return QStringLiteral("—");
  return ProductUnitL10n::format(parseProductUnit(p->unit), totalQty());
}

QString ProductDetailPageState::valueText() const {
  // Sums the value given for each depot as it stands, whether or not the product tracks its stock.
  qint64 value = 0;
  if (levels_)
    for (const LevelRow& level : levels_->value()) value += level.valueCentimes;
  return MoneyFormatter(language_).format(value);
}

QVariantList ProductDetailPageState::variants() const {
  QVariantList out;
  const MoneyFormatter money(language_);
  for (const ProductWithStock& v : variantRows()) {
    QString subtitle = money.format(v.product.salePrice);
    if (v.product.barcode && !v.product.barcode->isEmpty()) subtitle += QStringLiteral("  ·  ") + *v.product.barcode;
    out << QVariantMap{{QStringLiteral("id"), v.product.id},
                       {QStringLiteral("title"), v.product.variantLabel.value_or(v.product.nameFr)},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("route"), Routes::productDetail(v.product.id)},
                       {QStringLiteral("row"), productRowMap(v)}};
  }
  return out;
}

bool ProductDetailPageState::tracksLots() const {
  const Product* p = row();
  return p && p->tracksLots;
}

QVariantList ProductDetailPageState::lots() const {
  QVariantList out;
  const Product* p = row();
  if (!p || !lots_ || !c_) return out;
  const auto l = l10n();
  // Read once before the loop, so all lots are judged against the same day, and taken from the
  // clock service so that a test can set it.
  const QDate today = c_->get(clockProvider).now().date();
  const ProductUnit unit = parseProductUnit(p->unit);
  for (const LotStock& lot : lots_->value()) {
    const ExpiryState state = lotState(*p, lot.lot, today);
    QString expiry;
    // A lot without a date keeps an empty expiry text. One with a date gets the label and the day,
    // then a remark when it has expired or soon will.
    if (lot.lot.expiresOn) {
      expiry = l->lotExpiry() + QLatin1Char(' ') + TvDates::short_(lot.lot.expiresOn->toLocalTime());
      if (state == ExpiryState::expired) expiry += QStringLiteral(" · ") + l->expired();
      if (state == ExpiryState::soon) expiry += QStringLiteral(" · ") + l->expiresSoon();
    }
    out << QVariantMap{{QStringLiteral("number"), lot.lot.number.value_or(l->lotNoNumber())},
                       {QStringLiteral("expiry"), expiry},
                       {QStringLiteral("state"), stateName(state)},
                       {QStringLiteral("qty"), ProductUnitL10n::format(unit, lot.qtyMilli)}};
  }
  return out;
}

// Builds the rows in display order. Purchase price, margin and unit are always there once the
// product is loaded; the tax rate, reference, minimum stock and expiry date appear only when they
// are set.
QVariantList ProductDetailPageState::details() const {
  QVariantList out;
  const Product* p = row();
  if (!p || !c_) return out;
  const auto l = l10n();
  const MoneyFormatter money(language_);
  const ProductUnit unit = parseProductUnit(p->unit);
  auto add = [&](const QString& label, const QString& value, const QString& tag = {}, const QString& tagState = {}) {
    out << QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("tag"), tag},
                       {QStringLiteral("tagState"), tagState}};
  };
  // A purchase price of 0 counts as not entered. The margin below then shows a dash as well, since
  // it needs a price of at least 1.
  add(l->purchasePrice(), p->purchasePrice == 0 ? QStringLiteral("—") : money.format(p->purchasePrice));
  add(l->margin(), marginText(margin(*p)));
  if (p->taxRateBp > 0) add(l->vatRate(), TaxSettings::formatRate(p->taxRateBp));
  add(l->unit(), ProductUnitL10n::label(unit, *l));
  if (p->sku && !p->sku->isEmpty()) add(l->sku(), *p->sku);
  if (p->minStockMilli > 0) add(l->minStock(), ProductUnitL10n::format(unit, p->minStockMilli));
  if (p->expiresOn) {
    const ExpiryState state = expiryOf(*p, c_->get(clockProvider).now().date());
    const QString tag = state == ExpiryState::expired ? l->expired()
                        : state == ExpiryState::soon  ? l->expiresSoon()
                                                      : QString();
    // The state is passed even when the tag is empty, so a date that is still fine carries "ok".
    add(l->expiryDate(), TvDates::short_(p->expiresOn->toLocalTime()), tag, stateName(state));
  }
  return out;
}

QVariantList ProductDetailPageState::history() const {
  QVariantList out;
  const Product* p = row();
  if (!p || !movements_) return out;
  const auto l = l10n();
  const ProductUnit unit = parseProductUnit(p->unit);
  const std::vector<MovementRow>& rows = movements_->value();
  // The read may bring one row more than a page holds. That row only signals a next page and must
  // not be drawn here, or it would appear again at the top of the following one.
  const qint64 shown = historyPaging(page_, qint64(rows.size())).shown;
  for (qint64 i = 0; i < shown; ++i) {
    const MovementLook look = movementLook(rows[size_t(i)], unit, *l);
    out << QVariantMap{{QStringLiteral("title"), look.title},
                       {QStringLiteral("subtitle"), look.subtitle},
                       {QStringLiteral("qty"), look.qty},
                       {QStringLiteral("incoming"), look.incoming},
                       {QStringLiteral("route"), look.route}};
  }
  return out;
}

bool ProductDetailPageState::showsPaging() const {
  return movements_ && historyPaging(page_, qint64(movements_->value().size())).showsPaging;
}

bool ProductDetailPageState::canPrevious() const { return page_ > 0; }

bool ProductDetailPageState::canNext() const {
  // Possible only when the read brought the extra row, so nextPage, which asks this first, does
  // not run past the last page.
  return movements_ && historyPaging(page_, qint64(movements_->value().size())).more;
}

QString ProductDetailPageState::range() const {
  return movements_ ? historyPaging(page_, qint64(movements_->value().size())).range : QString();
}

void ProductDetailPageState::previousPage() {
  if (page_ == 0 || !c_) return;
  // The page changes before watchHistory, which reads it to choose the rows.
  --page_;
  watchHistory();
  emit changed();
}

void ProductDetailPageState::nextPage() {
  if (!canNext()) return;
  ++page_;
  watchHistory();
  emit changed();
}

QVariantList ProductDetailPageState::labels() const {
  QVariantList out;
  auto add = [&out](const Product& p) {
    out << QVariantMap{{QStringLiteral("barcode"), p.barcode.value_or(QString())},
                       {QStringLiteral("name"), p.nameFr},
                       {QStringLiteral("price"), p.salePrice}};
  };
  const std::vector<ProductWithStock> variants = variantRows();
  // With variants there is one label for each of them and none for the parent; without variants
  // the product gets its own. The price stays a plain number here, unlike the formatted texts
  // elsewhere on the page.
  for (const ProductWithStock& v : variants) add(v.product);
  if (variants.empty())
    if (const Product* p = row()) add(*p);
  return out;
}
