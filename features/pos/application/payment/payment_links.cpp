/*
 * Puts the till's real services behind the four interfaces that the payment sheet calls. Each
 * adapter only forwards and keeps nothing but its target: a shared pointer to the sales engine or
 * the display link, or a reference to the container for the kitchen and the prints, whose
 * functions take the container itself. The providers at the end build the adapters, so the sheet
 * reaches them through the container without naming these classes.
 */
#include "features/pos/application/payment/payment_links.h"

#include <memory>

#include "features/pos/application/cafe/kitchen_send.h"
#include "features/pos/application/display_link.h"
#include "features/pos/application/ticket/background_print.h"
#include "features/pos/data/sale_service.h"

namespace {

class EngineRecorder final : public SaleRecorder {
 public:
  explicit EngineRecorder(std::shared_ptr<SaleService> sales) : sales_(std::move(sales)) {}

  // The parameters come by value and are moved on, so the engine does not depend on the caller's
  // variables while it works. The task is a local of this coroutine and lives until the await
  // ends. An exception, such as the one for a refused cart, passes through the await to the
  // caller.
  QCoro::Task<QString> checkout(AuthUser user, CheckoutInput input) override {
    auto task = sales_->checkout(std::move(user), std::move(input));
    co_return co_await task;
  }
  QCoro::Task<QString> saleNumber(AuthUser user, QString saleId) override {
    auto task = sales_->saleNumber(std::move(user), std::move(saleId));
    co_return co_await task;
  }

 private:
  std::shared_ptr<SaleService> sales_;
};

// The payment sheet's side of the run's display link.
class LinkedDisplay final : public CustomerDisplay {
 public:
  explicit LinkedDisplay(std::shared_ptr<DisplayLink> link) : link_(std::move(link)) {}
  void paying() override { link_->paying(); }
  void thanks(QString number, qint64 paid, qint64 total) override { link_->thanks(number, paid, total); }
  void cancelPaying() override { link_->cancelPaying(); }

 private:
  std::shared_ptr<DisplayLink> link_;
};

// The kitchen display and the station printers of the run; the container outlives every
// service it made.
class RunKitchen final : public KitchenLink {
 public:
  explicit RunKitchen(ServiceContainer& ref) : ref_(ref) {}
  QCoro::Task<bool> sendToKitchen(KitchenOrder order) override {
    // An empty saleId becomes nullopt, so that the kitchen code gets no sale rather than a blank
    // id.
    KitchenSend send{std::move(order.lines), std::move(order.note), std::move(order.orderId), std::move(order.title),
                     order.saleId.isEmpty() ? std::nullopt : std::optional<QString>(order.saleId)};
    // The leading :: is needed: inside the class the member of the same name hides the free
    // function.
    auto sending = ::sendToKitchen(ref_, std::move(send));
    const KitchenSendResult result = co_await sending;
    co_return result.sent;
  }

 private:
  ServiceContainer& ref_;
};

// The run's background prints; the container outlives every service it made.
class BackgroundPrintLink final : public SalePrintLink {
 public:
  explicit BackgroundPrintLink(ServiceContainer& ref) : ref_(ref) {}
  void printSaleInBackground(QString saleId) override { ::printSaleInBackground(ref_, saleId); }

 private:
  ServiceContainer& ref_;
};

}  // namespace

const Provider<SaleRecorder> saleRecorderProvider{
    "saleRecorderProvider", [](ServiceContainer& c) {
      return std::shared_ptr<SaleRecorder>(std::make_shared<EngineRecorder>(c.read(saleServiceProvider)));
    }};

const Provider<CustomerDisplay> customerDisplayProvider{
    "customerDisplayProvider", [](ServiceContainer& c) {
      return std::shared_ptr<CustomerDisplay>(std::make_shared<LinkedDisplay>(c.read(displayLinkProvider)));
    }};

const Provider<KitchenLink> kitchenLinkProvider{"kitchenLinkProvider", [](ServiceContainer& c) {
                                                  return std::shared_ptr<KitchenLink>(std::make_shared<RunKitchen>(c));
                                                }};

const Provider<SalePrintLink> salePrintLinkProvider{
    "salePrintLinkProvider",
    [](ServiceContainer& c) { return std::shared_ptr<SalePrintLink>(std::make_shared<BackgroundPrintLink>(c)); }};
