/*
 * Connects the stock document form to the suppliers and the payment methods of the till. The form
 * gets plain callbacks: one lists the methods in its own type, the other pays through the supplier
 * repository. Both share the method list read from the container.
 */
#include "document_form_glue.h"

#include <stdexcept>

#include "features/pos/application/sale_providers.h"
#include "features/suppliers/data/supplier_repository.h"

namespace {

// A supplier payment in the method chosen, as stored: its name and kind go on the payment row.
// Its own frame keeps what it was handed (never the lambda that calls it).
QCoro::Task<void> paySupplier(std::shared_ptr<SupplierRepository> suppliers,
                              std::shared_ptr<SignedInList<PaymentMethod>> methods, AuthUser user, qint64 amount,
                              FormPaymentMethod chosen, QString supplierId, QString note) {
  std::optional<PaymentMethod> method;
  // Looked up again by id when paying, because the list may have changed since the form showed it.
  // A method no longer there ends the payment with an exception, before the repository is called.
  for (const PaymentMethod& m : methods->value())
    if (m.id == chosen.id) method = m;
  if (!method) throw std::runtime_error("the payment method is no longer active");
  auto paying = suppliers->pay(std::move(user), amount, *method, std::move(supplierId), std::move(note));
  co_await paying;
}

}  // namespace

BoundDocumentFormPageState::BoundDocumentFormPageState(QObject* parent) : DocumentFormPageState(parent) {}

FormServices BoundDocumentFormPageState::formServices(ServiceContainer& container) {
  std::shared_ptr<SupplierRepository> suppliers = container.read(supplierRepositoryProvider);
  std::shared_ptr<SignedInList<PaymentMethod>> methods = container.read(paymentMethodsProvider);
  FormServices services;
  services.methodsSource = methods;
  // Reads the list at the time of the call, so methods that arrive after the form was set up are
  // included.
  services.paymentMethods = [methods] {
    std::vector<FormPaymentMethod> out;
    for (const PaymentMethod& m : methods->value()) out.push_back({m.id, m.name, m.kind});
    return out;
  };
  services.pay = [suppliers, methods](AuthUser user, qint64 amount, FormPaymentMethod chosen, QString supplierId,
                                      QString note) {
    return paySupplier(suppliers, methods, std::move(user), amount, std::move(chosen), std::move(supplierId),
                       std::move(note));
  };
  return services;
}
