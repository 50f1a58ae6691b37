#include "features/stock/application/signed_in_watch.h"

#include <QtCore/QTimer>

namespace {

// The lists depend on who is signed in (user, account, store), not on the user's name or
// phone: a profile change reads nothing again.
bool sameAccount(const std::optional<AuthUser>& a, const std::optional<AuthUser>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return a->id == b->id && a->tenantId == b->tenantId && a->storeId == b->storeId;
}

}  // namespace

SignedInWatchBase::SignedInWatchBase(std::shared_ptr<AuthController> auth, QObject* parent)
    : QObject(parent), auth_(std::move(auth)), user_(auth_->currentUser()) {}

void SignedInWatchBase::begin() {
  connect(auth_.get(), &AuthController::changed, this, [this] {
    std::optional<AuthUser> user = auth_->currentUser();
    const bool same = sameAccount(user, user_);
    user_ = std::move(user);
    if (same) return;
    restartQueued_ = false;
    start(true);
  });
  start(true);
}

void SignedInWatchBase::restart() {
  if (restartQueued_) return;
  restartQueued_ = true;
  // The value shown no longer answers the inputs.
  if (user_ && !loading_) {
    loading_ = true;
    emit changed();
  }
  QTimer::singleShot(0, this, [this] {
    if (!restartQueued_) return;
    restartQueued_ = false;
    start(false);
  });
}
