/*
 * Keeps the draft of one product for the page and carries it from loading to saving. The setters
 * write into that draft and emit signals, while the row models and most shown values are worked
 * out from it anew, so the draft stays the one place to change. Services have to be attached
 * before start, which runs once and either opens a blank form or begins a load; saving stays
 * blocked until loaded_ is set. Work that waits runs as a detached coroutine that holds a guarded
 * pointer to this object, because the page can close during a wait. A save goes through checks,
 * the picture copy, the product, its option groups and last the removal of old pictures.
 */
#include "features/stock/application/product_form/product_form_state.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroSignal>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/first_value.h"
#include "core/format/tv_dates.h"
#include "core/money/money.h"
#include "core/settings/tax_settings_controller.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/stock/application/stock_views/product_look.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/catalog_repository.h"
#include "features/stock/data/depot_repository.h"
#include "features/stock/data/option_repository.h"
#include "features/stock/data/product_images.h"
#include "features/stock/data/product_pictures.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"
#include "shared/files/file_exchange.h"

using namespace ProductForm;

namespace {

// Limits what the file picker offers. A picture from the camera does not pass through this list.
const QStringList kPictureExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("bmp"),  QStringLiteral("gif")};

// Wraps the bare code in an exception so that the text comes from the same place as for a thrown
// stock failure.
QString stockMessage(const AppLocalizations& l, StockErrorCode code) {
  return StockExceptionL10n::message(StockException(code), l);
}

}  // namespace

// A message the page shows: a plain message by key, or a stock failure by code.
struct ProductFormPageState::Error {
  // Left empty when a code is set; pageError looks at the code first. Keeping a key or a code
  // instead of finished text lets the message follow a later change of language.
  l10n::MessageKey key;
  std::optional<StockErrorCode> code;
};

// The base constructor builds just the models, with no services, and the other constructor
// delegates to it. Each of the three row models is also given one of its own roles: the group's
// key, the variant's label or the component's product id. These name a row by its content, where a
// position would shift when a row above is removed. The models are children of this object and are
// freed with it.
ProductFormPageState::ProductFormPageState(QObject* parent)
    : QObject(parent),
      groups_(new RowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("choiceInput"),
                             QStringLiteral("choices"), QStringLiteral("first")},
                            QStringLiteral("key"), this)),
      variants_(new RowsModel({QStringLiteral("label"), QStringLiteral("barcode"), QStringLiteral("price"),
                               QStringLiteral("opening"), QStringLiteral("existing"), QStringLiteral("showsOpening")},
                              QStringLiteral("label"), this)),
      pack_(new RowsModel({QStringLiteral("index"), QStringLiteral("productId"), QStringLiteral("name"),
                           QStringLiteral("qty"), QStringLiteral("unit")},
                          QStringLiteral("productId"), this)),
      picker_(new PackPickerState({}, this)) {}

// The product id and barcode are set before the services are attached. The form still waits for
// start, as it does when a page sets these values one by one.
ProductFormPageState::ProductFormPageState(ServiceContainer& container, std::optional<QString> productId,
                                           std::optional<QString> initialBarcode, QObject* parent)
    : ProductFormPageState(parent) {
  productId_ = std::move(productId);
  initialBarcode_ = std::move(initialBarcode);
  attach(container);
}

// Defined here because Error is complete only in this file, and deleting the unique pointers to it
// needs the complete type.
ProductFormPageState::~ProductFormPageState() = default;

// The first container found is kept for good: once c_ is set, a later services object is stored
// but not attached. Attaching twice would connect the signals a second time.
void ProductFormPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !c_) attach(*c);
  emit changed();
}

// Subscribes to the four lists the form shows. This object is the context of the connections, so
// Qt drops them when it is destroyed.
void ProductFormPageState::attach(ServiceContainer& container) {
  c_ = &container;
  auto categories = container.read(categoriesProvider);
  auto depots = container.read(depotsProvider);
  auto groups = container.read(optionGroupsProvider);
  auto tax = container.read(taxSettingsProvider);
  connect(categories.get(), &SignedInQueryBase::changed, this, &ProductFormPageState::listsChanged);
  connect(groups.get(), &SignedInQueryBase::changed, this, &ProductFormPageState::listsChanged);
  // The number of depots also decides whether the picker is visible, which is a plain value and
  // not a list, so both signals are sent. The tax settings below need both for the same reason:
  // they feed the rate chips as well as the breakdown.
  connect(depots.get(), &SignedInQueryBase::changed, this, [this] {
    emit listsChanged();
    emit changed();
  });
  connect(tax.get(), &TaxSettingsController::changed, this, [this] {
    emit listsChanged();
    emit changed();
  });
  // Holds on to the four handles for as long as the form lives. The local copies end with this
  // function, and the connections above do not keep their senders alive.
  watched_ = std::make_shared<std::tuple<decltype(categories), decltype(depots), decltype(groups), decltype(tax)>>(
      categories, depots, groups, tax);
}

// Ignored after start, which has by then decided between a new and a stored product. An empty text
// means a new product.
void ProductFormPageState::setProductIdText(const QString& id) {
  if (started_) return;
  productId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  emit changed();
}

// A value that is not a string, such as null or undefined from the page, counts as no barcode
// instead of being turned into text.
void ProductFormPageState::setInitialBarcode(const QVariant& code) {
  if (started_) return;
  initialBarcode_ = code.typeId() == QMetaType::QString ? std::optional<QString>(code.toString()) : std::nullopt;
  emit changed();
}

