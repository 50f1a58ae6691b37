/*
 * Combines the shown tab, the window size and the selection flag into what the stock page needs,
 * such as its floating button and the route of a new slip. Setting services attaches the first
 * container found in it, which links the flag and builds the transfer menu; until then both are
 * null and selecting() gives false. Every input reports through the one changed() signal, and
 * fab() is worked out at each read instead of being stored.
 */
#include "features/stock/application/stock_hub/stock_page_state.h"

#include "core/container/service_scope.h"
#include "core/router/routes.h"
#include "features/stock/application/product_transfer/product_transfer_menu_state.h"
#include "features/stock/application/stock_hub/stock_hub_rules.h"

StockPageState::StockPageState(QObject* parent) : QObject(parent) {}

StockPageState::StockPageState(ServiceContainer& container, QObject* parent) : QObject(parent) { attach(container); }

StockPageState::~StockPageState() = default;

void StockPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaching happens once. With ref_ set, a later services object is stored and announced, but
  // the flag and menu of the first container stay in use.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !ref_) attach(*c);
  emit changed();
}

void StockPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  selecting_ = ref.read(selectingProvider);
  connect(selecting_.get(), &SelectingFlag::changed, this, &StockPageState::changed);
  menu_ = new ProductTransferMenuState(ref, {}, this);
}

void StockPageState::setTab(int tab) {
  if (tab == tab_ || tab < 0 || tab > 3) return;
  tab_ = tab;
  emit changed();
}

void StockPageState::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  emit changed();
}

bool StockPageState::selecting() const { return selecting_ && selecting_->value(); }

QString StockPageState::fab() const { return stockFab(tab_, selecting(), expanded_); }

QVariantList StockPageState::newDocumentChoices() const { return ::newDocumentChoices(); }

QString StockPageState::newDocumentRoute(const QString& type) const {
  // The type must be among the offered choices, so an unknown one never reaches the route builder.
  for (const QVariant& choice : ::newDocumentChoices())
    if (choice.toMap().value(QStringLiteral("type")).toString() == type) return Routes::documentNew(type);
  return {};
}
