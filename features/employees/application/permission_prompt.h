#pragma once

// A view-model's question for a manager's PIN in the middle of an action: it decides at once
// when it can (permissionAnswer), else it has its view asked and waits for the answer. The
// question is answered no when another one starts or when the prompt is destroyed (its
// view-model went away), so an awaiting action always resumes.

#include <QtCore/QPromise>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "features/employees/application/permission_checks.h"

class PermissionPrompt {
 public:
  PermissionPrompt() = default;
  PermissionPrompt(const PermissionPrompt&) = delete;
  PermissionPrompt& operator=(const PermissionPrompt&) = delete;
  ~PermissionPrompt() { answer(false); }

  // decide: what requirePermission decides before any dialog (null: allowed); ask: tells the
  // view to ask for the permission by its name. The prompt must outlive the returned task's
  // first wait only; the answer is read from the task's own frame.
  QCoro::Task<bool> allowed(std::function<PermissionAnswer(Permission)> decide, Permission permission,
                            std::function<void(const QString&)> ask);
  // The view's answer; nothing when no question is open.
  void answer(bool allowed);

 private:
  std::unique_ptr<QPromise<bool>> asking_;
};
