/*
 * Asks the cloud service whether this build is still accepted and turns the answer into what the
 * update gate shows. The provider makes one controller and starts it: the dismissed build is read
 * first, then a check runs, and later checks follow a return to the foreground or a request from
 * the page. A check that fails at any step leaves the earlier answer alone. Coroutines hold a
 * QPointer to the controller and test it after waiting, since the object may be gone by then.
 */
#include "features/home/application/app_update.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include <cmath>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/db/app_database.h"
#include "core/sync/http_sync_api.h"
#include "core/time/clock.h"
#include "features/auth/application/url_launcher.h"
#include "features/home/application/notices.h"
#include "features/home/application/plain_get.h"
#include "features/pos/application/customers/customer_detail_state.h"

namespace {

constexpr qint64 kResumeAfterMs = 6LL * 3600 * 1000;
const QString kDismissedKey = QStringLiteral("update.dismissed");

}  // namespace

// A missing or null "latest" or "url" leaves that field empty, while a wrong type rejects the
// whole answer. The two flags are milder: anything but a true boolean reads as false.
std::optional<AppUpdate> AppUpdate::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  AppUpdate out;
  const auto flag = [&](const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
  };
  out.required = flag("required");
  out.available = flag("available");
  if (const auto it = json.find("latest"); it != json.end() && !it->is_null()) {
    if (!it->is_number()) return std::nullopt;
    const double value = std::trunc(it->get<double>());
    // Below 9.0e15 a double still holds whole numbers exactly and fits a qint64, so the conversion
    // below is well defined. 120.9 becomes 120.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15) return std::nullopt;
    out.latest = it->is_number_integer() ? it->get<qint64>() : qint64(value);
  }
  if (const auto it = json.find("url"); it != json.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    out.url = QString::fromStdString(it->get<std::string>());
  }
  return out;
}

std::optional<QUrl> updateLink(const std::optional<QString>& url) { return serviceAddress(url, false); }

// A plain QCoreApplication has no such signal; nothing is connected then, and resumed() runs only
// when called directly.
AppUpdateController::AppUpdateController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), http_(std::make_unique<QNetworkAccessManager>()) {
  // The application's foreground state is the interface application's (Qt GUI); looked up by
  // name so that this layer stays without it.
  if (QCoreApplication* app = QCoreApplication::instance();
      app && app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >= 0)
    connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
            SLOT(applicationStateChanged(Qt::ApplicationState)));
}

AppUpdateController::~AppUpdateController() = default;

// The order of the tests is the rule: "required" comes first, so dismissing a build cannot hide
// it. With build 120 dismissed, an answer of 120 shows nothing and one of 121 brings the banner
// back.
QString AppUpdateController::outcome() const {
  if (!answer_) return QStringLiteral("none");
  if (answer_->required) return QStringLiteral("required");
  if (!answer_->available || !answer_->latest || answer_->latest == dismissedBuild_) return QStringLiteral("none");
  return QStringLiteral("banner");
}

QCoro::Task<void> AppUpdateController::start() {
  QPointer<AppUpdateController> self(this);
  std::optional<QString> stored;
  try {
    auto read = services_.database->readSetting(kDismissedKey);
    stored = co_await read;
  } catch (...) {
    // An unreadable setting counts as no dismissed build.
  }
  if (!self) co_return;
  bool ok = false;
  // Text that is not a number leaves ok false, which counts as no dismissed build, the same as a
  // missing setting.
  const qint64 build = stored ? stored->toLongLong(&ok) : 0;
  dismissedBuild_ = ok ? std::optional<qint64>(build) : std::nullopt;
  emit changed();
  auto checking = check();
  co_await checking;
}

QCoro::Task<void> AppUpdateController::check() {
  QPointer<AppUpdateController> self(this);
  // Before anything else, so that a failed attempt still counts for the six hours.
  lastCheckAtMs_ = services_.clock->nowMs();
  bool ok = false;
  // Without a numeric build number there is nothing to compare, so no request is sent.
  const qint64 build = services_.version.buildNumber.toLongLong(&ok);
  if (!ok) co_return;

  QUrl url(services_.base + QStringLiteral("/v1/app/version"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
  query.addQueryItem(QStringLiteral("build"), QString::number(build));
  url.setQuery(query);
  auto getting = plainGet(http_.get(), url, services_.deadline);
  const std::optional<PlainReply> reply = co_await getting;
  // self is tested first, because the members below may not be touched once the controller is
  // destroyed.
  if (!self || !reply || reply->status != 200) co_return;
  const auto json = parseJson(std::string_view(reply->body.constData(), size_t(reply->body.size())));
  if (!json) co_return;
  const auto answer = AppUpdate::fromJson(*json);
  if (!answer) co_return;
  answer_ = answer;
  emit changed();
}

QCoro::Task<void> AppUpdateController::dismiss() {
  if (!answer_ || !answer_->latest) co_return;
  QPointer<AppUpdateController> self(this);
  const qint64 build = *answer_->latest;
  // Set before the write, so outcome() stops offering this build at once; the setting keeps it for
  // the next start.
  dismissedBuild_ = build;
  auto write = services_.database->writeSetting(kDismissedKey, QString::number(build));
  co_await write;
  if (self) emit changed();
}

void AppUpdateController::resumed() {
  // The limit is inclusive: after an attempt at 08:00, a return at exactly 14:00 does nothing and
  // one a moment later checks. With no attempt yet, it checks straight away.
  if (lastCheckAtMs_ && services_.clock->nowMs() - *lastCheckAtMs_ <= kResumeAfterMs) return;
  runDetached(check());
}

void AppUpdateController::applicationStateChanged(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive) resumed();
}

void AppUpdateController::checkAgain() { runDetached(check()); }

void AppUpdateController::dismissBanner() { runDetached(dismiss()); }

// The address goes through updateLink again here, so a call made while hasLink is false opens
// nothing. The launcher may be null.
void AppUpdateController::openUpdate() {
  if (!answer_) return;
  if (const auto link = updateLink(answer_->url); link && services_.launcher) services_.launcher->open(*link);
}

AppUpdateController::Services appUpdateServices(ServiceContainer& c) {
  AppUpdateController::Services s;
  s.database = c.read(appDatabaseProvider);
  s.clock = c.read(clockProvider);
  s.launcher = c.read(chatLauncherProvider);
  s.base = cloudBaseAddress();
  s.version = *c.read(appVersionInfoProvider);
  return s;
}

// The first check runs detached, so reading the provider does not wait for the network; until an
// answer arrives the outcome is "none".
const Provider<AppUpdateController> appUpdateProvider{"appUpdateProvider", [](ServiceContainer& c) {
                                                        AppUpdateController::Services s = appUpdateServices(c);
                                                        auto controller = std::make_shared<AppUpdateController>(s);
                                                        runDetached(controller->start());
                                                        return controller;
                                                      }};

void UpdateGateState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // The controller is taken once, from the first services object that has a container. Later
  // changes of services keep it, and an object without a container leaves the way open for the
  // next one.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !controller_)
    controller_ = ref->read(appUpdateProvider);
  emit changed();
}
