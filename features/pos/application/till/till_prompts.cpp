/*
 * Runs each till prompt as a coroutine that waits for a view. An ask makes a shared PromptReply
 * and a state object holding it, emits a signal carrying the state, then suspends until the reply
 * is finished. Confirming or choosing finishes it with a value, closing or destroying the state
 * with nothing, and the first finish wins. The states build their texts in the language of the
 * preferences and leave the rules of typing and choosing to SaleLineForm and OptionsChoice.
 */
#include "features/pos/application/till/till_prompts.h"

#include <QtCore/QFuture>
#include <QtCore/QLocale>
#include <QtCore/QMetaMethod>

#include <QCoro/QCoroFuture>

#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/settings/preferences.h"
#include "features/pos/application/pos_providers.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "l10n/app_localizations.h"

QString tillLanguage(ServiceContainer& ref) { return ref.get(preferencesProvider).locale(); }

VariantSheetState::VariantSheetState(ServiceContainer& ref, Product parent, std::vector<ProductWithStock> variants,
                                     std::shared_ptr<PromptReply<Product>> reply, QObject* parentObject)
    : QObject(parentObject),
      ref_(ref),
      parent_(std::move(parent)),
      variants_(std::move(variants)),
      reply_(std::move(reply)) {
  // The inCart mark of a tile comes from the cart, so a change there is passed on as this state's
  // own signal and the view reads the tiles again.
  connect(ref.read(cartProvider).get(), &CartController::changed, this, &VariantSheetState::changed);
}

// Wakes the waiting coroutine when the sheet goes away unanswered. After choose() or close() this
// changes nothing, since PromptReply keeps its first answer.
VariantSheetState::~VariantSheetState() { reply_->finish(std::nullopt); }

QVariantList VariantSheetState::tiles() const {
  const QString language = tillLanguage(ref_);
  const MoneyFormatter money(language);
  const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QLocale(language));
  const std::vector<CartLine>& lines = ref_.get(cartProvider).value();
  QVariantList tiles;
  for (const ProductWithStock& v : variants_) {
    const Product& p = v.product;
    // Quantities are in thousandths, so 1 is still in stock while 0 and negative stock are out.
    // The flag is worked out for untracked products too; their stock text stays empty.
    const bool out = v.qtyMilli < 1;
    // A missing label and an empty one both fall back to nameFr; the label is dereferenced only
    // once it is known not to be empty.
    tiles << QVariantMap{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("label"), p.variantLabel.value_or(QString()).isEmpty() ? p.nameFr : *p.variantLabel},
        {QStringLiteral("price"), money.format(p.salePrice)},
        {QStringLiteral("tracksStock"), p.trackStock},
        {QStringLiteral("out"), out},
        {QStringLiteral("stock"),
         !p.trackStock ? QString()
         : out         ? l10n->outOfStock()
                       : l10n->lowStockSaleHint(ProductUnitL10n::format(parseProductUnit(p.unit), v.qtyMilli))},
        {QStringLiteral("inCart"), inCart(lines, std::set<QString>{p.id}) >= 1},
    };
  }
  return tiles;
}

void VariantSheetState::choose(const QString& productId) {
  for (const ProductWithStock& v : variants_) {
    // An id that is not among the variants falls through the loop: nothing is answered and the
    // sheet stays open.
    if (v.product.id != productId) continue;
    // The answer goes in before closed is emitted, because the end of the state finishes the reply
    // with nothing if it is still open.
    reply_->finish(v.product);
    emit closed();
    return;
  }
}

void VariantSheetState::close() {
  reply_->finish(std::nullopt);
  emit closed();
}

// The choice is built from the member groups_, not from the parameter, which has been moved from
// by then. This relies on groups_ being declared before choice_.
OptionsSheetState::OptionsSheetState(ServiceContainer& ref, Product product, std::vector<OptionGroup> groups,
                                     std::shared_ptr<PromptReply<std::vector<OptionItem>>> reply, QObject* parent)
    : QObject(parent),
      ref_(ref),
      product_(std::move(product)),
      groups_(std::move(groups)),
      choice_(groups_),
      reply_(std::move(reply)) {}

OptionsSheetState::~OptionsSheetState() { reply_->finish(std::nullopt); }

