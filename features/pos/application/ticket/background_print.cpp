/*
 * Prints a recorded sale off screen, with one BackgroundTicket for each request. The entry follows
 * the sale's live query and lays the receipt out again on each update that holds a sale; the first
 * such update also starts a detached coroutine that waits, prints and reports through printFailed
 * and finished. BackgroundPrints owns its entries as QObject children, passes their failures on
 * and drops each one when it finishes.
 */
#include "features/pos/application/ticket/background_print.h"

#include "core/async/detached.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/application/ticket/sale_receipt.h"
#include "features/pos/application/ticket/sale_sheet.h"
#include "shared/printing/capture.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_config.h"

const Provider<Sleeper> ticketPrintDelayProvider{
    "ticketPrintDelayProvider", [](ServiceContainer&) { return std::make_shared<Sleeper>(realSleeper()); }};

BackgroundTicket::BackgroundTicket(ServiceContainer& ref, QString saleId, QObject* parent)
    : QObject(parent), ref_(ref), saleId_(std::move(saleId)) {
  sale_ = saleProvider(ref_, saleId_);
  connect(sale_.get(), &LiveQueryBase::updated, this, &BackgroundTicket::update);
  // The query may hold the sale already, so its value is read once here instead of relying on a
  // later signal.
  update();
}

BackgroundTicket::~BackgroundTicket() = default;

void BackgroundTicket::update() {
  // While there is no sale nothing happens; a sale that never loads stays invisible and
  // prints nothing.
  if (!sale_->value() || !*sale_->value()) return;
  const SaleView& view = **sale_->value();
  if (!receipt_) receipt_ = new SaleReceipt(ref_, this);
  const std::optional<AuthUser> user = ref_.get(authControllerProvider).currentUser();
  receipt_->show(view, user ? user->storeName : QString(), {}, ref_.get(preferencesProvider).locale());
  if (printStarted_) return;
  // Set first: later emissions of the sale never start a second print.
  printStarted_ = true;
  runDetached(print(view));
}

// The sale is taken by value because the query can replace its own copy, or go away with the
// entry, while the coroutine is suspended.
QCoro::Task<void> BackgroundTicket::print(SaleView view) {
  QPointer<BackgroundTicket> self(this);
  ServiceContainer& ref = ref_;
  std::shared_ptr<Sleeper> sleep = ref.read(ticketPrintDelayProvider);
  auto wait = (*sleep)(kTicketPrintDelayMs);
  co_await wait;
  // Gone before the wait was over: nothing is printed and nobody is told.
  if (!self) co_return;
  std::exception_ptr failure;
  bool printed = false;
  try {
    const PrinterConfig config = ref.get(printerConfigProvider).value();
    if (config.sheetA5) {
      auto task = printSaleSheet(ref, view, ref.get(preferencesProvider).locale());
      printed = co_await task;
    } else {
      auto task = printReceipt(ref, boundaryOf(receipt_->view()), view.sale.number);
      printed = co_await task;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // An exception leaves printed false, so it is announced like a plain failure. The next line
  // tests self again because a slot of printFailed may have deleted the entry.
  if (!printed && self) emit printFailed();
  if (self) emit finished();
  // Rethrown last, once the holder has been told to drop the entry.
  if (failure) std::rethrow_exception(failure);
}

BackgroundPrints::BackgroundPrints(ServiceContainer& ref, QObject* parent) : QObject(parent), ref_(ref) {}

void BackgroundPrints::print(const QString& saleId) {
  auto* entry = new BackgroundTicket(ref_, saleId, this);
  connect(entry, &BackgroundTicket::printFailed, this, &BackgroundPrints::printFailed);
  // The entry goes once its attempt is over (and only while it is still held here).
  connect(entry, &BackgroundTicket::finished, this, [entry] {
    // Detaching takes the entry out of children(), and so out of entries(), at once. Deletion
    // waits for the event loop because the entry is still emitting this signal.
    entry->setParent(nullptr);
    entry->deleteLater();
  });
}

std::vector<BackgroundTicket*> BackgroundPrints::entries() const {
  std::vector<BackgroundTicket*> out;
  for (QObject* child : children())
    if (auto* entry = qobject_cast<BackgroundTicket*>(child)) out.push_back(entry);
  return out;
}

const Provider<BackgroundPrints> backgroundPrintsProvider{
    "backgroundPrintsProvider", [](ServiceContainer& c) { return std::make_shared<BackgroundPrints>(c); }};

void printSaleInBackground(ServiceContainer& ref, const QString& saleId) {
  ref.get(backgroundPrintsProvider).print(saleId);
}
