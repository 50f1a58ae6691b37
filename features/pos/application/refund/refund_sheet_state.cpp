/*
 * Works out what can still be refunded on one sale, holds the user's choices and records the
 * refund. The free functions do the arithmetic and choose the ways back from plain values; the
 * object feeds them its live sale view, the quantities earlier refunds took, and the quantities
 * chosen so far. follow() needs both a container and a sale id before it starts the two reads, and
 * the sheet counts as loaded only once both have answered. Lists, amounts and labels are computed
 * on demand from the fields, so one changed signal is enough to refresh them.
 */
#include "features/pos/application/refund/refund_sheet_state.h"

#include <QtCore/QLocale>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"
#include "l10n/app_localizations.h"

namespace {

const QString kCredit = QStringLiteral("credit");

// A sale with a customer and a payment on credit may be refunded by taking it off the debt.
bool offersDebt(const SaleView& view) {
  // The missing customer id is tested first, so a credit payment alone never offers the debt. A
  // sale without payments gives false.
  return view.sale.customerId && std::any_of(view.payments.begin(), view.payments.end(),
                                             [](const SalePayment& p) { return p.kind == kCredit; });
}

}  // namespace

std::vector<PaymentMethod> refundWaysOf(const SaleView& view, const std::vector<PaymentMethod>& methods) {
  std::vector<PaymentMethod> ways;
  if (offersDebt(view)) {
    for (const SalePayment& p : view.payments) {
      if (p.kind != kCredit) continue;
      // Put together from the payment itself rather than looked up in methods, so it is offered
      // even when the list passed in does not hold that method.
      PaymentMethod debt;
      debt.id = p.methodId;
      debt.name = p.methodName;
      debt.kind = kCredit;
      debt.createdAt = view.sale.createdAt;
      debt.updatedAt = view.sale.createdAt;
      debt.tenantId = view.sale.tenantId;
      debt.sortOrder = 0;
      debt.isActive = true;
      ways.push_back(debt);
      // One debt option is enough: a sale with several credit payments would otherwise show it
      // several times.
      break;
    }
  }
  // The methods must come after the debt, because defaultRefundWay() and ways() recognise the debt
  // by its place at the front.
  ways.insert(ways.end(), methods.begin(), methods.end());
  return ways;
}

std::optional<PaymentMethod> defaultRefundWay(const SaleView& view, const std::vector<PaymentMethod>& ways) {
  // front() on an empty vector is undefined, so this comes before both uses of it. Without a way,
  // canConfirm() stays false.
  if (ways.empty()) return std::nullopt;
  // The debt option, when offered, is the first way.
  if (offersDebt(view)) return ways.front();
  for (const PaymentMethod& m : ways)
    if (parsePaymentKind(m.kind) == PaymentKind::cash) return m;
  return ways.front();
}

qint64 refundLeftOf(const SaleLine& line, const QMap<QString, qint64>& refunded) {
  // A line missing from the map reads as 0 refunded and keeps its whole quantity. The floor at 0
  // keeps a negative remainder away from the callers.
  return std::max<qint64>(0, line.qtyMilli - refunded.value(line.id));
}

qint64 steppedQuantity(qint64 current, qint64 step, qint64 left) {
  // std::clamp needs its upper bound to be at least the lower one, hence the inner max. With 750
  // left, a step of 1000 from 0 stops at 750, and a step of -1000 from there stops at 0.
  return std::clamp<qint64>(current + step, 0, std::max<qint64>(0, left));
}

qint64 refundAmountOf(const SaleView& view, const QMap<QString, qint64>& refunded,
                      const QMap<QString, qint64>& quantities) {
  // As the engine works it out: cumulative over the earlier refunds, so that refunding a sale
  // in several steps pays back exactly what refunding it at once would.
  qint64 earlier = 0;
  qint64 gross = 0;
  for (const SaleLine& line : view.lines) {
    const qint64 already = refunded.value(line.id);
    // Every line counts here, also those not chosen now, since the ticket discount is spread over
    // the sum of all that was refunded.
    earlier = (Money(earlier) + Money(SaleMath::refundLineAmount(line, 0, already))).centimes();
    const qint64 q = quantities.value(line.id);
    // Passing the quantity already refunded lets the line's rounding continue from the earlier
    // refunds instead of starting again at zero.
    if (q > 0) gross = (Money(gross) + Money(SaleMath::refundLineAmount(line, already, q))).centimes();
  }
  // With 1000 refunded earlier and 9000 chosen on a sale of 10000 sold for 9000, the cumulative
  // share is 9000, the earlier one 900, and the result 8100.
  return SaleMath::refundTotal(earlier, gross, view.sale.total, view.sale.subtotal);
}

