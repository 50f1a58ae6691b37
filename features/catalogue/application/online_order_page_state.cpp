/*
 * Keeps a copy of one online order for display and carries the shop's answers to the orders
 * controller. The copy is renewed when the controller's state changes, and the texts are computed
 * from it each time they are read. The search starts once both a container and an order id are
 * present, whichever comes first. Answers share one coroutine that holds the busy flag until the
 * service replies, and the hand-over to the till awaits that same coroutine before it fills the
 * cart. The page can be destroyed during any wait, so coroutines hold it through a QPointer.
 */
#include "features/catalogue/application/online_order_page_state.h"

#include <QtCore/QLocale>
#include <QtCore/QTimer>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/format/phone_number.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/settings/preferences.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_router.h"
#include "features/auth/application/url_launcher.h"
#include "features/catalogue/application/fill_cart.h"
#include "features/catalogue/application/online_orders.h"
#include "features/catalogue/application/order_texts.h"
#include "features/pos/application/chat_base.h"
#include "features/pos/application/customers/customer_detail_state.h"
#include "features/pos/application/customers/customer_texts.h"
#include "features/pos/application/pos_providers.h"
#include "features/suppliers/application/supplier_screens.h"
#include "l10n/app_localizations.h"

namespace {

// The slot is called by name, so the messenger needs no common base class, only an invokable
// problem(QString). A messenger that was destroyed meanwhile reads as null and the text is
// dropped.
void tell(const QPointer<QObject>& messenger, const QString& text) {
  if (messenger) QMetaObject::invokeMethod(messenger, "problem", Q_ARG(QString, text));
}

// Keeps ASCII digits only: "+212612345678" becomes "212612345678", the form a chat address takes.
// QChar::isDigit would also let digits of other scripts through.
QString digitsOf(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

}  // namespace

OnlineOrderPageState::OnlineOrderPageState(QObject* parent) : QObject(parent) {}

// The id is stored before attach() runs, because attach() calls start(), which does nothing while
// the id is empty.
OnlineOrderPageState::OnlineOrderPageState(ServiceContainer& ref, QString orderId, QObject* parent)
    : QObject(parent), orderId_(std::move(orderId)) {
  attach(ref);
}

OnlineOrderPageState::~OnlineOrderPageState() = default;

void OnlineOrderPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is kept for good. A later services object changes the property, but
  // not the container or the controller the page works with.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void OnlineOrderPageState::setMessenger(QObject* messenger) {
  if (messenger == messenger_) return;
  messenger_ = messenger;
  emit changed();
}

void OnlineOrderPageState::setOrderId(const QString& id) {
  // The router builds a new page for another order.
  if (id == orderId_ || started_) return;
  orderId_ = id;
  // Has no effect while the container is missing; attach() then calls start() again. Until that
  // happens the id can still be replaced.
  start();
  emit changed();
}

void OnlineOrderPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void OnlineOrderPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  controller_ = ref.read(onlineOrdersProvider);
  connect(controller_.get(), &OnlineOrdersController::stateChanged, this, &OnlineOrderPageState::follow);
  start();
}

void OnlineOrderPageState::start() {
  if (started_ || !ref_ || orderId_.isEmpty()) return;
  started_ = true;
  // An order the controller already holds is shown at once, before any search.
  follow();
  // The zero timer runs the search from the event loop, after the constructor or setter has
  // returned. With the page as its context it is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] { runDetached(search()); });
}

void OnlineOrderPageState::follow() {
  if (!controller_ || orderId_.isEmpty()) return;
  const OnlineOrder* held = controller_->state().byId(orderId_);
  std::optional<OnlineOrder> next = held ? std::optional<OnlineOrder>(*held) : std::nullopt;
  // Once found, it stays shown while the controller starts over or pages.
  if (!next && order_) return;
  // The controller signals changes to other orders too; comparing first keeps those from
  // refreshing this page.
  if (next == order_) return;
  order_ = std::move(next);
  emit changed();
}

