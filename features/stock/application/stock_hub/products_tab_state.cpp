/*
 * Holds the state of the products tab: the filtered rows, stock counts, filters, paging, selection
 * and the actions on products. attach ties it to the container's providers, whose change signals
 * rebuild rows or counts or are passed on to the view. Filter setters write to the providers, and
 * the new value comes back through those signals. Actions run as detached coroutines that put
 * questions to the view by signal and wait for answerPermission or answerPrompt. The tab can be
 * destroyed during a wait, so they hold a QPointer to it and test it before using members again.
 */
#include "features/stock/application/stock_hub/products_tab_state.h"

#include <QtCore/QTimer>

#include <QCoro/QCoroSignal>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/router/routes.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/permission_checks.h"
#include "features/stock/application/catalog_view.h"
#include "features/stock/application/product_providers.h"
#include "features/stock/application/stock_providers.h"
#include "features/stock/application/stock_views/product_look.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "l10n/app_localizations.h"

namespace {

// Paging asks for more this close to the end of the list.
constexpr double kNearEnd = 800;

// A missing value becomes a null QVariant, which the view can tell from an empty string.
QVariant optionalVariant(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

// The way back from optionalVariant, except that an empty string also counts as no value. The
// category question relies on this: its "" answer clears the category.
std::optional<QString> optionalOf(const QVariant& value) {
  if (value.isNull() || !value.isValid() || value.toString().isEmpty()) return std::nullopt;
  return value.toString();
}

}  // namespace

ProductsTabState::ProductsTabState(QObject* parent) : QObject(parent), rows_(new ProductRowsModel(this)) {}

// Functions given in ask replace the questions by signal and the on-screen test; those left empty
// fall back to the tab's own.
ProductsTabState::ProductsTabState(ServiceContainer& container, ScreenAsk ask, QObject* parent)
    : QObject(parent), given_(std::move(ask)), rows_(new ProductRowsModel(this)) {
  attach(container);
}

// The flag is shared, so it is lowered only by a tab that was itself selecting.
ProductsTabState::~ProductsTabState() {
  // The stock page shows its add button again once the tab has gone.
  if (selecting_ && selected_) selecting_->set(false);
}

void ProductsTabState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached; the rest of the class keeps using that one.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !ref_) attach(*c);
  emit servicesChanged();
}

void ProductsTabState::setLanguage(const QString& language) {
  // An empty language is ignored, so texts stay in the last one set.
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  emit languageChanged();
}

void ProductsTabState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  // Changed before the open questions are answered, so a coroutine resumed by an answer already
  // finds the tab off screen and stops.
  onScreen_ = onScreen;
  emit onScreenChanged();
  // A tab that has left answers its open questions with no.
  if (!onScreen_) {
    if (askingPermission_) answerPermission(false);
    if (askingPrompt_) answerPrompt(QVariant());
  }
}

