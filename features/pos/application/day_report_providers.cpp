/*
 * Builds both providers from one template: each runs a live query of the sale service for the
 * signed-in user's store and the active register's id. SignedInValue deals with the account, while
 * a connection made here restarts the value when the register id differs from the last one seen.
 */
#include "features/pos/application/day_report_providers.h"

#include "features/pos/data/sale_service.h"
#include "features/registers/application/register_state.h"

namespace {

std::optional<QString> registerIdOf(const ActiveRegister& active) {
  if (!active.value()) return std::nullopt;
  return active.value()->id;
}

// A value of the scope that starts over whenever the active register becomes another one.
template <class T>
std::shared_ptr<SignedInValue<T>> scoped(
    ServiceContainer& c,
    std::function<std::unique_ptr<LiveQuery<T>>(const SaleService&, const QString&, const std::optional<QString>&)>
        watch) {
  const std::shared_ptr<SaleService> service = c.read(saleServiceProvider);
  const std::shared_ptr<ActiveRegister> active = c.read(activeRegisterProvider);
  // The register id is worked out each time the callback runs, so a restarted query takes the
  // register active at that moment.
  auto value = std::make_shared<SignedInValue<T>>(
      c.read(authControllerProvider),
      [service, active, watch](const AuthUser& user) { return watch(*service, user.storeId, registerIdOf(*active)); });
  auto shown = std::make_shared<std::optional<QString>>(registerIdOf(*active));
  // The value is captured as a bare pointer because it is also the connection's context: Qt drops
  // the connection when it is destroyed. The last id sits behind a shared pointer so that it
  // survives from one signal to the next.
  QObject::connect(active.get(), &ActiveRegister::changed, value.get(), [v = value.get(), a = active.get(), shown] {
    std::optional<QString> now = registerIdOf(*a);
    // A register renamed is still the same scope.
    if (now == *shown) return;
    *shown = std::move(now);
    v->startOver();
  });
  return value;
}

}  // namespace

const Provider<SignedInValue<OpenPeriod>> openPeriodProvider{
    "openPeriodProvider", [](ServiceContainer& c) {
      return scoped<OpenPeriod>(c, [](const SaleService& s, const QString& store, const std::optional<QString>& reg) {
        return s.watchOpenPeriod(store, reg);
      });
    }};

const Provider<SignedInValue<std::vector<DayClosure>>> closuresProvider{
    "closuresProvider", [](ServiceContainer& c) {
      return scoped<std::vector<DayClosure>>(
          c, [](const SaleService& s, const QString& store, const std::optional<QString>& reg) {
            return s.watchClosures(store, reg);
          });
    }};