QCoro::Task<void> OnlineOrderPageState::search() {
  QPointer<OnlineOrderPageState> self(this);
  // A share of its own keeps the controller alive through the waits, even if the page and its
  // member are gone.
  std::shared_ptr<OnlineOrdersController> controller = controller_;
  const QString id = orderId_;
  // Closed orders are read only when neither the held state nor a fresh read of the open ones has
  // the id.
  if (!controller->state().byId(id)) {
    auto refreshed = controller->refresh();
    co_await refreshed;
    if (!self) co_return;
    if (!controller->state().byId(id)) {
      auto closed = controller->loadClosed();
      co_await closed;
    }
  }
  // Covers the wait for the closed orders as well. A page that is off screen stops here, with
  // searched_ still false.
  if (!self || !onScreen_) co_return;
  // The order is taken in before the search is marked as ended, so the view is not told of an
  // ended search while a found order is still missing.
  follow();
  searched_ = true;
  emit changed();
}

QString OnlineOrderPageState::language() const {
  return ref_ ? canonicalLanguageCode(ref_->get(preferencesProvider).locale()) : QStringLiteral("fr");
}

std::unique_ptr<AppLocalizations> OnlineOrderPageState::l10n() const {
  return lookupAppLocalizations(QLocale(language()));
}

QString OnlineOrderPageState::title() const { return order_ ? l10n()->onlineOrderNumber(order_->number) : QString(); }

QString OnlineOrderPageState::statusLabel() const {
  return order_ ? orderStatusLabel(*l10n(), order_->status) : QString();
}

QString OnlineOrderPageState::contactLine() const {
  if (!order_) return {};
  // ref_ needs no check: order_ is filled only by follow(), which requires the controller, and
  // attach() sets the container before it.
  const QDateTime now = ref_->get(clockProvider).now();
  return isolated(order_->phone) + QStringLiteral(" · ") + orderWhen(order_->createdAt, now, language());
}

QString OnlineOrderPageState::byLine() const {
  if (!order_) return {};
  const auto l = l10n();
  if (!order_->delivery) return l->orderByPickup();
  return l->orderByDelivery() + QStringLiteral(" · ") + isolated(order_->address.value_or(QString()));
}

QVariantList OnlineOrderPageState::lines() const {
  QVariantList out;
  if (!order_) return out;
  const QString lang = language();
  const MoneyFormatter money(lang);
  const bool arabic = lang == QLatin1String("ar");
  for (const OnlineOrderLine& line : order_->lines) {
    QStringList options;
    for (const OnlineOrderOption& o : line.options) options << o.name;
    const QString name = arabic && line.nameAr && !line.nameAr->isEmpty() ? *line.nameAr : line.name;
    out << QVariantMap{
        {QStringLiteral("name"), name},
        {QStringLiteral("options"), options.join(QStringLiteral(", "))},
        {QStringLiteral("quantity"), Qty::format(line.qty) + QStringLiteral(" × ") + money.format(line.price)},
        {QStringLiteral("total"), money.format(line.total)},
        {QStringLiteral("image"), line.image.value_or(QString())}};
  }
  return out;
}

QString OnlineOrderPageState::totalText() const {
  return order_ ? MoneyFormatter(language()).format(order_->total) : QString();
}

QString OnlineOrderPageState::handledBy() const {
  return order_ && order_->handledBy ? l10n()->orderHandledBy(*order_->handledBy) : QString();
}

QString OnlineOrderPageState::phone() const {
  if (!order_) return {};
  return PhoneNumber::normalize(order_->phone).value_or(order_->phone);
}

bool OnlineOrderPageState::canCall() const { return supplierCallUrl(phone()).has_value(); }

bool OnlineOrderPageState::canChat() const { return !digitsOf(phone()).isEmpty(); }

void OnlineOrderPageState::send(OnlineOrderStatus status) {
  // A second answer during the first is dropped, not queued.
  if (!order_ || busy_) return;
  // The values are passed as parameters because a coroutine copies those into its frame, while
  // captures would die with the temporary lambda at the end of this statement. The task starts at
  // once, so busy_ is already true when send() returns.
  runDetached([](QPointer<OnlineOrderPageState> self, OnlineOrder order, OnlineOrderStatus to) -> QCoro::Task<void> {
    auto task = self->answer(std::move(order), to);
    co_await task;
  }(this, *order_, status));
}

void OnlineOrderPageState::accept() { send(OnlineOrderStatus::accepted); }

void OnlineOrderPageState::finish() { send(OnlineOrderStatus::done); }

