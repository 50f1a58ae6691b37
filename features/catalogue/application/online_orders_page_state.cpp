/*
 * Turns the controller's order lists into display cards for the chosen tab and passes the page's
 * actions on to the controller. attach() connects both controllers once; after that each change of
 * the orders runs rebuild(), which makes the cards anew and emits changed(), the signal all
 * properties share. A catalogue change emits it without a rebuild. Before attach() the pointers
 * are null and the getters that need them answer false or empty.
 */
#include "features/catalogue/application/online_orders_page_state.h"

#include <QtCore/QLocale>
#include <QtCore/QTimer>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/money/money.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/catalogue/application/online_orders.h"
#include "features/catalogue/application/order_texts.h"
#include "l10n/app_localizations.h"

OnlineOrdersPageState::OnlineOrdersPageState(QObject* parent) : QObject(parent) {}

OnlineOrdersPageState::OnlineOrdersPageState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

OnlineOrdersPageState::~OnlineOrdersPageState() = default;

void OnlineOrdersPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found stays in use: a later services object is stored and announced but
  // not attached, so the signals are not connected twice.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void OnlineOrdersPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  controller_ = ref.read(onlineOrdersProvider);
  catalogue_ = ref.read(catalogueProvider);
  connect(controller_.get(), &OnlineOrdersController::stateChanged, this, &OnlineOrdersPageState::rebuild);
  connect(catalogue_.get(), &CatalogueController::stateChanged, this, &OnlineOrdersPageState::changed);
  rebuild();
  // Once the page is up, as the controller may answer from what it holds.
  QTimer::singleShot(0, this, [this] { runDetached(controller_->refresh()); });
}

void OnlineOrdersPageState::rebuild() {
  orders_.clear();
  if (controller_) {
    const QString language = canonicalLanguageCode(ref_->get(preferencesProvider).locale());
    const auto l = lookupAppLocalizations(QLocale(language));
    const MoneyFormatter money(language);
    const QDateTime now = ref_->get(clockProvider).now();
    const OnlineOrdersState& s = controller_->state();
    for (const OnlineOrder& o : openTab_ ? s.open : s.closed) orders_ << orderCard(o, *l, money, now, language);
  }
  emit changed();
}

QString OnlineOrdersPageState::openLabel() const {
  if (!ref_) return {};
  const auto l = lookupAppLocalizations(QLocale(canonicalLanguageCode(ref_->get(preferencesProvider).locale())));
  // The service's count, not the length of the list: with pages of two, three waiting orders still
  // give " (3)".
  const qint64 waiting = controller_->state().newOrders;
  if (waiting == 0) return l->onlineOrdersOpen();
  return l->onlineOrdersOpen() + QStringLiteral(" (") + QString::number(waiting) + u')';
}

bool OnlineOrdersPageState::failed() const { return controller_ && controller_->state().error.has_value(); }

bool OnlineOrdersPageState::needsCloud() const { return catalogue_ && !catalogue_->linked(); }

bool OnlineOrdersPageState::listShown() const {
  if (!controller_) return false;
  const OnlineOrdersState& s = controller_->state();
  // An error ends the progress indicator too, or a failed first read would leave it turning with
  // no list.
  return (openTab_ ? s.loadedOpen : s.loadedClosed) || s.error.has_value();
}

bool OnlineOrdersPageState::empty() const { return listShown() && orders_.isEmpty() && !failed(); }

bool OnlineOrdersPageState::more() const {
  return controller_ && (openTab_ ? controller_->state().moreOpen : controller_->state().moreClosed);
}

void OnlineOrdersPageState::choose(bool open) {
  if (open != openTab_) {
    openTab_ = open;
    // Shows the cards already held for that tab before the reload below brings newer ones.
    rebuild();
  }
  runDetached(reload());
}

void OnlineOrdersPageState::pull() {
  pulling_ = true;
  emit changed();
  // The page is passed as a parameter because a coroutine keeps its parameters in its frame, while
  // a capture would die with this temporary lambda. The QPointer turns null if the page is
  // destroyed during the reload.
  runDetached([](QPointer<OnlineOrdersPageState> self) -> QCoro::Task<void> {
    auto task = self->reload();
    co_await task;
    if (!self) co_return;
    self->pulling_ = false;
    emit self->changed();
  }(this));
}

QCoro::Task<void> OnlineOrdersPageState::reload() {
  // This copy keeps the controller alive through the wait even if the page goes away; no member is
  // touched afterwards.
  std::shared_ptr<OnlineOrdersController> controller = controller_;
  if (!controller) co_return;
  if (openTab_) {
    auto task = controller->refresh();
    co_await task;
  } else {
    auto task = controller->loadClosed();
    co_await task;
  }
}

void OnlineOrdersPageState::showMore() {
  if (controller_) runDetached(controller_->more(openTab_));
}
