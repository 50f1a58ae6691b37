/*
 * Keeps the state of one sale's ticket page and runs its actions. Two live queries, the sale and
 * its refunds, feed update(), which refreshes the cached view, refund rows, thumbnails and receipt
 * and then emits changed; the text getters derive their answers from that cache. attach() has to
 * supply the container before start() can open the queries. Printing, sharing and cancelling are
 * coroutines launched detached, each holding a QPointer to the page, and their results reach the
 * view as signals.
 */
#include "features/pos/application/ticket/sale_detail_page_state.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/permission_checks.h"
#include "features/employees/application/pin_lock.h"
#include "features/pos/application/chat_share.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/application/ticket/background_print.h"
#include "features/pos/application/ticket/sale_receipt.h"
#include "features/pos/application/ticket/sale_sheet.h"
#include "features/pos/application/ticket/sale_ticket.h"
#include "features/stock/application/stock_views/stock_texts.h"
#include "features/stock/data/product_images.h"
#include "l10n/app_localizations.h"
#include "shared/printing/capture.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"

// The conditions short-circuit, so openUrl runs only when all the checks before it pass. An
// address with a user name or password before its host is turned down too, and the caller sees the
// same false as when the desktop could not open it.
const Provider<AddressOpener> addressOpenerProvider{"addressOpenerProvider", [](ServiceContainer&) {
                                                      return std::make_shared<AddressOpener>([](const QUrl& url) {
                                                        // Only https reaches the desktop's opener.
                                                        return url.isValid() &&
                                                               url.scheme() == QLatin1String("https") &&
                                                               !url.host().isEmpty() && url.userInfo().isEmpty() &&
                                                               QDesktopServices::openUrl(url);
                                                      });
                                                    }};

SaleDetailPageState::SaleDetailPageState(QObject* parent) : QObject(parent) {}

SaleDetailPageState::~SaleDetailPageState() = default;

void SaleDetailPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached; a later services object is stored but does not
  // replace ref_, so the receipt is built once.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit inputsChanged();
}

void SaleDetailPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  receipt_ = new SaleReceipt(ref, this);
  connect(receipt_, &SaleReceipt::changed, this, &SaleDetailPageState::receiptChanged);
  // Once every initial property is set: the done flag decides the automatic print.
  QTimer::singleShot(0, this, &SaleDetailPageState::start);
}

void SaleDetailPageState::setSaleId(const QString& id) {
  if (id == saleId_) return;
  saleId_ = id;
  // Clearing started_ lets start() past its own guard to open the queries for the new id. Before
  // the first start the id is only stored, and the start queued by attach() picks it up.
  if (started_) {
    started_ = false;
    start();
  }
  emit inputsChanged();
  emit changed();
}

void SaleDetailPageState::setDone(bool done) {
  if (done == done_) return;
  // start() reads this flag once to decide on the automatic print, so setting it later changes the
  // outcome but does not print by itself.
  done_ = done;
  emit inputsChanged();
  emit changed();
}

void SaleDetailPageState::setInterfaceLanguage(const QString& locale) {
  // Only the language part is kept: "fr_FR" is cut at the underscore and "fr-FR" at the hyphen,
  // both giving "fr". An empty result is ignored and the current language stays.
  const QString language = locale.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
  if (language.isEmpty() || language == language_) return;
  language_ = language;
  rebuildReceipt();
  emit inputsChanged();
  emit changed();
}

void SaleDetailPageState::start() {
  if (!ref_ || started_ || saleId_.isEmpty()) return;
  started_ = true;
  // The old sale has to be cleared here, since update() leaves view_ alone while the new query has
  // no value, and the page would go on showing the previous sale.
  view_.reset();
  refundRows_.clear();
  sale_ = saleProvider(*ref_, saleId_);
  refunds_ = saleRefundsProvider(*ref_, saleId_);
  connect(sale_.get(), &LiveQueryBase::updated, this, &SaleDetailPageState::update);
  connect(refunds_.get(), &LiveQueryBase::updated, this, &SaleDetailPageState::update);
  // Takes in whatever the queries hold already; later values arrive through the signals connected
  // above.
  update();
  if (done_) runDetached(autoPrint());
}