QString ProductFormPageState::symbol() const { return MoneyFormatter(language_).symbol(); }

// Messages and amounts are worked out when they are read, so the signals alone are enough to show
// them in the new language. An empty language is ignored and the current one stays.
void ProductFormPageState::setLanguage(const QString& language) {
  if (language == language_ || language.isEmpty()) return;
  language_ = language;
  emit changed();
  emit listsChanged();
}

// Without services nothing happens and started_ stays false, so a later call can still begin. A
// new product is complete at once and may be saved. A stored one shows an empty form until load
// has filled it, and the initial barcode is not used for it.
void ProductFormPageState::start() {
  if (started_ || !c_) return;
  started_ = true;
  data_ = newProduct(productId_ ? std::nullopt : initialBarcode_);
  if (!productId_) loaded_ = true;
  structureChanged();
  if (productId_) runDetached(load());
}

// Fills the form in two steps: first the product's own fields, then its variants and pack. Ids and
// the repository are kept in locals, so they stay valid across the waits even if this object does
// not.
QCoro::Task<void> ProductFormPageState::load() {
  if (!c_ || !productId_) co_return;
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn) co_return;
  const QString tenantId = signedIn->tenantId;
  const QString id = *productId_;
  std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
  QPointer<ProductFormPageState> self(this);

  // Takes the first value of the watch and no later one. A change in the database while the form
  // is open would otherwise overwrite what is being typed.
  auto reading = firstValue(repository->watchProduct(tenantId, id));
  const std::optional<Product> product = co_await reading;
  // If the product is not found, loaded_ stays false and submit refuses to save.
  if (!self || !product) co_return;
  data_ = fromProduct(*product);
  // Shows the fields before the variants are read. Saving is still blocked here; a save at this
  // point would pass an empty list of variants for a product that has some.
  structureChanged();

  auto readingVariants = repository->variantsOf(tenantId, id);
  const std::vector<Product> variants = co_await readingVariants;
  std::vector<ProductWithStock> products;
  // The product list is needed just to turn component ids into products, so a product that is no
  // pack skips this read.
  if (!PackItem::parse(product->packItems).empty()) {
    auto readingProducts = firstValue(repository->watchProducts(tenantId));
    products = co_await readingProducts;
  }
  if (!self) co_return;
  // Takes the key counter by reference and moves it past the keys it hands out, so addGroup
  // continues with unused ones.
  addStoredParts(data_, *product, variants, products, nextGroupKey_);
  loaded_ = true;
  structureChanged();
}

// Builds a new object for the current language at each call, and the caller owns it. Callers that
// use it within one expression rely on the temporary living until the end of that expression.
std::unique_ptr<AppLocalizations> ProductFormPageState::l10n() const {
  return lookupAppLocalizations(QLocale(language_));
}

// Also empty while no services are attached. The coroutines rely on this: after a successful
// user() they use c_ without checking it again.
std::optional<AuthUser> ProductFormPageState::user() const {
  if (!c_) return std::nullopt;
  return c_->get(authControllerProvider).currentUser();
}

void ProductFormPageState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit changed();
}

// A text changed: what is worked out of it follows.
void ProductFormPageState::edited() {
  emit textsChanged();
  emit changed();
}

// Anything changed: every value, list and row.
void ProductFormPageState::structureChanged() {
  // The rows come first, so that a listener woken by one of the signals already reads the new
  // ones.
  refreshRows();
  emit textsChanged();
  emit listsChanged();
  emit changed();
}

// Rebuilds the three row lists from the draft in full, with no patching of single rows. Any change
// to groups, variants or pack has to end here, or the page keeps showing the old rows.
void ProductFormPageState::refreshRows() {
  QList<QVariantMap> groups;
  for (size_t i = 0; i < data_.groups.size(); ++i) {
    const GroupDraft& g = data_.groups[i];
    groups << QVariantMap{{QStringLiteral("key"), g.key},
                          {QStringLiteral("name"), g.name},
                          {QStringLiteral("choiceInput"), g.choiceInput},
                          {QStringLiteral("choices"), g.choices},
                          {QStringLiteral("first"), i == 0}};
  }
  groups_->setRows(groups);

  QList<QVariantMap> variants;
  // Walks the labels rather than the drafts, so the rows stand in label order. A label without a
  // draft is skipped, which is what happens to new labels if syncVariants was not called first.
  for (const QString& label : labels(data_.groups)) {
    const VariantDraft* draft = variantOf(data_.variants, label);
    if (!draft) continue;
    variants << QVariantMap{{QStringLiteral("label"), label},
                            {QStringLiteral("barcode"), draft->barcode},
                            {QStringLiteral("price"), draft->price},
                            {QStringLiteral("opening"), draft->opening},
                            {QStringLiteral("existing"), draft->existing},
                            {QStringLiteral("showsOpening"), showsVariantOpening(data_, *draft)}};
  }
  variants_->setRows(variants);

  QList<QVariantMap> pack;
  for (size_t i = 0; i < data_.pack.size(); ++i) {
    const PackDraft& p = data_.pack[i];
    // The index is what removePackComponent and setPackQty expect back. It is valid until the pack
    // changes, and the rows are then rebuilt with new ones.
    pack << QVariantMap{{QStringLiteral("index"), int(i)},
                        {QStringLiteral("productId"), p.product.id},
                        {QStringLiteral("name"), packName(p.product)},
                        {QStringLiteral("qty"), p.qty},
                        {QStringLiteral("unit"), productUnitName(parseProductUnit(p.product.unit))}};
  }
  pack_->setRows(pack);
}