QVariantList OptionsSheetState::groups() const {
  const QString language = tillLanguage(ref_);
  const MoneyFormatter money(language);
  const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QLocale(language));
  const QString separator = QStringLiteral("  \u00B7  ");
  QVariantList groups;
  // The positions in the returned lists are the indexes that set() takes, so neither groups nor
  // chips may be sorted or filtered here. OptionsChoice keeps one entry per group in the given
  // order, which lets g index groups_ as well.
  for (int g = 0; g < choice_.groupCount(); ++g) {
    QVariantList chips;
    const std::vector<OptionItem>& items = choice_.items(g);
    for (int j = 0; j < int(items.size()); ++j) {
      const OptionItem& item = items[size_t(j)];
      chips << QVariantMap{
          {QStringLiteral("label"),
           item.price != 0 ? item.name + QStringLiteral("  +") + money.format(item.price) : item.name},
          {QStringLiteral("picked"), choice_.picked(g, j)},
      };
    }
    const bool multiple = choice_.multiple(g);
    groups << QVariantMap{
        {QStringLiteral("name"), groups_[size_t(g)].name},
        {QStringLiteral("heading"),
         groups_[size_t(g)].name + separator + (multiple ? l10n->optionMultipleShort() : l10n->optionSingleShort())},
        {QStringLiteral("multiple"), multiple},
        {QStringLiteral("chips"), chips},
    };
  }
  return groups;
}

QString OptionsSheetState::addLabel() const {
  const QString language = tillLanguage(ref_);
  const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QLocale(language));
  return l10n->add() + QStringLiteral("  \u00B7  ") +
         MoneyFormatter(language).format(choice_.total(product_.salePrice));
}

// Picking in a single-choice group can also drop another chip, so the whole group list and the add
// label are read again after each call.
void OptionsSheetState::set(int group, int option, bool chosen) {
  choice_.set(group, option, chosen);
  emit changed();
}

void OptionsSheetState::confirm() {
  // With no chip picked this answers an empty list, which the caller can tell apart from the
  // nothing that close() gives.
  reply_->finish(choice_.result());
  emit closed();
}

void OptionsSheetState::close() {
  reply_->finish(std::nullopt);
  emit closed();
}

// The form takes its unit from product_, the member, after the parameter was moved into it;
// product_ must stay declared before form_.
SaleLineDialogState::SaleLineDialogState(ServiceContainer& ref, Product product, bool askPrice, bool askQty,
                                         qint64 unitPrice, std::shared_ptr<PromptReply<SaleLineAnswer>> reply,
                                         QObject* parent)
    : QObject(parent),
      ref_(ref),
      product_(std::move(product)),
      form_(parseProductUnit(product_.unit), askPrice, askQty, unitPrice),
      reply_(std::move(reply)) {}

SaleLineDialogState::~SaleLineDialogState() { reply_->finish(std::nullopt); }

QString SaleLineDialogState::title() const {
  const QString label = product_.variantLabel.value_or(QString());
  return label.isEmpty() ? product_.nameFr : product_.nameFr + QStringLiteral(" \u00B7 ") + label;
}

QString SaleLineDialogState::unitSuffix() const { return ProductUnitL10n::suffix(form_.unit()); }

QString SaleLineDialogState::currency() const { return MoneyFormatter(tillLanguage(ref_)).symbol(); }

QString SaleLineDialogState::priceLabel() const {
  const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QLocale(tillLanguage(ref_)));
  // With a quantity asked as well, the typed price is for one unit and the label says so.
  return askQty() ? l10n->unitPrice() : l10n->askPriceLabel();
}

// The form drops characters that are not part of a number, so "12a" is kept as "12". The signal
// makes the view read back the kept text, the cleared error and the new total.
void SaleLineDialogState::setQtyText(const QString& text) {
  form_.setQtyText(text);
  emit changed();
}

void SaleLineDialogState::setPriceText(const QString& text) {
  form_.setPriceText(text);
  emit changed();
}

QString SaleLineDialogState::total() const {
  const std::optional<qint64> total = form_.lineTotal();
  // The dash stands while a value is unreadable or below 1, and when the amount is out of range.
  return total ? MoneyFormatter(tillLanguage(ref_)).format(*total) : QStringLiteral("\u2014");
}

QVariantList SaleLineDialogState::quick() const {
  QVariantList chips;
  // The value stays in thousandths for pickQuick(), and only the label is formatted: 250 is a
  // quarter of a unit.
  for (const qint64 q : form_.quickValues())
    chips << QVariantMap{{QStringLiteral("value"), q},
                         {QStringLiteral("label"), ProductUnitL10n::format(form_.unit(), q)}};
  return chips;
}