void ProductsTabState::attach(ServiceContainer& ref) {
  // Set first, because rebuildRows and rebuildCounts return at once without it.
  ref_ = &ref;
  // Kept in a member of its own, since the destructor and setSelected use the flag without going
  // through the container.
  selecting_ = ref.read(selectingProvider);
  auto products = ref.read(productsProvider);
  auto all = ref.read(allProductsProvider);
  auto categories = ref.read(categoriesProvider);
  auto depots = ref.read(depotsProvider);
  auto stock = ref.read(stockFilterProvider);
  auto limit = ref.read(productsLimitProvider);
  auto search = ref.read(productSearchProvider);
  auto category = ref.read(categoryFilterProvider);
  auto depot = ref.read(selectedDepotIdProvider);
  // Keeps the provider objects alive for as long as the tab, whatever else lets go of them.
  keep_ = std::make_shared<
      std::tuple<decltype(products), decltype(all), decltype(categories), decltype(depots), decltype(stock),
                 decltype(limit), decltype(search), decltype(category), decltype(depot)>>(
      products, all, categories, depots, stock, limit, search, category, depot);
  connect(products.get(), &SignedInWatchBase::changed, this, &ProductsTabState::rebuildRows);
  // The stock filter is applied in rebuildRows, over rows already loaded, so its change needs new
  // rows as well as the filter signal.
  connect(stock.get(), &StockFilterController::changed, this, [this] {
    rebuildRows();
    emit filtersChanged();
  });
  // A new limit alters what hasMore() says even before other rows arrive, so the signal is passed
  // on without a rebuild.
  connect(limit.get(), &ProductsLimit::changed, this, &ProductsTabState::rowsChanged);
  for (ValueHolderBase* holder :
       {static_cast<ValueHolderBase*>(search.get()), static_cast<ValueHolderBase*>(category.get()),
        static_cast<ValueHolderBase*>(depot.get())})
    connect(holder, &ValueHolderBase::changed, this, &ProductsTabState::filtersChanged);
  // The counts are taken from allProductsProvider, not from the rows of the tab, so they do not
  // depend on shown_.
  connect(all.get(), &SignedInWatchBase::changed, this, &ProductsTabState::rebuildCounts);
  connect(categories.get(), &SignedInQueryBase::changed, this, &ProductsTabState::listsChanged);
  // Both signals are needed: the list of choices changes, and so may depotLabel(), which looks up
  // the selected id in it.
  connect(depots.get(), &SignedInQueryBase::changed, this, [this] {
    emit listsChanged();
    emit filtersChanged();
  });
  // The signals tell only of later changes, so what the providers already hold is taken in now.
  rebuildRows();
  rebuildCounts();
  // The flag starts false with every new tab, once the tab has been drawn.
  QPointer<ProductsTabState> self(this);
  // By the time this runs the tab may be gone, off screen or already selecting; in those cases the
  // shared flag is left alone.
  QTimer::singleShot(0, this, [self] {
    if (self && self->onScreen_ && !self->selected_) self->selecting_->set(false);
  });
}

void ProductsTabState::rebuildRows() {
  if (!ref_) return;
  const ProductList& list = *ref_->read(productsProvider);
  // shown_, shownIndex_ and the model are renewed together, and rowsChanged comes last so that
  // listeners find all three in step. A position left over from an older list could point past the
  // end of shown_.
  shown_ = filterByStock(list.value(), ref_->read(stockFilterProvider)->state());
  shownIndex_.clear();
  for (size_t i = 0; i < shown_.size(); ++i) shownIndex_.insert(shown_[i].product.id, qsizetype(i));
  rows_->setRows(shown_);
  emit rowsChanged();
}

void ProductsTabState::rebuildCounts() {
  if (!ref_) return;
  const StockCounts counts = stockCounts(ref_->read(allProductsProvider)->value());
  // Equal counts emit nothing, so product changes that leave the totals as they were cause no
  // redraw.
  if (counts == counts_) return;
  counts_ = counts;
  emit countsChanged();
}

QString ProductsTabState::status() const {
  if (!ref_) return QStringLiteral("loading");
  const ProductList& list = *ref_->read(productsProvider);
  // An error comes before everything else, even when earlier rows are still held. "loading" is
  // said only while there is no value at all, so a later reload keeps the rows in view. "empty"
  // goes by the filtered rows: ten products loaded and none passing the stock filter is "empty".
  if (!list.error().isEmpty()) return QStringLiteral("failed");
  if (!list.hasValue()) return QStringLiteral("loading");
  return shown_.empty() ? QStringLiteral("empty") : QStringLiteral("ready");
}

// Search text, category and stock filter count; a selected depot does not.
bool ProductsTabState::filtered() const {
  if (!ref_) return false;
  return !ref_->read(productSearchProvider)->value().isEmpty() || ref_->read(categoryFilterProvider)->value() ||
         ref_->read(stockFilterProvider)->state() != StockFilter::all;
}

bool ProductsTabState::hasMore() const {
  if (!ref_) return false;
  const std::optional<qint64>& limit = ref_->read(productsLimitProvider)->value();
  // A full page is the sign that more may follow: with a limit of 50, 50 shown rows give true and
  // 49 give false. No limit gives false.
  return limit && qint64(shown_.size()) >= *limit;
}

QString ProductsTabState::searchText() const { return ref_ ? ref_->read(productSearchProvider)->value() : QString(); }

void ProductsTabState::setSearchText(const QString& text) {
  if (ref_) ref_->read(productSearchProvider)->set(text);
}

QString ProductsTabState::stockFilter() const {
  return ref_ ? stockFilterName(ref_->read(stockFilterProvider)->state()) : QStringLiteral("all");
}

void ProductsTabState::setStockFilter(const QString& name) {
  if (ref_) ref_->read(stockFilterProvider)->setStateName(name);
}