// Numbers outside the range land on the nearest tab: -1 gives the details and 5 gives the pack.
void ProductFormPageState::setCurrentTab(int tab) {
  const Tab next = tab <= 0 ? Tab::details : tab == 1 ? Tab::advanced : Tab::pack;
  if (next == tab_) return;
  tab_ = next;
  emit changed();
}

QString ProductFormPageState::pageError() const {
  if (!pageError_) return {};
  const auto l = l10n();
  return pageError_->code ? stockMessage(*l, *pageError_->code) : l->text(pageError_->key);
}

// Only stock failures carry a code, so an error without one shows nothing under the barcode.
QString ProductFormPageState::barcodeError() const {
  if (!barcodeError_ || !barcodeError_->code) return {};
  return stockMessage(*l10n(), *barcodeError_->code);
}

// An unchanged text ends here without a signal. A page that writes back the value it was just told
// about would otherwise start an endless round of updates; the setters below follow the same
// pattern.
void ProductFormPageState::setName(const QString& text) {
  if (text == data_.name) return;
  data_.name = text;
  edited();
}

void ProductFormPageState::setBarcode(const QString& text) {
  if (text == data_.barcode) return;
  data_.barcode = text;
  edited();
}

void ProductFormPageState::setSku(const QString& text) {
  if (text == data_.sku) return;
  data_.sku = text;
  edited();
}

void ProductFormPageState::setSalePrice(const QString& text) {
  if (text == data_.salePrice) return;
  data_.salePrice = text;
  edited();
}

void ProductFormPageState::setPurchasePrice(const QString& text) {
  if (text == data_.purchasePrice) return;
  data_.purchasePrice = text;
  edited();
}

void ProductFormPageState::setMinStock(const QString& text) {
  if (text == data_.minStock) return;
  data_.minStock = text;
  edited();
}

void ProductFormPageState::setOpeningStock(const QString& text) {
  if (text == data_.openingStock) return;
  data_.openingStock = text;
  edited();
}

QStringList ProductFormPageState::levelTexts() const { return QStringList(data_.levels.begin(), data_.levels.end()); }

// Turns the level number into a slot: the slots start at level 2, so level 3 is slot 1. A level
// outside the slots is ignored.
void ProductFormPageState::setLevelText(int level, const QString& text) {
  const int slot = level - kFirstLevel;
  if (slot < 0 || slot >= kLevelCount || data_.levels[size_t(slot)] == text) return;
  data_.levels[size_t(slot)] = text;
  edited();
}

QVariantList ProductFormPageState::categories() const {
  QVariantList out;
  if (!c_) return out;
  for (const ProductCategory& category : c_->get(categoriesProvider).value())
    out << QVariantMap{{QStringLiteral("id"), category.id}, {QStringLiteral("name"), category.nameFr}};
  return out;
}

// The page works with plain texts, so an empty id stands for no category and is kept as an unset
// value.
void ProductFormPageState::setCategoryIdText(const QString& id) {
  const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  if (next == data_.categoryId) return;
  data_.categoryId = next;
  emit changed();
}

// Quantities already typed are left alone, though the new unit changes how they are judged: 0,5 is
// fine for kg and refused for piece.
void ProductFormPageState::setUnitName(const QString& name) {
  const ProductUnit unit = parseProductUnit(name);
  if (unit == data_.unit) return;
  data_.unit = unit;
  emit changed();
}

QStringList ProductFormPageState::units() {
  QStringList names;
  for (ProductUnit unit : {ProductUnit::piece, ProductUnit::kg, ProductUnit::g, ProductUnit::l, ProductUnit::ml,
                           ProductUnit::m, ProductUnit::box, ProductUnit::pack})
    names << productUnitName(unit);
  return names;
}

bool ProductFormPageState::taxesEnabled() const { return c_ && c_->get(taxSettingsProvider).value().enabled(); }

// The full name is needed, since the member of the same name hides the free function and would
// call itself. Without services, prices count as including tax.
bool ProductFormPageState::includesTax() const {
  return c_ ? ProductForm::includesTax(data_, c_->get(taxSettingsProvider).value()) : true;
}

void ProductFormPageState::setIncludesTax(bool included) {
  if (data_.pricesIncludeTax == included) return;
  data_.pricesIncludeTax = included;
  emit changed();
}

// The chosen rate is worked out once and compared with the chips. For a form without a rate of its
// own this marks the default of the settings.
QVariantList ProductFormPageState::rateChips() const {
  QVariantList out;
  if (!c_) return out;
  const TaxSettings& tax = c_->get(taxSettingsProvider).value();
  const qint64 chosen = rateOf(data_, tax);
  for (const qint64 rate : ProductForm::rateChips(data_, tax))
    out << QVariantMap{{QStringLiteral("rate"), rate},
                       {QStringLiteral("label"), TaxSettings::formatRate(rate)},
                       {QStringLiteral("selected"), rate == chosen}};
  return out;
}