QCoro::Task<void> SaleDetailPageState::autoPrint() {
  QPointer<SaleDetailPageState> self(this);
  ServiceContainer& ref = *ref_;
  // The configuration is awaited before autoPrint is looked at, and the print delay starts only
  // after that. If no sale has arrived when the delay ends, printNow() returns false without a
  // notice.
  auto configTask = loadedPrinterConfig(ref.read(printerConfigProvider));
  const PrinterConfig config = co_await configTask;
  if (!self || !config.autoPrint) co_return;
  std::shared_ptr<Sleeper> sleep = ref.read(ticketPrintDelayProvider);
  auto wait = (*sleep)(kTicketPrintDelayMs);
  co_await wait;
  if (!self) co_return;
  auto print = printNow();
  co_await print;
}

void SaleDetailPageState::update() {
  // There are two levels of absence: a query with no value yet keeps the last view_, while a value
  // that holds no sale empties it, which status() then reports as "missing".
  if (sale_ && sale_->value()) view_ = *sale_->value();
  refundRows_ = refunds_ && refunds_->value() ? *refunds_->value() : std::vector<SaleRefund>{};
  // Worked out once per update and cached, so that reading the thumbnails property does not check
  // the disk again.
  thumbnails_ = thumbnailsOf();
  rebuildReceipt();
  emit changed();
}

void SaleDetailPageState::rebuildReceipt() {
  if (!ref_ || !view_) return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  receipt_->show(*view_, user ? user->storeName : QString(), refundRows_, language_);
}

QString SaleDetailPageState::status() const {
  // Until the query has loaded, an empty view_ means "loading", not "missing". An error wins in
  // both states, even over a sale that is already in view_.
  if (!sale_ || !sale_->loaded()) {
    if (sale_ && !sale_->error().isEmpty()) return QStringLiteral("error");
    return QStringLiteral("loading");
  }
  if (!sale_->error().isEmpty()) return QStringLiteral("error");
  return view_ ? QStringLiteral("ready") : QStringLiteral("missing");
}

QString SaleDetailPageState::money(qint64 centimes) const { return MoneyFormatter(language_).format(centimes); }

QString SaleDetailPageState::number() const { return view_ ? view_->sale.number : QString(); }

QString SaleDetailPageState::customerName() const {
  return view_ ? view_->sale.customerName.value_or(QString()) : QString();
}

QString SaleDetailPageState::customerPhone() const {
  return view_ ? view_->sale.customerPhone.value_or(QString()) : QString();
}
QString SaleDetailPageState::createdText() const { return view_ ? formatDateTime(view_->sale.createdAt) : QString(); }
bool SaleDetailPageState::cancelled() const { return view_ && view_->isCancelled(); }
bool SaleDetailPageState::hasRefunds() const { return !refundRows_.empty(); }

QString SaleDetailPageState::outcome() const {
  if (!view_) return QStringLiteral("past");
  // The done flag and the refunded sum go in with the sale, so the headline can change when a
  // refund row arrives even though the sale itself did not.
  return saleOutcomeName(saleOutcome(*view_, done_, saleRefundedSum(refundRows_)));
}

QString SaleDetailPageState::totalText() const { return view_ ? money(view_->sale.total) : QString(); }

QString SaleDetailPageState::creditLine() const {
  if (!view_) return {};
  const qint64 credit = saleCreditSum(*view_);
  // Only a partial credit gets a line. With a total of 10000 centimes, a credit of 4000 is shown,
  // while 0 or the full 10000 gives an empty text, as does a cancelled sale.
  if (credit <= 0 || credit >= view_->sale.total || view_->isCancelled()) return {};
  for (const SalePayment& p : view_->payments)
    if (parsePaymentKind(p.kind) == PaymentKind::credit) return p.methodName + QStringLiteral(" : ") + money(credit);
  return {};
}

