#include "features/catalogue/application/catalogue_controller.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/db/audit_log.h"
#include "core/sync/http_sync_api.h"
#include "core/sync/sync_engine.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_api.h"
#include "features/cloud/application/cloud_sync.h"
#include "features/employees/application/app_lifecycle.h"
#include "features/employees/application/current_employee.h"

namespace {

QString cacheKey(const QString& tenant) { return QStringLiteral("catalogue.") + tenant; }

}  // namespace

bool CatalogueState::takesOrders() const {
  return linked && settings && settings->enabled && settings->slug && settings->orders;
}

std::optional<QString> CatalogueActor::who() const {
  if (employee && employee->value()) return employee->value()->name;
  if (auth) {
    if (const std::optional<AuthUser> user = signedInUser(*auth)) return user->fullName;
  }
  return std::nullopt;
}

void CatalogueActor::log(Tx& tx, const QString& action, const Json& details) const {
  Json all = Json::object();
  all["employee"] = employee && employee->value() ? Json(employee->value()->id) : Json(nullptr);
  const std::optional<QString> name = who();
  all["name"] = name ? Json(*name) : Json(nullptr);
  for (auto it = details.begin(); it != details.end(); ++it) all[it.key()] = it.value();
  AuditActor by;
  if (auth) {
    if (const std::optional<AuthUser> user = signedInUser(*auth)) {
      by.tenantId = user->tenantId;
      by.userId = user->id;
    }
  }
  writeAudit(tx, action, all, by, QDateTime::fromMSecsSinceEpoch(clock->nowMs()));
}

CatalogueController::CatalogueController(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services)) {
  if (s_.actor.auth) connect(s_.actor.auth.get(), &AuthController::changed, this, &CatalogueController::followAccount);
  if (s_.cloud) {
    cloudLinked_ = s_.cloud->linked();
    connect(s_.cloud.get(), &CloudSync::statusChanged, this, [this] {
      const bool now = s_.cloud->linked();
      const bool justLinked = now && !cloudLinked_;
      cloudLinked_ = now;
      if (justLinked && !tenant_.isEmpty()) runDetached(refresh());
    });
  }
  if (s_.lifecycle) {
    connect(s_.lifecycle.get(), &AppLifecycle::resumed, this, [this] {
      if (tenant_.isEmpty()) return;
      if (lastRefreshMs_ && s_.actor.clock->nowMs() - *lastRefreshMs_ <= kResumeGapMs) return;
      runDetached(refresh());
    });
  }
  followAccount();
}

CatalogueController::~CatalogueController() = default;

void CatalogueController::followAccount() {
  const std::optional<AuthUser> user = s_.actor.auth ? signedInUser(*s_.actor.auth) : std::nullopt;
  const QString tenant = user ? user->tenantId : QString();
  if (tenant == tenant_ && generation_ > 0) return;
  ++generation_;
  tenant_ = tenant;
  lastRefreshMs_.reset();
  // Told even when the state stays initial: the tenant changed.
  state_ = CatalogueState{};
  emit stateChanged();
  if (tenant_.isEmpty()) return;
  const quint64 generation = generation_;
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == generation_) runDetached(load(generation));
  });
}

void CatalogueController::setState(CatalogueState state) {
  if (state == state_) return;
  state_ = std::move(state);
  emit stateChanged();
}

QCoro::Task<void> CatalogueController::load(quint64 generation) {
  // The controller may be gone when an answer comes back.
  QPointer<CatalogueController> self(this);
  const QString tenant = tenant_;
  auto read = s_.database->readSetting(cacheKey(tenant));
  const std::optional<QString> cached = co_await read;
  if (!self || !current(generation, tenant)) co_return;
  if (cached) {
    // An unreadable copy is skipped: the read from the service replaces it.
    if (const std::optional<Json> json = parseJson(*cached); json && json->is_object()) {
      try {
        setState(CatalogueState{CatalogueSettings::fromJson(*json), true, std::nullopt});
      } catch (const CloudReplyError&) {
      }
    }
  }
  auto again = refresh();
  co_await again;
}

QCoro::Task<void> CatalogueController::refresh() {
  // The controller may be gone when an answer comes back.
  QPointer<CatalogueController> self(this);
  if (tenant_.isEmpty()) co_return;
  const quint64 generation = generation_;
  const QString tenant = tenant_;
  lastRefreshMs_ = s_.actor.clock->nowMs();
  auto asked = s_.engine->session();
  std::optional<CloudSession> session;
  session = co_await asked;
  if (!self || !current(generation, tenant)) co_return;
  if (!session) {
    setState(CatalogueState{state_.settings, false, std::nullopt});
    co_return;
  }
  try {
    auto read = s_.api->read(session->token);
    const CatalogueSettings settings = co_await read;
    if (self && current(generation, tenant)) keep(settings);
  } catch (const CloudException& e) {
    if (self && current(generation, tenant)) setState(CatalogueState{state_.settings, true, e.code()});
  }
}