QVariant ProductsTabState::categoryId() const {
  return ref_ ? optionalVariant(ref_->read(categoryFilterProvider)->value()) : QVariant();
}

void ProductsTabState::setCategoryId(const QVariant& id) {
  if (ref_) ref_->read(categoryFilterProvider)->set(optionalOf(id));
}

QVariant ProductsTabState::depotId() const {
  return ref_ ? optionalVariant(ref_->read(selectedDepotIdProvider)->value()) : QVariant();
}

void ProductsTabState::setDepotId(const QVariant& id) {
  if (ref_) ref_->read(selectedDepotIdProvider)->set(optionalOf(id));
}

QVariantList ProductsTabState::categories() const {
  QVariantList out;
  if (!ref_) return out;
  for (const ProductCategory& category : ref_->read(categoriesProvider)->value())
    out << QVariantMap{{QStringLiteral("id"), category.id}, {QStringLiteral("name"), category.nameFr}};
  return out;
}

QMap<QString, QString> ProductsTabState::categoryNames() const {
  QMap<QString, QString> out;
  if (!ref_) return out;
  for (const ProductCategory& category : ref_->read(categoriesProvider)->value())
    out.insert(category.id, category.nameFr);
  return out;
}

QVariantList ProductsTabState::depots() const {
  QVariantList out;
  if (!ref_) return out;
  for (const Depot& depot : ref_->read(depotsProvider)->value())
    out << QVariantMap{{QStringLiteral("id"), depot.id}, {QStringLiteral("name"), depot.name}};
  return out;
}

// With a single depot there is nothing to choose between.
bool ProductsTabState::showsDepotFilter() const { return ref_ && ref_->read(depotsProvider)->value().size() > 1; }

// The text for all depots also stands in when an id is selected but is not in the list, for
// instance while the depots have not arrived.
QString ProductsTabState::depotLabel() const {
  if (ref_) {
    if (const std::optional<QString>& id = ref_->read(selectedDepotIdProvider)->value())
      for (const Depot& depot : ref_->read(depotsProvider)->value())
        if (depot.id == *id) return depot.name;
  }
  return lookupAppLocalizations(QLocale(language_))->allDepots();
}

void ProductsTabState::setStockChip(const QString& name, bool on) {
  if (!ref_) return;
  const std::optional<StockFilter> filter = stockFilterNamed(name);
  if (!filter) return;
  // Switching a chip off returns to all products, whichever filter was on. An unknown name has
  // already ended the call.
  ref_->read(stockFilterProvider)->setState(on ? *filter : StockFilter::all);
}

void ProductsTabState::tapStat(const QString& name) {
  if (!ref_) return;
  const std::optional<StockFilter> filter = stockFilterNamed(name);
  if (!filter) return;
  StockFilterController& stock = *ref_->read(stockFilterProvider);
  // Unlike a chip, a tapped figure brings no on or off state, so the next filter is worked out
  // from the current one.
  stock.setState(stockStatTap(stock.state(), *filter));
}

void ProductsTabState::scrolled(double distanceToEnd) {
  // An overscroll gives a negative distance, which counts as 0. A distance of 799 goes on to the
  // checks below, 800 does not.
  if (!ref_ || std::max(distanceToEnd, 0.0) >= kNearEnd) return;
  ProductsLimit& limit = *ref_->read(productsLimitProvider);
  if (!limit.value() || qint64(shown_.size()) < *limit.value()) return;
  // Scrolling reports many positions in a row; without this check the limit could be raised again
  // before the page already asked for has come.
  if (ref_->read(productsProvider)->loading()) return;
  limit.more();
}

// --- Selection ---

void ProductsTabState::setSelected(std::optional<QSet<QString>> selected) {
  // selected_ has three states: no value when not selecting, an empty set when selecting with
  // nothing chosen, and a filled set. The shared flag is written only when the mode starts or
  // ends, while selectionChanged goes out on each call.
  const bool was = selected_.has_value();
  selected_ = std::move(selected);
  if (selecting_ && was != selected_.has_value()) selecting_->set(selected_.has_value());
  emit selectionChanged();
}

void ProductsTabState::startSelecting() {
  if (!ref_) return;
  // The limit is lifted because selecting all works on the shown rows and would otherwise stop at
  // the pages loaded so far.
  ref_->read(productsLimitProvider)->set(std::nullopt);
  setSelected(QSet<QString>{});
}