QString SaleDetailPageState::changeText() const {
  return view_ && view_->sale.changeGiven > 0 ? money(view_->sale.changeGiven) : QString();
}

QString SaleDetailPageState::refundedText() const {
  const qint64 sum = saleRefundedSum(refundRows_);
  return sum > 0 ? money(sum) : QString();
}

QString SaleDetailPageState::methodLine() const { return view_ ? saleMethodLine(*view_) : QString(); }

QString SaleDetailPageState::summaryLine() const {
  QStringList parts;
  // An empty method line is left out of the list, so the result does not begin with a separator.
  if (!methodLine().isEmpty()) parts << methodLine();
  if (view_) parts << createdText();
  return parts.join(QStringLiteral(" · "));
}

PrintableView* SaleDetailPageState::receipt() const { return receipt_ ? receipt_->view() : nullptr; }
// receipt_ exists only from attach() on; before that the view is null and the width falls back to
// 384.
int SaleDetailPageState::receiptWidth() const { return receipt_ ? receipt_->width() : 384; }

QVariantList SaleDetailPageState::thumbnailsOf() const {
  QVariantList out;
  if (!ref_ || !view_) return out;
  std::shared_ptr<ProductImages> images = ref_->read(productImagesProvider);
  if (!images) return out;
  for (const SaleLine& line : view_->lines) {
    // Entries follow the sale's lines without merging, so two lines with the same photo give two
    // thumbnails, and a line without one is skipped.
    if (!line.imagePath || line.imagePath->isEmpty()) continue;
    const QString file = images->file(*line.imagePath);
    // A photo deleted since the sale shows nothing rather than an empty frame.
    if (file.isEmpty() || !QFileInfo(file).isFile()) continue;
    out << QVariantMap{{QStringLiteral("source"), QUrl::fromLocalFile(file)}, {QStringLiteral("name"), line.name}};
  }
  return out;
}

QString SaleDetailPageState::shareText() const {
  if (!view_) return {};
  const std::optional<AuthUser> user = ref_ ? ref_->get(authControllerProvider).currentUser() : std::nullopt;
  const auto l = lookupAppLocalizations(QLocale(language_));
  return saleShareText(*view_, user ? user->storeName : QString(), *l, MoneyFormatter(language_));
}

void SaleDetailPageState::share() { runDetached(shareNow()); }

QCoro::Task<void> SaleDetailPageState::shareNow() {
  if (!ref_ || !view_) co_return;
  QPointer<SaleDetailPageState> self(this);
  ServiceContainer& ref = *ref_;
  // The message is built before the wait, so it describes the sale as it was when sharing was
  // asked for, even if an update arrives meanwhile.
  const QString text = shareText();
  // The click-to-chat base of the reminders and the Z report.
  auto read = ref.get(appDatabaseProvider).readSetting(QString::fromLatin1(kChatBaseSetting));
  const std::optional<QString> stored = co_await read;
  if (!self) co_return;
  // A refusal by the opener is the only outcome reported; a successful opening gives no notice.
  if (!ref.get(addressOpenerProvider)(chatTextUrlFor(stored, text)))
    emit problem(lookupAppLocalizations(QLocale(language_))->errorUnknown());
}

void SaleDetailPageState::printTicket() {
  // The page is passed as a parameter because a coroutine copies its parameters into its own
  // frame, whereas captures would die with this temporary lambda. The wrapper also drops
  // printNow()'s bool, and does not touch self after the wait.
  runDetached([](SaleDetailPageState* self) -> QCoro::Task<void> {
    auto task = self->printNow();
    co_await task;
  }(this));
}