// An unset rate equals no number, so choosing the chip that is already marked as the default still
// stores it. From then on the product keeps that rate even if the default changes.
void ProductFormPageState::chooseRate(qint64 rate) {
  if (data_.taxRateBp == rate) return;
  data_.taxRateBp = rate;
  emit listsChanged();
  emit changed();
}

// The map is empty when there is no split to show, for instance with a blank sale price, so the
// page can tell that apart from amounts of zero.
QVariantMap ProductFormPageState::breakdown() const {
  if (!c_) return {};
  const std::optional<TaxBreakdown> split = ProductForm::breakdown(data_, c_->get(taxSettingsProvider).value());
  if (!split) return {};
  const MoneyFormatter money(language_);
  return {{QStringLiteral("net"), money.format(split->net)},
          {QStringLiteral("tax"), money.format(split->tax)},
          {QStringLiteral("gross"), money.format(split->gross)}};
}

// Whether a variant row offers an opening quantity depends on this switch, so the rows are rebuilt
// too.
void ProductFormPageState::setTrackStock(bool on) {
  if (on == data_.trackStock) return;
  data_.trackStock = on;
  refreshRows();
  emit changed();
}

bool ProductFormPageState::showsDepotPicker() const {
  return c_ && ProductForm::showsDepotPicker(data_, qint64(c_->get(depotsProvider).value().size()));
}

QVariantList ProductFormPageState::depots() const {
  QVariantList out;
  if (!c_) return out;
  for (const Depot& depot : c_->get(depotsProvider).value())
    out << QVariantMap{{QStringLiteral("id"), depot.id}, {QStringLiteral("name"), depot.name}};
  return out;
}

// Uses the same depotFor as submit, so the depot shown is the one the opening stock is booked to.
QString ProductFormPageState::depotId() const {
  if (!c_) return {};
  return depotFor(data_, c_->get(depotsProvider).value()).value_or(QString());
}

void ProductFormPageState::setDepotId(const QString& id) {
  const std::optional<QString> next = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  if (next == data_.openingDepotId) return;
  data_.openingDepotId = next;
  emit changed();
}

void ProductFormPageState::setTracksLots(bool on) {
  if (on == data_.tracksLots) return;
  data_.tracksLots = on;
  emit changed();
}

void ProductFormPageState::setAskPrice(bool on) {
  if (on == data_.askPrice) return;
  data_.askPrice = on;
  emit changed();
}

void ProductFormPageState::setAskQty(bool on) {
  if (on == data_.askQty) return;
  data_.askQty = on;
  emit changed();
}

void ProductFormPageState::setInCatalogue(bool on) {
  if (on == data_.inCatalogue) return;
  data_.inCatalogue = on;
  emit changed();
}

// The typed prices stay in the draft. While the switch is off they are neither checked nor saved,
// and turning it on again brings them back.
void ProductFormPageState::setLevelsOn(bool on) {
  if (on == data_.levelsOn) return;
  data_.levelsOn = on;
  emit changed();
}

QString ProductFormPageState::expiryText() const {
  return data_.expiresOn ? TvDates::short_(*data_.expiresOn) : QString();
}

// The clock of the services decides what today is, so the picker agrees with the rest of the
// program. The system date is used only while no services are attached.
QDate ProductFormPageState::expiryStart() const {
  const QDate today = c_ ? c_->get(clockProvider).now().date() : QDate::currentDate();
  return ProductForm::expiryStart(data_, today);
}

QDate ProductFormPageState::expiryFirst() const {
  return ProductForm::expiryFirst(c_ ? c_->get(clockProvider).now().date() : QDate::currentDate());
}

QDate ProductFormPageState::expiryLast() const {
  return ProductForm::expiryLast(c_ ? c_->get(clockProvider).now().date() : QDate::currentDate());
}

// An invalid date leaves the old one in place; removing a date goes through clearExpiry. The first
// moment of the day is used because a clock change can skip midnight in some time zones.
void ProductFormPageState::setExpiry(const QDate& date) {
  if (!date.isValid()) return;
  data_.expiresOn = date.startOfDay();
  emit changed();
}

void ProductFormPageState::clearExpiry() {
  if (!data_.expiresOn) return;
  data_.expiresOn.reset();
  emit changed();
}

// Anything that is not a number from 0 to 0xFFFFFFFF clears the colour, and the shown tone then
// follows the name again.
void ProductFormPageState::setColor(const QVariant& argb) {
  std::optional<qint64> next;
  if (argb.isValid() && !argb.isNull()) {
    bool ok = false;
    // Read as a double because an opaque colour such as 0xFF000000 is 4278190080, too large for a
    // signed 32-bit integer. A double holds any 32-bit value exactly, so nothing is rounded.
    const double value = argb.toDouble(&ok);
    if (ok && value >= 0 && value <= double(0xFFFFFFFFu)) next = qint64(value);
  }
  if (next == data_.color) return;
  data_.color = next;
  emit changed();
}

QVariantList ProductFormPageState::swatches() const {
  QVariantList out;
  // The value goes out as a double for the same reason that setColor reads one, so a swatch can be
  // passed straight back to it.
  for (const quint32 tone : kProductTones)
    out << QVariantMap{{QStringLiteral("value"), double(tone)},
                       {QStringLiteral("color"), colorText(tone)},
                       {QStringLiteral("selected"), data_.color && quint32(*data_.color) == tone}};
  return out;
}