void ProductsTabState::endSelecting() { setSelected(std::nullopt); }

// remove() returns false for an id that was not there, which is the cue to add it. Outside
// selection mode this starts it with that one product.
void ProductsTabState::toggle(const QString& id) {
  QSet<QString> next = selected_.value_or(QSet<QString>{});
  if (!next.remove(id)) next.insert(id);
  setSelected(std::move(next));
}

bool ProductsTabState::isSelected(const QString& id) const { return selected_ && selected_->contains(id); }

// Includes selected products that a search now hides, in no fixed order. The actions use picked()
// instead.
QStringList ProductsTabState::selectedIds() const {
  return selected_ ? QStringList(selected_->begin(), selected_->end()) : QStringList();
}

// With a and b shown, a selection of a, b and c gives true and a alone gives false. An empty list
// gives false, so that it does not pass for fully selected.
bool ProductsTabState::allSelected() const {
  // By the shown rows: a selected product that a search hides says nothing of them.
  if (!selected_ || shown_.empty()) return false;
  for (const ProductWithStock& row : shown_)
    if (!selected_->contains(row.product.id)) return false;
  return true;
}

// Both branches replace the whole selection, so products selected earlier but now hidden drop out
// of it.
void ProductsTabState::selectAllOrNone() {
  if (allSelected()) {
    setSelected(QSet<QString>{});
    return;
  }
  QSet<QString> all;
  for (const ProductWithStock& row : shown_) all.insert(row.product.id);
  setSelected(std::move(all));
}

// Only selected rows that are also shown, in display order. Deletion, category change, bulk edit
// and labels go by this, so a selected product hidden by a filter is left untouched.
std::vector<ProductWithStock> ProductsTabState::picked() const {
  std::vector<ProductWithStock> out;
  if (!selected_) return out;
  for (const ProductWithStock& row : shown_)
    if (selected_->contains(row.product.id)) out.push_back(row);
  return out;
}

// The pointer leads into shown_ and is good only until the next rebuildRows. Code that waits must
// copy the row first.
const ProductWithStock* ProductsTabState::shownRow(const QString& id) const {
  const auto found = shownIndex_.constFind(id);
  return found == shownIndex_.constEnd() ? nullptr : &shown_[size_t(*found)];
}

QString ProductsTabState::subtitleOf(const QString& id) const {
  const ProductWithStock* row = shownRow(id);
  if (!row) return {};
  const auto l10n = lookupAppLocalizations(QLocale(language_));
  QString price = MoneyFormatter(language_).format(row->product.salePrice);
  // A product without tax gets no suffix, as its price is the same with and without.
  if (row->product.taxRateBp != 0)
    price += QLatin1Char(' ') + (row->product.priceIncludesTax ? l10n->ttc() : l10n->ht());
  QStringList parts{price};
  // The number of variants takes the barcode's place: a product with three variants and a code of
  // its own shows only the count.
  if (row->variantCount >= 1)
    parts << l10n->variantsCount(int(row->variantCount));
  else if (row->product.barcode && !row->product.barcode->isEmpty())
    parts << *row->product.barcode;
  return parts.join(QStringLiteral("  ·  "));
}

QString ProductsTabState::productRoute(const QString& id) const { return Routes::productDetail(id); }

QString ProductsTabState::productEditRoute(const QString& id) const { return Routes::productEdit(id); }

QString ProductsTabState::newDocumentRoute(const QString& type, const QString& productId) const {
  return Routes::documentNew(type, productId);
}

bool ProductsTabState::hasVariants(const QString& id) const {
  const ProductWithStock* row = shownRow(id);
  return row && row->variantCount >= 1;
}

QString ProductsTabState::expiryOf(const QString& id) const {
  const ProductWithStock* row = shownRow(id);
  if (!row || !ref_) return {};
  // The leading colons call the free function of the same name rather than this method. The day
  // comes from the clock provider, so expiry follows that clock.
  switch (::expiryOf(row->product, ref_->read(clockProvider)->now().date())) {
    case ExpiryState::expired:
      return QStringLiteral("expired");
    case ExpiryState::soon:
      return QStringLiteral("soon");
    case ExpiryState::none:
    case ExpiryState::ok:
      break;
  }
  return {};
}

QVariantMap ProductsTabState::rowOf(const QString& id) const {
  const ProductWithStock* row = shownRow(id);
  return row ? productRowMap(*row) : QVariantMap();
}