QCoro::Task<bool> SaleDetailPageState::printNow() {
  if (!ref_ || !view_) co_return false;
  QPointer<SaleDetailPageState> self(this);
  ServiceContainer& ref = *ref_;
  // Sale and language are copied because view_ and language_ can change, or vanish with the page,
  // while the print is suspended.
  const SaleView view = *view_;
  const QString language = language_;
  printing_ = true;
  emit changed();
  bool printed = false;
  std::exception_ptr failure;
  try {
    const PrinterConfig config = ref.get(printerConfigProvider).value();
    if (config.sheetA5) {
      auto task = printSaleSheet(ref, view, language);
      printed = co_await task;
    } else {
      auto task = printReceipt(ref, boundaryOf(receipt_->view()), view.sale.number);
      printed = co_await task;
    }
  } catch (...) {
    // The exception is held back so that printing_ is cleared and the notice shown first; printed
    // is still false, so a throw and a plain failure give the same printError. It is then rethrown
    // to the caller.
    failure = std::current_exception();
  }
  if (self) {
    printing_ = false;
    emit changed();
    if (!printed) emit problem(lookupAppLocalizations(QLocale(language_))->printError());
  }
  if (failure) std::rethrow_exception(failure);
  co_return printed;
}

void SaleDetailPageState::refund() {
  if (!ref_) return;
  switch (permissionAnswer(*ref_, Permission::refund)) {
    case PermissionAnswer::allowed:
      emit refundWanted();
      break;
    case PermissionAnswer::ask:
      // The request is remembered until answerPermission() brings the reply. A refused permission,
      // by contrast, ends here without any signal.
      asked_ = QStringLiteral("refund");
      emit permissionWanted(asked_);
      break;
    case PermissionAnswer::refused:
      break;
  }
}

void SaleDetailPageState::cancelChecked() {
  if (!ref_) return;
  switch (permissionAnswer(*ref_, Permission::cancelSale)) {
    case PermissionAnswer::allowed:
      emit confirmCancelWanted();
      break;
    case PermissionAnswer::ask:
      asked_ = QStringLiteral("cancelSale");
      emit permissionWanted(asked_);
      break;
    case PermissionAnswer::refused:
      break;
  }
}

void SaleDetailPageState::answerPermission(bool allowed) {
  // The pending request is taken and cleared before anything is emitted, so a second answer finds
  // nothing to do and a slot may ask a new question without losing it. A denial clears it as well.
  const QString asked = std::exchange(asked_, QString());
  if (!allowed) return;
  if (asked == QLatin1String("refund")) emit refundWanted();
  if (asked == QLatin1String("cancelSale")) emit confirmCancelWanted();
}

void SaleDetailPageState::cancel() { runDetached(cancelNow()); }

QCoro::Task<void> SaleDetailPageState::cancelNow() {
  if (!ref_) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  QPointer<SaleDetailPageState> self(this);
  // The shared pointer keeps the service alive across the wait even if the page goes away.
  std::shared_ptr<SaleService> sales = ref_->read(saleServiceProvider);
  try {
    auto task = sales->cancel(*user, saleId_);
    // Only SaleException is turned into a notice; another exception leaves the coroutine. view_ is
    // not changed here: the page shows the cancelled state once the sale's query delivers it.
    co_await task;
  } catch (const SaleException& e) {
    // A sale that is no longer completed was cancelled already: say so rather than blame
    // refunds it may not have.
    if (self) {
      const auto l = lookupAppLocalizations(QLocale(self->language_));
      emit self->problem(e.code() == SaleErrorCode::notCompleted ? l->saleAlreadyCancelled() : l->errorHasRefunds());
    }
    co_return;
  }
  if (self) emit self->doneNotice(lookupAppLocalizations(QLocale(self->language_))->saleCancelled());
}

void SaleDetailPageState::newSale() {
  // The lock comes before leave, so it is already settled when the view moves to the till. Without
  // a container the page still leaves.
  if (ref_) lockAfterSale(*ref_);
  emit leave(QStringLiteral("/pos"));
}