// Without a chosen colour the tone is worked out from the name, so it can change while the name is
// typed. A blank name is replaced by "?", the same sign sampleInitials shows.
QString ProductFormPageState::shownColor() const {
  if (data_.color) return colorText(quint32(*data_.color));
  return colorText(productToneOf(data_.name.isEmpty() ? QStringLiteral("?") : data_.name));
}

// True for a colour that is none of the swatches, in which case no swatch is marked as selected.
bool ProductFormPageState::customTinted() const {
  if (!data_.color) return false;
  return std::find(std::begin(kProductTones), std::end(kProductTones), quint32(*data_.color)) ==
         std::end(kProductTones);
}

QString ProductFormPageState::sampleInitials() const {
  const QString initials = productInitials(data_.name);
  return initials.isEmpty() ? QStringLiteral("?") : initials;
}

QString ProductFormPageState::suffixOf(const QString& unit) const {
  return ProductUnitL10n::suffix(parseProductUnit(unit));
}

QVariantList ProductFormPageState::optionGroups() const {
  QVariantList out;
  if (!c_) return out;
  for (const OptionGroup& group : c_->get(optionGroupsProvider).value())
    out << QVariantMap{{QStringLiteral("id"), group.id},
                       {QStringLiteral("name"), group.name},
                       {QStringLiteral("selected"), data_.optionGroupIds.contains(group.id)}};
  return out;
}

// Ids are kept in the order of choosing, even one whose group is no longer offered. linkedGroupIds
// sorts that out when saving.
void ProductFormPageState::toggleOptionGroup(const QString& id) {
  if (data_.optionGroupIds.contains(id))
    data_.optionGroupIds.removeAll(id);
  else
    data_.optionGroupIds << id;
  emit listsChanged();
  emit changed();
}

// Points into the vector of groups, so the pointer must not be used after a group has been added
// or removed. Null means that no group has this key.
GroupDraft* ProductFormPageState::groupOf(int key) {
  for (GroupDraft& g : data_.groups)
    if (g.key == key) return &g;
  return nullptr;
}

// The key comes from a counter and is not used again after a removal, so a late call for a removed
// group cannot hit a new one. No sync is needed, as a group without choices makes no labels.
void ProductFormPageState::addGroup() {
  if (!canAddGroup()) return;
  data_.groups.push_back({nextGroupKey_++, QString(), QString(), {}});
  refreshRows();
  emit changed();
}

void ProductFormPageState::removeGroup(int key) {
  const auto before = data_.groups.size();
  std::erase_if(data_.groups, [key](const GroupDraft& g) { return g.key == key; });
  if (data_.groups.size() == before) return;
  // The sync has to come before the rows are rebuilt. The labels change with the groups, and
  // refreshRows would find no draft under the new labels and show no variants.
  syncVariants(data_.variants, labels(data_.groups));
  refreshRows();
  emit changed();
}

// The name is not part of the labels, so the variant entries keep their texts and no sync is
// needed.
void ProductFormPageState::setGroupName(int key, const QString& name) {
  GroupDraft* group = groupOf(key);
  if (!group || group->name == name) return;
  group->name = name;
  refreshRows();
  emit changed();
}

// Only the text in the box changes, which has no effect on labels, checks or the save, so the rows
// are refreshed without the general signal.
void ProductFormPageState::setChoiceInput(int key, const QString& text) {
  GroupDraft* group = groupOf(key);
  if (!group || group->choiceInput == text) return;
  group->choiceInput = text;
  refreshRows();
}

// Turns the typed text into choices: with S present, "S, M" adds only M. The box is cleared
// afterwards, and the sync gives each new label an empty entry. Blank text is left in place and
// changes nothing.
void ProductFormPageState::addChoices(int key) {
  GroupDraft* group = groupOf(key);
  if (!group || trimWhiteSpace(group->choiceInput).isEmpty()) return;
  group->choices = withTypedChoices(group->choices, group->choiceInput);
  group->choiceInput.clear();
  syncVariants(data_.variants, labels(data_.groups));
  refreshRows();
  emit changed();
}

void ProductFormPageState::removeChoice(int key, const QString& choice) {
  GroupDraft* group = groupOf(key);
  if (!group || !group->choices.contains(choice)) return;
  // The entries of the labels that contained this choice go with it, including typed barcodes and
  // prices. Adding the choice again starts them empty.
  group->choices.removeAll(choice);
  syncVariants(data_.variants, labels(data_.groups));
  refreshRows();
  emit changed();
}

// A label that no longer exists or an unknown field is ignored. That matters for a generated
// barcode, which can arrive after its variant has been removed.
void ProductFormPageState::setVariantText(const QString& label, const QString& field, const QString& text) {
  VariantDraft* draft = variantOf(data_.variants, label);
  if (!draft) return;
  QString* target = field == QLatin1String("barcode")   ? &draft->barcode
                    : field == QLatin1String("price")   ? &draft->price
                    : field == QLatin1String("opening") ? &draft->opening
                                                        : nullptr;
  if (!target || *target == text) return;
  *target = text;
  refreshRows();
}

void ProductFormPageState::generateVariantBarcode(const QString& label) {
  runDetached(generateVariantBarcodeFor(label));
}