bool ProductsTabState::canCorrect(const QString& id) const {
  const ProductWithStock* row = shownRow(id);
  return row && canCorrectStock(*row);
}

// --- Questions to the view ---

void ProductsTabState::answerPermission(bool allowed) {
  // Only the first answer to an open question counts; late or repeated ones are dropped.
  if (!askingPermission_ || permissionAnswer_) return;
  // Stored before the signal, because the waiting coroutine reads the answer from here and not
  // from the signal.
  permissionAnswer_ = allowed;
  emit permissionAnswered();
}

void ProductsTabState::answerPrompt(const QVariant& answer) {
  // promptAnswer_ tells "no answer yet" from "answered with null", so a dismissal also ends the
  // question.
  if (!askingPrompt_ || promptAnswer_) return;
  promptAnswer_ = answer;
  emit promptAnswered();
}

QCoro::Task<bool> ProductsTabState::askPermission(Permission permission) {
  if (given_.permission) {
    auto asking = given_.permission(permission);
    co_return co_await asking;
  }
  // The view is troubled only when the permission is neither granted nor refused outright.
  switch (permissionAnswer(*ref_, permission)) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  // One permission question at a time: a second one, or one from a tab off screen, is refused at
  // once instead of queued.
  if (askingPermission_ || !onScreen_) co_return false;
  QPointer<ProductsTabState> self(this);
  // The question is marked open before the signal goes out, because a handler may answer within
  // the emit and answerPermission ignores answers to a closed question.
  askingPermission_ = true;
  permissionAnswer_.reset();
  emit permissionWanted(permissionName(permission));
  // If the handler has already answered, the signal has passed and waiting for it would never end.
  // The handler may also have destroyed the tab.
  if (self && !permissionAnswer_) {
    auto answered = qCoro(this, &ProductsTabState::permissionAnswered);
    co_await answered;
  }
  // The tab may have gone during the wait, so no member is touched before this test.
  if (!self) co_return false;
  askingPermission_ = false;
  const bool allowed = permissionAnswer_.value_or(false);
  permissionAnswer_.reset();
  co_return allowed;
}

QCoro::Task<QVariant> ProductsTabState::askPrompt(QString kind, QVariantMap params) {
  if (given_.prompt) {
    auto asking = given_.prompt(kind, params);
    co_return co_await asking;
  }
  // Follows the same steps as askPermission but with its own flag and answer, so the two kinds of
  // question do not block each other. Null stands for dismissed, also when the question cannot be
  // put.
  if (askingPrompt_ || !onScreen_) co_return QVariant();
  QPointer<ProductsTabState> self(this);
  askingPrompt_ = true;
  promptAnswer_.reset();
  emit promptWanted(kind, params);
  if (self && !promptAnswer_) {
    auto answered = qCoro(this, &ProductsTabState::promptAnswered);
    co_await answered;
  }
  if (!self) co_return QVariant();
  askingPrompt_ = false;
  const QVariant answer = promptAnswer_.value_or(QVariant());
  promptAnswer_.reset();
  co_return answer;
}

ScreenAsk ProductsTabState::screenAsk() {
  // The functions hold this guarded pointer instead of the tab itself, so a ScreenAsk may outlive
  // the tab; it then answers no, null or not shown, and drops notices.
  QPointer<ProductsTabState> self(this);
  ScreenAsk ask;
  // self belongs to the lambda object, not to the coroutine's frame, so it is read only before the
  // first wait.
  ask.permission = [self](Permission p) -> QCoro::Task<bool> {
    if (!self) co_return false;
    auto asking = self->askPermission(p);
    co_return co_await asking;
  };
  ask.prompt = [self](QString kind, QVariantMap params) -> QCoro::Task<QVariant> {
    if (!self) co_return QVariant();
    auto asking = self->askPrompt(std::move(kind), std::move(params));
    co_return co_await asking;
  };
  ask.shown = [self] {
    if (!self) return false;
    if (self->given_.shown) return self->given_.shown();
    return self->onScreen_;
  };
  ask.notice = [self](QVariantMap notice) {
    if (self) emit self->notice(notice);
  };
  return ask;
}