RefundSheetState::RefundSheetState(QObject* parent) : QObject(parent) {}

RefundSheetState::~RefundSheetState() = default;

void RefundSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The container is taken once, from the first services object that has one, so the connection in
  // attach() is not made twice through this path.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void RefundSheetState::attach(ServiceContainer& ref) {
  // Only a pointer is kept, so the container must stay alive as long as this object uses it.
  ref_ = &ref;
  connect(ref.read(paymentMethodsProvider).get(), &SignedInQueryBase::changed, this, &RefundSheetState::changed);
  follow();
}

void RefundSheetState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

void RefundSheetState::setSaleId(const QString& saleId) {
  // A repeated id stops here; going on would clear the quantities the user has chosen.
  if (saleId == saleId_) return;
  saleId_ = saleId;
  follow();
}

void RefundSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

void RefundSheetState::follow() {
  // Dropping the old query also ends its connection, so a late update of the previous sale cannot
  // fill view_ again.
  sale_.reset();
  view_.reset();
  refunded_.reset();
  quantities_.clear();
  if (ref_ && !saleId_.isEmpty()) {
    sale_ = saleProvider(*ref_, saleId_);
    connect(sale_.get(), &LiveQueryBase::updated, this, [this] {
      // A failed query and a sale that was not found both leave view_ empty, which makes loaded()
      // false. Chosen quantities survive an update of the same sale.
      view_ = sale_->error().isEmpty() && sale_->value() ? *sale_->value() : std::optional<SaleView>();
      emit changed();
    });
    runDetached(load(saleId_));
  }
  emit changed();
}

// The id is taken by value: the coroutine outlives the call and compares its own copy with saleId_
// after the wait.
QCoro::Task<void> RefundSheetState::load(QString saleId) {
  QPointer<RefundSheetState> self(this);
  auto read = ref_->get(saleServiceProvider).refundedQty(saleId);
  QMap<QString, qint64> refunded = co_await read;
  // Applied only while the sheet is open for that sale.
  if (!self || !onScreen_ || saleId != saleId_) co_return;
  refunded_ = std::move(refunded);
  emit changed();
}

// The pointer leads into view_ and is valid only until the next update replaces it, so use it at
// once and do not keep it.
const SaleLine* RefundSheetState::lineOf(const QString& id) const {
  if (!view_) return nullptr;
  for (const SaleLine& line : view_->lines)
    if (line.id == id) return &line;
  return nullptr;
}

bool RefundSheetState::allRefunded() const {
  // Unknown is not the same as fully refunded, so this is false until both reads are in. A loaded
  // sale without lines counts as fully refunded.
  if (!loaded()) return false;
  return std::none_of(view_->lines.begin(), view_->lines.end(),
                      [&](const SaleLine& l) { return refundLeftOf(l, *refunded_) > 0; });
}

QVariantList RefundSheetState::lines() const {
  QVariantList rows;
  if (!loaded()) return rows;
  const MoneyFormatter money(language_);
  for (const SaleLine& line : view_->lines) {
    const qint64 left = refundLeftOf(line, *refunded_);
    if (left < 1) continue;
    const qint64 q = quantities_.value(line.id);
    rows << QVariantMap{
        {QStringLiteral("id"), line.id},
        {QStringLiteral("name"), line.name},
        {QStringLiteral("left"), Qty::format(left) + QStringLiteral(" × ") + money.format(line.unitPrice)},
        {QStringLiteral("chosen"), Qty::format(q)},
        {QStringLiteral("canLess"), q != 0},
        {QStringLiteral("canMore"), q < left}};
  }
  return rows;
}

std::vector<PaymentMethod> RefundSheetState::offeredWays() const {
  if (!view_ || !ref_) return {};
  return refundWaysOf(*view_, ref_->get(paymentMethodsProvider).value());
}

std::optional<PaymentMethod> RefundSheetState::chosenWay() const {
  // The user's pick wins over the default. It is held as a copy because offeredWays() builds a new
  // vector at each call.
  if (picked_) return picked_;
  if (!view_) return std::nullopt;
  return defaultRefundWay(*view_, offeredWays());
}

