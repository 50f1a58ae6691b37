/*
 * Settles a permission at once or suspends the caller on a promise, which a later answer, a newer
 * question or the destructor completes.
 */
#include "features/employees/application/permission_prompt.h"

#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

QCoro::Task<bool> PermissionPrompt::allowed(std::function<PermissionAnswer(Permission)> decide, Permission permission,
                                            std::function<void(const QString&)> ask) {
  switch (decide ? decide(permission) : PermissionAnswer::allowed) {
    case PermissionAnswer::allowed:
      co_return true;
    case PermissionAnswer::refused:
      co_return false;
    case PermissionAnswer::ask:
      break;
  }
  answer(false);
  asking_ = std::make_unique<QPromise<bool>>();
  asking_->start();
  // Taken before ask runs: a view that answers straight away empties asking_, and the result is
  // then read from this future.
  QFuture<bool> reply = asking_->future();
  ask(permissionName(permission));
  co_await reply;
  co_return reply.resultCount() > 0 && reply.result();
}

void PermissionPrompt::answer(bool allowed) {
  if (!asking_) return;
  // Moved out first, so asking_ is already empty if finishing the promise resumes code that asks
  // again.
  const std::unique_ptr<QPromise<bool>> asking = std::move(asking_);
  asking->addResult(allowed);
  asking->finish();
}