void ProductsTabState::failed(const char* action, const std::exception& e) {
  // The exception's own text goes to the log alone. The user gets a general message, and only
  // while the tab is on screen.
  logError(QStringLiteral("Stock page %1 failed: %2").arg(QLatin1String(action), QString::fromUtf8(e.what())),
           QString());
  if (onScreen_)
    emit notice(QVariantMap{{QStringLiteral("text"), lookupAppLocalizations(QLocale(language_))->errorUnknown()},
                            {QStringLiteral("tone"), QStringLiteral("problem")}});
}

// --- Actions ---

void ProductsTabState::onCode(const QString& code) { runDetached(lookUpCode(code)); }
// These calls return at once. What comes of them reaches the view later through signals, and the
// coroutines catch standard exceptions around their work because no caller awaits them.
void ProductsTabState::deleteSelected() { runDetached(deletePicked()); }
void ProductsTabState::deleteOne(const QString& id) { runDetached(deletePicked(id)); }
void ProductsTabState::changeCategory() { runDetached(changePickedCategory()); }
void ProductsTabState::bulkEdit() { runDetached(bulkEditPicked()); }
void ProductsTabState::editPrice(const QString& id) { runDetached(editPriceOf(id)); }
void ProductsTabState::correctStock(const QString& id) { runDetached(correctStockOf(id)); }

void ProductsTabState::labels() {
  const QVariantList requests = labelRequests();
  emit labelsWanted(requests);
}

QVariantList ProductsTabState::labelRequests() const {
  QVariantList out;
  if (!ref_) return out;
  for (const LabelAsk& label : labelAsks(picked(), ref_->read(allProductsProvider)->value()))
    out << QVariantMap{{QStringLiteral("barcode"), label.barcode},
                       {QStringLiteral("name"), label.name},
                       {QStringLiteral("price"), label.price}};
  return out;
}

QCoro::Task<void> ProductsTabState::lookUpCode(QString code) {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  QPointer<ProductsTabState> self(this);
  ScreenAsk ask = screenAsk();
  try {
    auto finding = ref_->read(catalogRepositoryProvider)->findByBarcode(user->tenantId, code);
    const std::optional<Product> product = co_await finding;
    if (!self || !ask.shown()) co_return;
    if (product) {
      emit openLocation(Routes::productDetail(product->id));
      co_return;
    }
    const auto l10n = lookupAppLocalizations(QLocale(language_));
    // The notice stays until dealt with and offers to create the product; the code travels along
    // as actionExtra.
    emit notice(QVariantMap{{QStringLiteral("text"), l10n->barcodeNotFound(code)},
                            {QStringLiteral("tone"), QStringLiteral("problem")},
                            {QStringLiteral("persist"), true},
                            {QStringLiteral("actionLabel"), l10n->createWithBarcode()},
                            {QStringLiteral("actionLocation"), QStringLiteral("/product/new")},
                            {QStringLiteral("actionExtra"), code}});
  } catch (const StockException& e) {
    // Several active products carry the code: neither is opened, and the user is told why.
    logNote(QStringLiteral("Stock page code lookup failed: %1").arg(QString::fromUtf8(e.what())));
    if (self && ask.shown())
      emit notice(QVariantMap{
          {QStringLiteral("text"), StockExceptionL10n::message(e, *lookupAppLocalizations(QLocale(language_)))},
          {QStringLiteral("tone"), QStringLiteral("problem")}});
  } catch (const std::exception& e) {
    if (self) failed("code lookup", e);
  }
}