// The label is taken by value, because the coroutine outlives the call that started it and a
// reference could point to a string that is gone.
QCoro::Task<void> ProductFormPageState::generateVariantBarcodeFor(QString label) {
  if (!variantOf(data_.variants, label)) co_return;
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn) co_return;
  QPointer<ProductFormPageState> self(this);
  try {
    std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
    // The barcodes in this form are passed along because they may not be stored yet. The
    // repository could not know them, and two new variants might get the same code.
    auto generating = repository->generateBarcode(signedIn->tenantId, barcodesInUse(data_));
    const QString code = co_await generating;
    if (!self) co_return;
    // Finds the entry again by label instead of using one from before the wait, during which the
    // groups may have changed.
    setVariantText(label, QStringLiteral("barcode"), code);
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Barcode generation failed: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
  }
}

void ProductFormPageState::setIsPack(bool on) {
  if (on == data_.isPack) return;
  data_.isPack = on;
  // Clears a message such as the one for an empty pack, which no longer fits after the switch. The
  // components themselves stay in the draft.
  pageError_.reset();
  refreshRows();
  emit changed();
}

void ProductFormPageState::addToPack() { runDetached(preparePackPicker()); }

// Reads the products anew each time the picker is opened, then leaves out those that cannot be a
// component. The last search is cleared and the list is in place before the signal, so the page
// opens on a full list.
QCoro::Task<void> ProductFormPageState::preparePackPicker() {
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn) co_return;
  QPointer<ProductFormPageState> self(this);
  std::vector<ProductWithStock> products;
  try {
    std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
    auto reading = firstValue(repository->watchProducts(signedIn->tenantId));
    products = co_await reading;
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Pack products not read: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
    co_return;
  }
  if (!self) co_return;
  picker_->setQuery(QString());
  picker_->setCandidates(packCandidates(data_, products));
  emit packPickerReady();
}

// Looks the product up in what the picker shows, so an id that is not in that list adds nothing.
// The product is copied into the draft, which makes it independent of the picker's next list.
void ProductFormPageState::choosePackComponent(const QString& productId) {
  for (const Product& candidate : picker_->shown()) {
    if (candidate.id != productId) continue;
    // The picker's list is older than the form: a component is never there twice.
    for (const PackDraft& present : data_.pack)
      if (present.product.id == productId) return;
    // A component starts with the quantity 1, which passes the pack check without further typing.
    data_.pack.push_back({candidate, QStringLiteral("1")});
    pageError_.reset();
    refreshRows();
    emit changed();
    return;
  }
}

void ProductFormPageState::removePackComponent(int index) {
  if (index < 0 || index >= int(data_.pack.size())) return;
  data_.pack.erase(data_.pack.begin() + index);
  refreshRows();
  emit changed();
}

// The text is stored even if it is no valid quantity; fieldError marks it and submit refuses it.
// An index left over from an earlier state of the rows is ignored when it is out of range.
void ProductFormPageState::setPackQty(int index, const QString& text) {
  if (index < 0 || index >= int(data_.pack.size()) || data_.pack[size_t(index)].qty == text) return;
  data_.pack[size_t(index)].qty = text;
  refreshRows();
}

bool ProductFormPageState::photoStoreKnown() const { return c_ && c_->read(productImagesProvider) != nullptr; }

