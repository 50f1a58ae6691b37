/*
 * Serves the tables setup page: hands the view the list it watches and sends its edits to the
 * repository. The services must arrive first, through setServices or attach; until then the list
 * is empty and the edits do nothing. An edit also needs a signed-in user and runs detached through
 * written(), so the caller gets no result back and a failure arrives as a notice.
 */
#include "features/pos/application/cafe/tables_setup_state.h"

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/diagnostics/crash_log.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "features/pos/application/cafe_providers.h"
#include "features/pos/data/cafe_repository.h"
#include "l10n/app_localizations.h"

// " 12 " gives 12, "250" is held at 100, "-3" is raised to 0, and "2.5" or an empty text gives 0,
// which add() takes as nothing to do.
qint64 tablesCountOf(const QString& text) {
  bool ok = false;
  const qint64 count = text.trimmed().toLongLong(&ok);
  return ok ? std::clamp<qint64>(count, 0, 100) : 0;
}

TablesSetupState::TablesSetupState(QObject* parent) : QObject(parent) {}

TablesSetupState::TablesSetupState(ServiceContainer& ref, QObject* parent) : QObject(parent) { attach(ref); }

void TablesSetupState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The first container found is kept, so a later services object does not connect the list's
  // signal a second time.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void TablesSetupState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  connect(ref.read(diningTablesProvider).get(), &SignedInQueryBase::changed, this, &TablesSetupState::changed);
  emit changed();
}

QVariantList TablesSetupState::tables() const {
  if (!ref_) return {};
  QVariantList out;
  for (const DiningTable& t : ref_->get(diningTablesProvider).value())
    out.push_back(QVariantMap{{QStringLiteral("id"), t.id},
                              {QStringLiteral("name"), t.name},
                              {QStringLiteral("area"), t.area.value_or(QString())}});
  return out;
}

namespace {
// The reverse of tables(), which shows a missing area as an empty text.
std::optional<QString> areaOf(const QString& text) {
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
}  // namespace

void TablesSetupState::add(const QString& count, const QString& prefix, const QString& area) {
  const qint64 n = tablesCountOf(count);
  if (!ref_ || n == 0) return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (user) runDetached(written(ref_->get(cafeRepositoryProvider).addTables(*user, areaOf(area), n, prefix)));
}

void TablesSetupState::save(const QString& id, const QString& name, const QString& area) {
  // The trimming serves this check alone: the name goes to the repository as typed.
  if (!ref_ || trimWhiteSpace(name).isEmpty()) return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (user) runDetached(written(ref_->get(cafeRepositoryProvider).updateTable(*user, id, areaOf(area), name)));
}

void TablesSetupState::remove(const QString& id) {
  if (!ref_) return;
  const std::optional<AuthUser> user = signedInUser(ref_->get(authControllerProvider));
  if (user) runDetached(written(ref_->get(cafeRepositoryProvider).removeTable(*user, id)));
}

QCoro::Task<void> TablesSetupState::written(QCoro::Task<void> write) {
  // The page may be destroyed while the write is pending, so the object is reached through a
  // guarded pointer afterwards.
  QPointer<TablesSetupState> self(this);
  try {
    co_await write;
    co_return;
  } catch (const std::exception&) {
    logUncaught(std::current_exception());
  }
  if (self)
    emit self->notice(
        QVariantMap{{QStringLiteral("text"), lookupAppLocalizations(QLocale(self->language_))->errorUnknown()},
                    {QStringLiteral("tone"), QStringLiteral("problem")}});
}