// With an id this deletes that product whatever the selection; without one it takes the picked
// rows. Once a single deletion has reached its question, oneDeleteEnded follows on refusal,
// success and failure alike, as long as the tab lives.
QCoro::Task<void> ProductsTabState::deletePicked(std::optional<QString> one) {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  QStringList ids;
  if (one) {
    ids << *one;
  } else {
    // The ids are fixed before the questions, so the number the user confirms matches the products
    // archived even if the selection changes meanwhile.
    for (const ProductWithStock& row : picked()) ids << row.product.id;
  }
  if (ids.isEmpty()) co_return;
  QPointer<ProductsTabState> self(this);
  ScreenAsk ask = screenAsk();
  bool deleted = false;
  try {
    auto permitted = ask.permission(Permission::products);
    const bool allowed = co_await permitted;
    bool confirmed = false;
    if (allowed && self && ask.shown()) {
      auto confirming =
          ask.prompt(QStringLiteral("deleteProducts"), QVariantMap{{QStringLiteral("count"), int(ids.size())}});
      const QVariant answer = co_await confirming;
      // A null answer turns into false. Because self is part of the condition, confirmed also
      // means that the tab still exists and ref_ can be used below.
      confirmed = answer.toBool() && self && ask.shown();
    }
    if (!confirmed) {
      if (self && one) emit oneDeleteEnded(*one, false);
      co_return;
    }
    std::shared_ptr<CatalogRepository> catalog = ref_->read(catalogRepositoryProvider);
    if (one) {
      auto archiving = catalog->archiveProduct(user->tenantId, *one);
      co_await archiving;
      // Set only after the wait, so a write that throws leaves it false and the tile is told to
      // come back.
      deleted = true;
    } else {
      auto archiving = catalog->archiveProducts(user->tenantId, ids);
      co_await archiving;
    }
    // Deleting a single product leaves a running selection as it is.
    if (self && ask.shown() && !one) endSelecting();
  } catch (const std::exception& e) {
    if (self) failed("delete", e);
  }
  // A tile swiped across waits for this: it goes, or comes back with its pane open.
  if (self && one) emit oneDeleteEnded(*one, deleted);
}

QCoro::Task<void> ProductsTabState::changePickedCategory() {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->read(authControllerProvider)->currentUser();
  if (!user) co_return;
  QPointer<ProductsTabState> self(this);
  ScreenAsk ask = screenAsk();
  try {
    auto permitted = ask.permission(Permission::products);
    // The operands run from left to right, so the tab is tested after the wait and not before it.
    if (!co_await permitted || !self || !ask.shown()) co_return;
    auto choosing = ask.prompt(QStringLiteral("category"), QVariantMap{});
    const QVariant choice = co_await choosing;
    if (choice.isNull() || !choice.isValid() || !self || !ask.shown()) co_return;
    QStringList ids;
    // Collected after the choice, unlike in deletePicked, so the change applies to what is
    // selected and shown at that moment.
    for (const ProductWithStock& row : picked()) ids << row.product.id;
    if (ids.isEmpty()) co_return;
    // An empty choice means no category and becomes nullopt here; a dismissed question has already
    // ended the method.
    auto moving = ref_->read(catalogRepositoryProvider)->setCategory(user->tenantId, ids, optionalOf(choice));
    co_await moving;
    if (!self || !ask.shown()) co_return;
    // Reached only after a write that did not throw, so a failure keeps the selection for another
    // try.
    endSelecting();
    ask.notice(doneNotice(lookupAppLocalizations(QLocale(language_))->categoryChanged()));
  } catch (const std::exception& e) {
    if (self) failed("category change", e);
  }
}

QCoro::Task<void> ProductsTabState::bulkEditPicked() {
  if (!ref_) co_return;
  QStringList ids;
  for (const ProductWithStock& row : picked()) ids << row.product.id;
  QPointer<ProductsTabState> self(this);
  ScreenAsk ask = screenAsk();
  try {
    // An empty list or a missing user needs no check here, as showBulkEditSheet returns false for
    // both.
    auto editing = showBulkEditSheet(*ref_, ask, ids, language_);
    const bool applied = co_await editing;
    // A dismissed or refused sheet gives false, and the selection stays.
    if (applied && self && ask.shown()) endSelecting();
  } catch (const std::exception& e) {
    if (self) failed("bulk edit", e);
  }
}

QCoro::Task<void> ProductsTabState::editPriceOf(QString id) {
  const ProductWithStock* row = shownRow(id);
  if (!ref_ || !row) co_return;
  QPointer<ProductsTabState> self(this);
  try {
    // The row is passed by value and so copied before the first wait; a rebuild of shown_ during
    // the edit cannot pull it away.
    auto editing = quickEditPrice(*ref_, screenAsk(), *row, language_);
    co_await editing;
  } catch (const std::exception& e) {
    if (self) failed("price change", e);
  }
}

QCoro::Task<void> ProductsTabState::correctStockOf(QString id) {
  const ProductWithStock* row = shownRow(id);
  if (!ref_ || !row) co_return;
  QPointer<ProductsTabState> self(this);
  try {
    // Copied as in editPriceOf. Whether this row may be corrected, and in which depot, is decided
    // inside quickCorrectStock.
    auto correcting = quickCorrectStock(*ref_, screenAsk(), *row, language_);
    co_await correcting;
  } catch (const std::exception& e) {
    if (self) failed("stock correction", e);
  }
}
