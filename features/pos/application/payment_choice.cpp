/*
 * Narrows the stored payment methods to active ones other than credit, settles which one is
 * chosen, and turns both into chip rows. The rows take their pick from chosenPaymentMethod, so the
 * marked chip agrees with the method a caller gets for the same list and id.
 */
#include "features/pos/application/payment_choice.h"

#include "features/pos/application/sale_providers.h"
#include "features/pos/domain/pos_models.h"

std::vector<PaymentMethod> offeredPaymentMethods(ServiceContainer* ref) {
  std::vector<PaymentMethod> out;
  if (!ref) return out;
  for (const PaymentMethod& m : ref->get(paymentMethodsProvider).value())
    if (m.isActive && parsePaymentKind(m.kind) != PaymentKind::credit) out.push_back(m);
  return out;
}

std::optional<PaymentMethod> chosenPaymentMethod(const std::vector<PaymentMethod>& offered, const QString& chosenId) {
  for (const PaymentMethod& m : offered)
    if (m.id == chosenId) return m;
  // An id that is no longer offered, such as a method since deactivated, ends up here.
  if (!offered.empty()) return offered.front();
  return std::nullopt;
}

QVariantList paymentMethodChips(const std::vector<PaymentMethod>& offered, const QString& chosenId) {
  QVariantList rows;
  const std::optional<PaymentMethod> pick = chosenPaymentMethod(offered, chosenId);
  for (const PaymentMethod& m : offered)
    rows << QVariantMap{{QStringLiteral("id"), m.id},
                        {QStringLiteral("name"), m.name},
                        {QStringLiteral("chosen"), pick && pick->id == m.id}};
  return rows;
}