// A reopened order comes back as accepted, not as new.
void OnlineOrderPageState::reopen() { send(OnlineOrderStatus::accepted); }

void OnlineOrderPageState::decline() { send(OnlineOrderStatus::cancelled); }

QCoro::Task<bool> OnlineOrderPageState::answer(OnlineOrder order, OnlineOrderStatus status) {
  QPointer<OnlineOrderPageState> self(this);
  const QPointer<QObject> messenger = messenger_;
  std::shared_ptr<OnlineOrdersController> controller = controller_;
  // Texts, messenger and controller are all held locally, since the notice below may be due after
  // the page was destroyed.
  const auto l = l10n();
  busy_ = true;
  emit changed();
  auto sent = controller->setStatus(std::move(order), status);
  const std::optional<QString> code = co_await sent;
  if (self) {
    busy_ = false;
    emit changed();
  }
  if (!code) co_return true;
  // No code means success. "changed" means another device answered first; every other code is told
  // as a lost connection.
  tell(messenger, *code == QLatin1String("changed") ? l->orderChangedElsewhere() : l->catalogueOffline());
  co_return false;
}

void OnlineOrderPageState::toTill() {
  // handOver() dereferences order_ unchecked, so this test has to come first.
  if (!order_ || busy_) return;
  runDetached(handOver());
}

QCoro::Task<void> OnlineOrderPageState::handOver() {
  QPointer<OnlineOrderPageState> self(this);
  ServiceContainer* ref = ref_;
  const QPointer<QObject> messenger = messenger_;
  const auto l = l10n();
  // A copy, because marking the order changes the controller's state and with it order_ while this
  // coroutine waits.
  const OnlineOrder order = *order_;
  std::shared_ptr<CartController> cart = ref->read(cartProvider);
  if (!cart->value().empty()) {
    tell(messenger, l->orderTillBusy());
    co_return;
  }
  // Marking comes before filling, so a failed answer leaves the cart empty. An order that is
  // already done skips the request, so it can be taken to the till again.
  if (order.status != OnlineOrderStatus::done) {
    auto marked = answer(order, OnlineOrderStatus::done);
    const bool done = co_await marked;
    // answer() has already shown the notice for this failure.
    if (!done) co_return;
  }
  if (!self || !onScreen_) co_return;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  auto filled = fillCart(ref->read(appDatabaseProvider), cart, ref->read(cartExtrasProvider),
                         user ? user->tenantId : QString(), order, l->onlineOrderNumber(order.number));
  const QStringList uncovered = co_await filled;
  // Someone who left the page while the cart was being filled is not pulled over to the till, but
  // still hears about the lines left out.
  if (self && onScreen_) ref->get(routerProvider).go(QStringLiteral("/pos"));
  if (!uncovered.isEmpty()) tell(messenger, l->orderStockShort(uncovered.join(QStringLiteral(", "))));
}

void OnlineOrderPageState::call() {
  if (!ref_) return;
  if (const std::optional<QUrl> url = supplierCallUrl(phone())) ref_->read(phoneLauncherProvider)->open(*url);
}

void OnlineOrderPageState::chat() {
  if (!ref_ || !order_) return;
  runDetached([](QPointer<OnlineOrderPageState> self) -> QCoro::Task<void> {
    ServiceContainer* ref = self->ref_;
    const OnlineOrder order = *self->order_;
    // What the message needs from the page is read before the first wait; afterwards only the
    // check that it still exists touches it.
    const QString digits = digitsOf(self->phone());
    const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
    const QString text =
        self->l10n()->orderWhatsAppText(order.name, user ? user->storeName : QString(), order.number) + u' ';
    std::shared_ptr<UrlLauncher> launcher = ref->read(chatLauncherProvider);
    auto read = ref->get(appDatabaseProvider).readSetting(QString::fromLatin1(kChatBaseSetting));
    const std::optional<QString> stored = co_await read;
    if (!self) co_return;
    // A stored base of nothing but spaces counts as not set and gives way to the default.
    const QString base =
        stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QString::fromLatin1(kChatBaseDefault);
    // reminderUrl refuses anything but an https base with a host.
    if (const std::optional<QUrl> url = reminderUrl(base, digits, text)) launcher->open(*url);
  }(this));
}
