/*
 * Keeps one receipt view in step with its inputs. show() stores the sale and its texts, follow()
 * holds the live loyalty queries of that sale and its customer, and rebuild() reads the current
 * settings and query values and puts a new view in place of the old one. Setting changes and query
 * updates all end in rebuild(), which returns at once until show() has stored a sale.
 */
#include "features/pos/application/ticket/sale_receipt.h"

#include "features/pos/application/ticket/sale_ticket.h"
#include "features/pos/data/loyalty_providers.h"
#include "features/stock/data/product_images.h"
#include "shared/printing/printer_config.h"
#include "shared/printing/ticket_layout.h"

SaleReceipt::SaleReceipt(ServiceContainer& ref, QObject* parent) : QObject(parent), ref_(ref) {
  auto onChange = [this] { rebuild(); };
  connect(ref.read(ticketLayoutProvider).get(), &StoredSettingController::changed, this, onChange);
  connect(ref.read(printerConfigProvider).get(), &StoredSettingController::changed, this, onChange);
  // follow() runs first because switching the scheme on or off decides whether a balance query
  // exists at all.
  connect(ref.read(loyaltyProvider).get(), &LoyaltyRulesController::changed, this, [this] {
    if (sale_) follow(*sale_);
    rebuild();
  });
}

void SaleReceipt::show(const SaleView& view, const QString& storeName, const std::vector<SaleRefund>& refunds,
                       const QString& interfaceLanguage) {
  sale_ = view;
  storeName_ = storeName;
  refunds_ = receiptRefundLines(refunds);
  // Keeps what stands before the first "_" or "-": "fr_FR" and "fr-FR" both give "fr". An empty
  // result leaves the language as it was.
  const QString language = interfaceLanguage.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
  if (!language.isEmpty()) language_ = language;
  follow(view);
  rebuild();
}

void SaleReceipt::follow(const SaleView& view) {
  // The same sale shown again keeps its running query and the value it already has. Assigning
  // points_ destroys the previous query, and its connection goes with it.
  if (followedSale_ != view.sale.id || !points_) {
    followedSale_ = view.sale.id;
    points_ = saleLoyaltyPointsProvider(ref_, view.sale.id);
    connect(points_.get(), &LiveQueryBase::updated, this, &SaleReceipt::rebuild);
  }
  // The balance only for a customer's sale while the scheme is on.
  const QString customer =
      view.sale.customerId && ref_.get(loyaltyProvider).enabled() ? *view.sale.customerId : QString();
  if (customer != followedCustomer_) {
    followedCustomer_ = customer;
    balance_.reset();
    if (!customer.isEmpty()) {
      balance_ = loyaltyBalanceProvider(ref_, customer);
      connect(balance_.get(), &LiveQueryBase::updated, this, &SaleReceipt::rebuild);
    }
  }
}

int SaleReceipt::width() const { return ref_.get(printerConfigProvider).value().paperMm == 58 ? 288 : 384; }

void SaleReceipt::rebuild() {
  if (!sale_) return;
  // A query that has no value yet counts as 0 points; its updated signal brings the real figure
  // through another rebuild.
  const qint64 earned = points_ && points_->value() ? *points_->value() : 0;
  std::optional<qint64> balance;
  if (balance_ && balance_->value()) balance = *balance_->value();
  const TicketLayout layout = ref_.get(ticketLayoutProvider).value();
  QString folder;
  if (auto images = ref_.read(productImagesProvider)) folder = images->folder();
  ReceiptView* old = view_;
  view_ =
      new ReceiptView(ReceiptData::of(*sale_, storeName_, refunds_).withLoyalty(earned, balance), layout,
                      ref_.get(printerConfigProvider).value().paperMm, ticketLogoFile(folder, layout), language_, this);
  // Listeners switch to the new view while the old one still exists; deleteLater() frees it once
  // control is back in the event loop.
  emit changed();
  if (old) old->deleteLater();
}
