#include "features/stock/application/signed_in_watch.h"

#include <QtCore/QTimer>

#include "features/auth/domain/auth_model.h"

SignedInWatchBase::SignedInWatchBase(std::shared_ptr<AuthController> auth, QObject* parent)
    : QObject(parent), auth_(std::move(auth)), user_(auth_->currentUser()) {}

void SignedInWatchBase::begin() {
  connect(auth_.get(), &AuthController::changed, this, [this] {
    std::optional<AuthUser> user = auth_->currentUser();
    // The lists depend on who is signed in, not on the user's name or phone.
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
