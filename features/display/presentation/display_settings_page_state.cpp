/*
 * Builds the settings page's state once from the service container and hands it its dependencies
 * as callbacks. The first services object with a container creates page_, announces it and starts
 * its first load. When the state asks for the settings permission, the call comes back here
 * through a guarded pointer, goes to question_, may reach QML as permissionWanted, and is settled
 * by answerPermission.
 */
#include "features/display/presentation/display_settings_page_state.h"

#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/sync/sync_engine.h"
#include "features/employees/application/permission_checks.h"
#include "features/pos/application/display_link.h"
#include "shared/files/file_exchange.h"
#include "shared/printing/ticket_layout.h"

// Runs while question_ still exists, since members are destroyed after this body.
DisplaySettingsPageState::~DisplaySettingsPageState() { answerPermission(false); }

void DisplaySettingsPageState::setServices(QObject* services) {
  // Once page_ exists its services are fixed. Services without a container leave it null, so a
  // later object can still create it.
  if (services == services_ || page_) return;
  services_ = services;
  ServiceContainer* ref = ServiceScope::containerOf(services);
  if (!ref) {
    emit servicesChanged();
    return;
  }
  DisplaySettingsState::Services s;
  s.api = ref->read(displayApiProvider);
  // The container outlives the pages it serves.
  s.session = [ref] { return ref->read(syncEngineProvider)->session(); };
  s.setActive = [ref](bool on) { ref->read(displayLinkProvider)->setActive(on); };
  s.ticketLogo = [ref]() -> QCoro::Task<QString> {
    auto loading = loadedTicketLayout(ref->read(ticketLayoutProvider));
    const TicketLayout layout = co_await loading;
    co_return layout.logo;
  };
  s.pickPaths = [ref](QStringList extensions, bool several) -> QCoro::Task<QStringList> {
    auto picking = ref->read(fileExchangeProvider)->pickPaths(std::move(extensions), several);
    co_return co_await picking;
  };
  s.fetchFile = [ref](QString token, QString name) -> QCoro::Task<std::optional<QByteArray>> {
    auto fetching = ref->read(syncApiProvider)->getFile(std::move(token), std::move(name));
    co_return co_await fetching;
  };
  QPointer<DisplaySettingsPageState> self(this);
  // The callback holds a guarded pointer, so a call after this object is gone is refused.
  s.allowSettings = [self]() -> QCoro::Task<bool> {
    if (!self) co_return false;
    auto asking = self->allowSettings();
    co_return co_await asking;
  };
  s.clock = ref->read(clockProvider);
  page_ = std::make_unique<DisplaySettingsState>(std::move(s));
  // Announced before the load starts, so bindings to page can already follow its progress.
  emit servicesChanged();
  page_->reload();
}

QCoro::Task<bool> DisplaySettingsPageState::allowSettings() {
  ServiceContainer* ref = ServiceScope::containerOf(services_);
  if (!ref) co_return false;
  QPointer<DisplaySettingsPageState> self(this);
  auto asked = question_.ask(*ref, Permission::settings, [self](const QString& name) {
    if (self) emit self->permissionWanted(name);
  });
  const bool granted = co_await asked;
  // The object may go while the question is open; self is tested after the wait, and a yes without
  // it counts as no.
  co_return self&& granted;
}

void DisplaySettingsPageState::answerPermission(bool allowed) { question_.answer(allowed); }