QVariantList RefundSheetState::ways() const {
  QVariantList rows;
  if (!loaded() || allRefunded()) return rows;
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  const std::optional<PaymentMethod> chosen = chosenWay();
  const std::vector<PaymentMethod> ways = offeredWays();
  for (std::size_t i = 0; i < ways.size(); ++i) {
    const bool debt = i == 0 && offersDebt(*view_);
    rows << QVariantMap{{QStringLiteral("id"), ways[i].id},
                        {QStringLiteral("label"), debt ? l->refundToDebt() : ways[i].name},
                        {QStringLiteral("selected"), chosen && chosen->id == ways[i].id}};
  }
  return rows;
}

void RefundSheetState::setReason(const QString& reason) {
  if (reason == reason_) return;
  reason_ = reason;
  emit changed();
}

qint64 RefundSheetState::amount() const {
  if (!loaded()) return 0;
  return refundAmountOf(*view_, *refunded_, quantities_);
}

// The chosen quantities at full unit price, before discounts: two pieces at 1000 give 2000.
// canConfirm() uses it to tell whether something is chosen, while amount() is what is paid back.
qint64 RefundSheetState::gross() const {
  if (!view_) return 0;
  qint64 sum = 0;
  for (const SaleLine& line : view_->lines)
    sum = (Money(sum) + Money(Qty::value(quantities_.value(line.id), line.unitPrice))).centimes();
  return sum;
}

QString RefundSheetState::confirmLabel() const {
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  return l->refundConfirm(MoneyFormatter(language_).format(amount()));
}

bool RefundSheetState::canConfirm() const { return loaded() && chosenWay().has_value() && gross() != 0; }

void RefundSheetState::step(const QString& lineId, int by) {
  const SaleLine* line = lineOf(lineId);
  if (!line || !refunded_ || busy_) return;
  const qint64 next = steppedQuantity(quantities_.value(lineId), qint64(by), refundLeftOf(*line, *refunded_));
  // At either bound the quantity does not move, and no signal is sent.
  if (next == quantities_.value(lineId)) return;
  quantities_[lineId] = next;
  emit changed();
}

void RefundSheetState::refundAll() {
  if (!loaded() || busy_) return;
  // Replaces quantities already stepped instead of adding to them; a line with nothing left gets
  // 0.
  for (const SaleLine& line : view_->lines) quantities_[line.id] = refundLeftOf(line, *refunded_);
  emit changed();
}

void RefundSheetState::chooseWay(const QString& id) {
  for (const PaymentMethod& m : offeredWays()) {
    if (m.id != id) continue;
    picked_ = m;
    emit changed();
    return;
  }
}

void RefundSheetState::confirm() { runDetached(confirming()); }

QCoro::Task<void> RefundSheetState::confirming() {
  // canConfirm() also guarantees that chosenWay() has a value, which is dereferenced below. busy_
  // is set before the first wait, so a second tap during the write returns here.
  if (busy_ || !ref_ || !canConfirm()) co_return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) co_return;
  const PaymentMethod method = *chosenWay();
  // Every line of the sale in its order, zeros included: the engine leaves those out.
  std::vector<std::pair<QString, qint64>> quantities;
  for (const SaleLine& line : view_->lines) quantities.emplace_back(line.id, quantities_.value(line.id));
  busy_ = true;
  error_.clear();
  emit changed();
  QPointer<RefundSheetState> self(this);
  // Looked up before the wait, so the texts are in the language the sheet had when the user
  // confirmed.
  const std::unique_ptr<AppLocalizations> l = lookupAppLocalizations(QLocale(language_));
  QString failure;
  try {
    auto write = ref_->get(saleServiceProvider).refund(*user, method, quantities, reason_, saleId_);
    co_await write;
  } catch (const SaleException& e) {
    failure = e.code() == SaleErrorCode::refundExceedsCredit ? l->refundExceedsCredit() : l->errorUnknown();
  } catch (const std::exception& e) {
    logNote(QStringLiteral("Refund failed: ") + QString::fromUtf8(e.what()));
    failure = l->errorUnknown();
  }
  if (!self || !onScreen_) co_return;
  busy_ = false;
  error_ = failure;
  emit changed();
  // Sent only on success. After a failure the chosen quantities are still there, so the user can
  // adjust them and confirm again.
  if (failure.isEmpty()) emit done(l->refundDone());
}