// A new pick is shown before the stored picture, so the page previews what a save would keep. A
// stored picture marked for removal is hidden although its file still exists until the save.
QUrl ProductFormPageState::photoUrl() const {
  if (data_.pickedPhoto) return QUrl::fromLocalFile(*data_.pickedPhoto);
  if (!data_.imagePath || data_.photoRemoved || !c_) return {};
  const std::shared_ptr<ProductImages> images = c_->read(productImagesProvider);
  if (!images) return {};
  // Only a bare name inside the photo folder is ever read.
  const QString path = images->file(*data_.imagePath);
  return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// Made on first use. QTemporaryDir deletes the folder with its contents when this object goes, so
// a picked picture that was not saved leaves nothing behind, and a saved one has to be copied
// elsewhere first. An empty text means the folder could not be made.
QString ProductFormPageState::captureFolder() {
  if (!pictures_) pictures_ = std::make_unique<QTemporaryDir>();
  return pictures_->isValid() ? pictures_->path() : QString();
}

void ProductFormPageState::pickFromGallery() { runDetached(pickPicture()); }

// Stops at once without a photo store, since there would be nowhere to save the picture. The
// folder is looked up before the first wait, while this object surely exists.
QCoro::Task<void> ProductFormPageState::pickPicture() {
  if (!c_ || !photoStoreKnown()) co_return;
  QPointer<ProductFormPageState> self(this);
  const QString folder = captureFolder();
  try {
    std::shared_ptr<FileExchange> files = c_->read(fileExchangeProvider);
    auto picking = files->pickFile(kPictureExtensions);
    const std::optional<PickedFile> picked = co_await picking;
    // No file picked leaves the present picture as it was and shows no message.
    if (!self || !picked) co_return;
    auto shrinking = shrinkPictureOnWorker(picked->bytes, folder);
    const QString path = co_await shrinking;
    if (!self) co_return;
    // The draft gets the path of the shrunk copy in the temporary folder. The copy into the photo
    // store is made in submit.
    ProductForm::pickPhoto(data_, path);
    emit changed();
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Product picture failed: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
  }
}

void ProductFormPageState::useCapturedPicture(const QString& path) { runDetached(takeCapturedPicture(path)); }

QCoro::Task<void> ProductFormPageState::takeCapturedPicture(QString path) {
  if (!c_ || !photoStoreKnown()) co_return;
  QPointer<ProductFormPageState> self(this);
  const QString folder = captureFolder();
  try {
    // The picture is in memory in full before its file is deleted below, so shrinking no longer
    // depends on the file. If reading fails, the exception skips the deletion.
    const PickedFile taken = FileExchange::readWhole(path, FileExchange::kDefaultPickLimit);
    // The camera's full-size file is not kept.
    QFile::remove(path);
    auto shrinking = shrinkPictureOnWorker(taken.bytes, folder);
    const QString shrunk = co_await shrinking;
    if (!self) co_return;
    ProductForm::pickPhoto(data_, shrunk);
    emit changed();
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Product picture failed: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
  }
}

void ProductFormPageState::removePhoto() {
  ProductForm::removePhoto(data_);
  emit changed();
}

// Judges the text passed in, not the one in the draft, so the page can mark a field while it is
// being typed. An unknown field gives no message.
QString ProductFormPageState::fieldError(const QString& field, const QString& text) const {
  l10n::MessageKey key;
  if (field == QLatin1String("name"))
    key = checkName(text);
  else if (field == QLatin1String("salePrice"))
    key = checkSalePrice(text, blankPriceKeepsZero(data_));
  else if (field == QLatin1String("purchasePrice") || field == QLatin1String("level") ||
           field == QLatin1String("variantPrice"))
    key = checkOptionalAmount(text);
  else if (field == QLatin1String("minStock") || field == QLatin1String("openingStock") ||
           field == QLatin1String("variantOpening"))
    key = checkQuantity(text, data_.unit);
  else if (field == QLatin1String("packQty") && data_.isPack)
    key = checkPackQty(text);
  return key.isEmpty() ? QString() : l10n()->text(key);
}

void ProductFormPageState::createCategory(const QString& name) { runDetached(createCategoryNamed(name)); }

// The new category is chosen right after it has been created. A blank name ends quietly, with no
// message and no category.
QCoro::Task<void> ProductFormPageState::createCategoryNamed(QString name) {
  const QString trimmed = trimWhiteSpace(name);
  const std::optional<AuthUser> signedIn = user();
  if (trimmed.isEmpty() || !signedIn) co_return;
  QPointer<ProductFormPageState> self(this);
  try {
    const std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
    auto creating = repository->createCategory(signedIn->tenantId, trimmed);
    const QString id = co_await creating;
    if (!self) co_return;
    setCategoryIdText(id);
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("New category failed: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
  }
}

void ProductFormPageState::generateBarcode() { runDetached(generateProductBarcode()); }

QCoro::Task<void> ProductFormPageState::generateProductBarcode() {
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn) co_return;
  QPointer<ProductFormPageState> self(this);
  try {
    const std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
    auto generating = repository->generateBarcode(signedIn->tenantId);
    const QString code = co_await generating;
    if (!self) co_return;
    // Takes the path of a scanned code, which also clears an error that belonged to the previous
    // barcode.
    useScannedBarcode(code);
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Barcode generation failed: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
  }
}

// Unlike setBarcode, it drops the barcode error and sends its signals even for the same code. The
// error came from a refused save and says nothing about the code that now takes its place.
void ProductFormPageState::useScannedBarcode(const QString& code) {
  data_.barcode = code;
  barcodeError_.reset();
  edited();
}

// Works from the unsaved draft, so a label can be printed before the product is stored. The price
// is in centimes, and a blank or unreadable one gives 0.
QVariantMap ProductFormPageState::labelForPrint() const {
  return {{QStringLiteral("barcode"), trimWhiteSpace(data_.barcode)},
          {QStringLiteral("name"), trimWhiteSpace(data_.name)},
          {QStringLiteral("price"), MoneyInput::parseCentimes(data_.salePrice).value_or(0)}};
}

void ProductFormPageState::save() { runDetached(submit()); }

// The three guards stop a second save while one is running, a save of a half-loaded product and a
// save without services. Errors of the last attempt are cleared first, so an old message does not
// stay beside a new result.
QCoro::Task<void> ProductFormPageState::submit() {
  if (busy_ || !loaded_ || !c_) co_return;
  pageError_.reset();
  barcodeError_.reset();
  emit changed();

  const std::vector<FieldError> errors = check(data_);
  if (!errors.empty()) {
    // The tab is switched before the signal, so the page marks the fields on a tab that is already
    // open.
    setCurrentTab(int(tabOf(errors)));
    emit invalid();
    co_return;
  }
  // The checks work field by field, and an empty pack has no field to mark, so its message belongs
  // to the page.
  if (data_.isPack && data_.pack.empty()) {
    pageError_ = std::make_unique<Error>(Error{l10n::MessageKey("packEmpty"), std::nullopt});
    setCurrentTab(int(Tab::pack));
    emit changed();
    co_return;
  }
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn) co_return;

  // Everything the save needs after its first wait is read now: the page may be gone by then.
  const TaxSettings tax = c_->get(taxSettingsProvider).value();
  const std::shared_ptr<ProductImages> images = c_->read(productImagesProvider);
  const std::optional<QString> depotId = depotFor(data_, c_->get(depotsProvider).value());
  const QStringList linked = linkedGroupIds(data_, c_->get(optionGroupsProvider).value());
  const std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
  const std::shared_ptr<OptionRepository> options = c_->read(optionRepositoryProvider);
  const std::optional<QString> stored = data_.imagePath;
  // Pictures an earlier save replaced and could not delete yet.
  QStringList replaced = replacedPhotos_;
  // Remembered before the waits, because it decides which tab shows a duplicate barcode and the
  // groups may be edited meanwhile.
  const bool withVariants = hasVariants(data_);
  QPointer<ProductFormPageState> self(this);
  setBusy(true);

  try {
    // Three outcomes: the stored name is kept, a removed picture gives no name, and a picked one
    // gives the name of its new copy.
    std::optional<QString> photo = data_.photoRemoved ? std::nullopt : stored;
    std::optional<QString> copied;
    if (data_.pickedPhoto && images) {
      // The copy is made before the product is saved, so the stored product does not refer to a
      // file that is not there yet.
      copied = images->save(*data_.pickedPhoto);
      photo = copied;
    }
    // The draft is turned into plain values before the first wait. Whatever is typed after that
    // does not change this save.
    const ProductInput in = input(data_, tax, l10n()->variantsTitle(), photo);
    const qint64 opening = ProductForm::openingStock(data_);

    QString savedId;
    try {
      // Without a product id this makes a new product and with one it changes the stored one. The
      // opening stock is already 0 for a pack or a product with variants.
      auto saving = repository->saveProduct(*signedIn, in, depotId, opening, data_.productId);
      savedId = co_await saving;
    } catch (...) {
      // Nothing refers to the copy: it leaves the folder with the failed save.
      if (copied) {
        // A failed deletion is logged here and goes no further. Otherwise it would replace the
        // exception of the save, and the user would read about the wrong problem.
        try {
          images->delete_(copied);
        } catch (const std::exception& e) {
          qWarning("%s", qPrintable(QStringLiteral("Product picture not removed: ") + QString::fromUtf8(e.what())));
        }
      }
      throw;
    }
    // The product is stored: a later failure leaves the form editing what was saved, so that
    // saving again neither makes a second product nor books its opening stock twice.
    if (photo != stored && stored) replaced << *stored;
    if (self) {
      data_.productId = savedId;
      data_.storedSalePrice = in.salePrice;
      data_.imagePath = photo;
      data_.pickedPhoto.reset();
      data_.photoRemoved = false;
      // Marking the variants as stored hides their opening quantities, so a second save does not
      // offer them again.
      for (auto& entry : data_.variants) entry.second.existing = true;
      // Kept on the object in case linking the groups fails below. The next attempt starts from
      // this list and still deletes the old pictures.
      replacedPhotos_ = replaced;
    }
    // Comes after the product because it needs the saved id, which a new product did not have
    // before. If it fails, the product stays stored and the catch blocks below show the error.
    auto linking = options->setProductGroups(signedIn->tenantId, savedId, linked);
    co_await linking;
    // The old pictures go last, once the whole save holds: nothing refers to them any more. One
    // that stays behind costs a file, never the save.
    for (const QString& name : replaced) {
      try {
        // Uses locals alone, so the old files are removed even if the page was closed during the
        // save.
        if (images) images->delete_(name);
      } catch (const std::exception& e) {
        qWarning("%s", qPrintable(QStringLiteral("Product picture not removed: ") + QString::fromUtf8(e.what())));
      }
    }
    if (!self) co_return;
    replacedPhotos_.clear();
    // The form is free again before saved is sent, so a listener that reacts by closing or reading
    // the page does not meet a busy one.
    setBusy(false);
    emit saved();
    co_return;
  } catch (const StockException& e) {
    if (self) {
      auto error = std::make_unique<Error>(Error{{}, e.code()});
      // A barcode in use is shown at the barcode and not as a page message. With variants the
      // advanced tab opens, as the clashing code may be one of theirs; otherwise the details open.
      if (e.code() == StockErrorCode::duplicateBarcode) {
        barcodeError_ = std::move(error);
        setCurrentTab(int(withVariants ? Tab::advanced : Tab::details));
      } else {
        pageError_ = std::move(error);
      }
    }
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Product save failed: ") + QString::fromUtf8(e.what())));
    if (self) pageError_ = std::make_unique<Error>(Error{l10n::MessageKey("errorUnknown"), std::nullopt});
  }
  // Both failure paths end here. Everything is refreshed and not just the error, because the
  // product may have been stored before the failure and the draft then has a new id, picture and
  // marks on its variants.
  if (!self) co_return;
  setBusy(false);
  structureChanged();
}

void ProductFormPageState::archive() { runDetached(archiveProduct()); }

// Needs a stored product, which can also be one first saved on this page. The form is left as it
// is; the page learns from the archived signal that it can close, and a failure is reported
// through problem.
QCoro::Task<void> ProductFormPageState::archiveProduct() {
  const std::optional<AuthUser> signedIn = user();
  if (!signedIn || !data_.productId) co_return;
  QPointer<ProductFormPageState> self(this);
  try {
    const std::shared_ptr<CatalogRepository> repository = c_->read(catalogRepositoryProvider);
    auto archiving = repository->archiveProduct(signedIn->tenantId, *data_.productId);
    co_await archiving;
    if (self) emit self->archived();
  } catch (const std::exception& e) {
    qWarning("%s", qPrintable(QStringLiteral("Product archive failed: ") + QString::fromUtf8(e.what())));
    if (self) emit self->problem(self->l10n()->errorUnknown());
  }
}
