/*
 * Lists the store's payment methods, switches them on and off, and holds the fields of an editor
 * that adds or renames one. Reads come from the shared query of all methods, whose changes are
 * passed on as changed(); writes go to the sale service under the signed-in user's tenant. An edit
 * runs from edit(), which fills the fields, through the setters to finishEdit(), which writes
 * them.
 */
#include "features/pos/application/settings/payment_methods_page_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/sale_providers.h"
#include "features/pos/data/sale_service.h"

PaymentMethodsPageState::PaymentMethodsPageState(QObject* parent) : QObject(parent) {}

void PaymentMethodsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Attaches only once: a later services object is stored, but the first container found stays in
  // use and its query is not connected twice.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void PaymentMethodsPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(allPaymentMethodsProvider).get(), &SignedInQueryBase::changed, this,
          &PaymentMethodsPageState::changed);
  emit changed();
}

QVariantList PaymentMethodsPageState::rows() const {
  QVariantList rows;
  if (!ref_) return rows;
  for (const PaymentMethod& m : ref_->get(allPaymentMethodsProvider).value())
    rows << QVariantMap{{QStringLiteral("id"), m.id},
                        {QStringLiteral("name"), m.name},
                        {QStringLiteral("kind"), paymentKindName(parsePaymentKind(m.kind))},
                        {QStringLiteral("active"), m.isActive}};
  return rows;
}

void PaymentMethodsPageState::setActive(const QString& id, bool active) {
  if (!ref_) return;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  if (!user) return;
  // No name is passed, so the call carries only the new active flag.
  runDetached(ref_->get(saleServiceProvider).updateMethod(user->tenantId, id, std::nullopt, active));
}

// An empty or unknown id leaves the editor blank with the kind "other", and finishing() then adds
// a new method.
void PaymentMethodsPageState::edit(const QString& id) {
  editingId_.clear();
  editorName_.clear();
  editorKind_ = PaymentKind::other;
  if (ref_ && !id.isEmpty()) {
    for (const PaymentMethod& m : ref_->get(allPaymentMethodsProvider).value()) {
      if (m.id != id) continue;
      editingId_ = m.id;
      editorName_ = m.name;
      editorKind_ = parsePaymentKind(m.kind);
    }
  }
  emit editorChanged();
}

void PaymentMethodsPageState::setEditorName(const QString& name) {
  if (name == editorName_) return;
  editorName_ = name;
  emit editorChanged();
}

void PaymentMethodsPageState::setEditorKind(const QString& kind) {
  // Only a new method chooses its kind, and only among the kinds offered.
  if (!editorNew() || !editorKinds().contains(kind)) return;
  editorKind_ = parsePaymentKind(kind);
  emit editorChanged();
}

QStringList PaymentMethodsPageState::editorKinds() {
  QStringList kinds;
  for (PaymentKind k :
       {PaymentKind::cash, PaymentKind::card, PaymentKind::transfer, PaymentKind::cheque, PaymentKind::other})
    kinds << paymentKindName(k);
  return kinds;
}

void PaymentMethodsPageState::finishEdit(bool confirmed) { runDetached(finishing(confirmed)); }

QCoro::Task<bool> PaymentMethodsPageState::finishing(bool confirmed) {
  // The fields are copied before the first co_await and the page is not touched after it, so
  // opening another edit meanwhile cannot change what is written.
  const QString name = trimWhiteSpace(editorName_);
  const QString id = editingId_;
  const PaymentKind kind = editorKind_;
  ServiceContainer* ref = ref_;
  if (!confirmed || name.isEmpty() || !ref) co_return false;
  const std::optional<AuthUser> user = ref->get(authControllerProvider).currentUser();
  if (!user) co_return false;
  SaleService& sales = ref->get(saleServiceProvider);
  if (id.isEmpty()) {
    auto add = sales.addMethod(user->tenantId, name, kind);
    co_await add;
  } else {
    // The kind is not sent, since an existing method keeps the one it was created with.
    auto update = sales.updateMethod(user->tenantId, id, name);
    co_await update;
  }
  co_return true;
}