void SaleLineDialogState::pickQuick(qint64 qtyMilli) {
  form_.quick(qtyMilli);
  emit changed();
}

bool SaleLineDialogState::confirm() {
  const std::optional<SaleLineAnswer> answer = form_.done();
  // Emitted before the result is looked at, because done() rewrites the error flags on success and
  // on refusal alike. A refusal leaves the reply open, so the cashier can correct the field and
  // confirm again.
  emit changed();
  if (!answer) return false;
  reply_->finish(*answer);
  emit closed();
  return true;
}

void SaleLineDialogState::close() {
  reply_->finish(std::nullopt);
  emit closed();
}

QmlTillPrompts::QmlTillPrompts(ServiceContainer& ref, QObject* parent) : QObject(parent), ref_(ref) {}

namespace {

// The reply is taken by value so that it outlives the state while the coroutine is suspended. That
// same hold keeps PromptReply's destructor from ending the wait, which is why the states finish
// the reply in their own destructors. The future only signals the end; the value is read from the
// reply, where finish() stores it first.
template <class T>
QCoro::Task<std::optional<T>> awaitReply(std::shared_ptr<PromptReply<T>> reply) {
  QFuture<void> future = reply->future();
  co_await future;
  co_return reply->value();
}

}  // namespace

QCoro::Task<std::optional<Product>> QmlTillPrompts::pickVariant(Product parent,
                                                                std::vector<ProductWithStock> variants) {
  auto reply = std::make_shared<PromptReply<Product>>();
  // Nobody to show it: the prompt counts as closed.
  if (!isSignalConnected(QMetaMethod::fromSignal(&QmlTillPrompts::variantAsked))) co_return std::nullopt;
  // Made only once a listener is known, as a state that nobody receives would leave the caller
  // waiting. Being a child of this object, it is destroyed with it, which also ends the wait.
  auto* state = new VariantSheetState(ref_, std::move(parent), std::move(variants), reply, this);
  // The view forgets the state once it has closed.
  connect(state, &VariantSheetState::closed, state, &QObject::deleteLater, Qt::QueuedConnection);
  // The deletion is connected before this, so a view may answer inside its handler: the reply is
  // then already finished when it is awaited. From here on the coroutine uses only the reply, not
  // this object.
  emit variantAsked(state);
  auto task = awaitReply(reply);
  co_return co_await task;
}

QCoro::Task<std::optional<std::vector<OptionItem>>> QmlTillPrompts::pickOptions(Product product,
                                                                                std::vector<OptionGroup> groups) {
  auto reply = std::make_shared<PromptReply<std::vector<OptionItem>>>();
  // Nobody to show it: the prompt counts as closed.
  if (!isSignalConnected(QMetaMethod::fromSignal(&QmlTillPrompts::optionsAsked))) co_return std::nullopt;
  // The state gets its own copy of the product and groups, so the caller's lists need not live as
  // long as the sheet.
  auto* state = new OptionsSheetState(ref_, std::move(product), std::move(groups), reply, this);
  // The view forgets the state once it has closed.
  connect(state, &OptionsSheetState::closed, state, &QObject::deleteLater, Qt::QueuedConnection);
  emit optionsAsked(state);
  auto task = awaitReply(reply);
  co_return co_await task;
}

QCoro::Task<std::optional<SaleLineAnswer>> QmlTillPrompts::askSaleLine(Product product, bool askPrice, bool askQty,
                                                                       qint64 unitPrice) {
  auto reply = std::make_shared<PromptReply<SaleLineAnswer>>();
  // Nobody to show it: the prompt counts as closed.
  if (!isSignalConnected(QMetaMethod::fromSignal(&QmlTillPrompts::saleLineAsked))) co_return std::nullopt;
  // The unit price fills the price field when the price is asked, and otherwise serves as the
  // fixed price behind the shown total.
  auto* state = new SaleLineDialogState(ref_, std::move(product), askPrice, askQty, unitPrice, reply, this);
  // The view forgets the state once it has closed.
  connect(state, &SaleLineDialogState::closed, state, &QObject::deleteLater, Qt::QueuedConnection);
  emit saleLineAsked(state);
  auto task = awaitReply(reply);
  co_return co_await task;
}