void CatalogueController::keep(const CatalogueSettings& settings) {
  if (tenant_.isEmpty()) return;
  setState(CatalogueState{settings, true, std::nullopt});
  runDetached(s_.database->writeSetting(cacheKey(tenant_), writeJson(settings.toJson())));
}

QCoro::Task<std::optional<QString>> CatalogueController::save(CatalogueSettings settings) {
  // The controller may be gone when an answer comes back.
  QPointer<CatalogueController> self(this);
  const quint64 generation = generation_;
  const QString tenant = tenant_;
  const std::optional<QString> oldSlug = state_.settings ? state_.settings->slug : std::nullopt;
  auto asked = s_.engine->session();
  std::optional<CloudSession> session;
  session = co_await asked;
  if (!self) co_return QStringLiteral("not_linked");
  if (!session) co_return QStringLiteral("not_linked");
  CatalogueSettings saved;
  try {
    auto sent = s_.api->save(session->token, std::move(settings), s_.actor.who());
    saved = co_await sent;
  } catch (const CloudException& e) {
    co_return e.code();
  }
  if (self && current(generation, tenant)) keep(saved);
  Json details = Json::object();
  details["slug"] = saved.slug ? Json(*saved.slug) : Json(nullptr);
  details["enabled"] = saved.enabled;
  details["orders"] = saved.orders;
  details["delivery"] = saved.delivery;
  if (oldSlug && oldSlug != saved.slug) details["oldSlug"] = *oldSlug;
  const CatalogueActor actor = s_.actor;
  const std::shared_ptr<CloudSync> cloud = s_.cloud;
  auto logged = s_.database->transaction<void>([actor, details](Tx& tx) { actor.log(tx, "catalogue.saved", details); });
  co_await logged;
  if (cloud) cloud->syncNow();
  co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> CatalogueController::isFree(QString slug) {
  auto asked = s_.engine->session();
  std::optional<CloudSession> session;
  session = co_await asked;
  if (!session) co_return std::nullopt;
  try {
    auto sent = s_.api->isFree(session->token, std::move(slug));
    const bool free = co_await sent;
    co_return free;
  } catch (const CloudException&) {
    co_return std::nullopt;
  }
}

QCoro::Task<void> CatalogueController::setShown(std::vector<QString> ids, bool shown) {
  if (ids.empty()) co_return;
  const qint64 nowSeconds = s_.actor.clock->nowSeconds();
  const CatalogueActor actor = s_.actor;
  auto written = s_.database->transaction<void>([ids, shown, nowSeconds, actor](Tx& tx) {
    for (std::size_t from = 0; from < ids.size(); from += kShownChunk) {
      const std::size_t to = std::min(ids.size(), from + kShownChunk);
      QString marks;
      SqlParams params{qint64(shown), nowSeconds, qint64(shown)};
      for (std::size_t i = from; i < to; ++i) {
        marks += i == from ? QStringLiteral("?") : QStringLiteral(",?");
        params.emplace_back(ids[i]);
      }
      // Rows already at the wanted value keep their time, so sync queues nothing for them.
      tx.execute(
          QStringLiteral("UPDATE products SET in_catalogue = ?, updated_at = ? WHERE in_catalogue <> ? AND id IN (") +
              marks + u')',
          params);
    }
    Json details = Json::object();
    details["count"] = qint64(ids.size());
    if (ids.size() <= 20) {
      Json list = Json::array();
      for (const QString& id : ids) list.push_back(id);
      details["products"] = std::move(list);
    }
    actor.log(tx, shown ? QStringLiteral("catalogue.show") : QStringLiteral("catalogue.hide"), details);
  });
  co_await written;
}

const Provider<CatalogueController> catalogueProvider{
    "catalogueProvider", [](ServiceContainer& c) {
      CatalogueController::Services s;
      s.api = c.read(catalogueApiProvider);
      s.engine = c.read(syncEngineProvider);
      s.database = c.read(appDatabaseProvider);
      s.actor = CatalogueActor{c.read(authControllerProvider), c.read(currentEmployeeProvider), c.read(clockProvider)};
      s.cloud = c.read(cloudSyncProvider);
      s.lifecycle = c.read(appLifecycleProvider);
      return std::make_shared<CatalogueController>(std::move(s));
    }};
