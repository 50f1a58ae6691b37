/*
 * Reads one stored setting in a coroutine and sends the router to the customer display when the
 * value is exactly "1"; a missing or different value leaves the page alone.
 */
#include "features/auth/application/welcome_page_state.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/router/router.h"

WelcomePageState::WelcomePageState(std::shared_ptr<AppDatabase> database, Router* router, QObject* parent)
    : QObject(parent), database_(std::move(database)), router_(router) {}

WelcomePageState::~WelcomePageState() = default;

void WelcomePageState::shown() { runDetached(resumeDisplay()); }

QCoro::Task<void> WelcomePageState::resumeDisplay() {
  // The page can be destroyed while the read is pending, so the guard is tested before router_ is
  // used.
  QPointer<WelcomePageState> self(this);
  auto read = database_->readSetting(QStringLiteral("display.on"));
  const std::optional<QString> on = co_await read;
  if (!self || on != QStringLiteral("1")) co_return;
  router_->go(QStringLiteral("/display"));
}
