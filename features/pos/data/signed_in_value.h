#pragma once

// One value that screens watch for the signed-in account (a total, a debt): a live query of
// that account, started again whenever the account changes, and a fixed empty value while
// nobody is signed in. It tells its watchers only about real changes; a failed re-read keeps
// the last value.
//
// Accounts are told apart by who they are (user, tenant and store), not by the rest of the
// signed-in user's data: a renamed profile keeps the query running.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/domain/auth_model.h"

class SignedInValueBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  // True from a sign-in until that account's first value has arrived (or failed).
  bool loading() const { return loading_; }
  // The last read's failure; empty when it succeeded.
  const QString& error() const { return error_; }

 signals:
  void changed();

 protected:
  using QObject::QObject;
  bool loading_ = false;
  QString error_;
};

template <class T>
class SignedInValue : public SignedInValueBase {
 public:
  using Watch = std::function<std::unique_ptr<LiveQuery<T>>(const AuthUser&)>;

  SignedInValue(std::shared_ptr<AuthController> auth, Watch watch, T empty = T{}, QObject* parent = nullptr)
      : SignedInValueBase(parent),
        auth_(std::move(auth)),
        watch_(std::move(watch)),
        empty_(empty),
        value_(std::move(empty)) {
    connect(auth_.get(), &AuthController::changed, this, [this] {
      if (sameAccount(auth_->currentUser(), user_)) return;
      start(false);
    });
    start(false);
  }

  const T& value() const { return value_; }

  // Runs the account's query again from scratch (the window of a new day, say); the current
  // value stays until the new one arrives.
  void restart() { start(true); }
  // Runs the query again for another scope of the same account (another register, say):
  // nothing of the previous scope stays visible while the new value loads.
  void startOver() { start(false); }

 private:
  void start(bool keepValue) {
    user_ = auth_->currentUser();
    query_.reset();
    const bool wasLoading = loading_;
    loading_ = user_.has_value();
    if (user_) {
      query_ = watch_(*user_);
      connect(query_.get(), &LiveQueryBase::updated, this, [this] { updated(); });
    }
    // Nothing of the previous account stays visible while the next one's value loads.
    const bool reset = !keepValue && !(value_ == empty_);
    if (reset) value_ = empty_;
    if (!keepValue) error_.clear();
    if (reset || wasLoading != loading_) emit changed();
  }

  void updated() {
    const bool wasLoading = loading_;
    loading_ = false;
    if (!query_->error().isEmpty()) {
      if (!wasLoading && query_->error() == error_) return;
      error_ = query_->error();
      emit changed();
      return;
    }
    const T& fresh = *query_->value();
    if (!wasLoading && error_.isEmpty() && fresh == value_) return;
    error_.clear();
    value_ = fresh;
    emit changed();
  }

  std::shared_ptr<AuthController> auth_;
  Watch watch_;
  T empty_;
  T value_;
  std::optional<AuthUser> user_;
  std::unique_ptr<LiveQuery<T>> query_;
};
