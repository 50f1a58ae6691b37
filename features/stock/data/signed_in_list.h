#pragma once

// A list that screens watch for the signed-in user: a live query of that user's rows, started
// again whenever another account signs in, and one empty list while nobody is signed in.
// It tells its watchers only about real changes. The rows are the live query's own published
// value, shared and never copied: the database thread made them, and a copy would walk every
// row again on this one.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"

class SignedInListBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  // True from a sign-in until that user's first list has arrived (or failed).
  bool loading() const { return loading_; }
  // The last read's failure; empty when it succeeded. A failed re-read keeps the last list.
  const QString& error() const { return error_; }

 signals:
  void changed();

 protected:
  using QObject::QObject;
  bool loading_ = false;
  QString error_;
};

template <class T>
class SignedInList : public SignedInListBase {
 public:
  using Watch = std::function<std::unique_ptr<LiveQuery<std::vector<T>>>(const AuthUser&)>;

  SignedInList(std::shared_ptr<AuthController> auth, Watch watch, QObject* parent = nullptr)
      : SignedInListBase(parent), auth_(std::move(auth)), watch_(std::move(watch)), user_(signedIn()) {
    connect(auth_.get(), &AuthController::changed, this, [this] {
      std::optional<AuthUser> user = signedIn();
      const bool same = sameAccount(user, user_);
      user_ = std::move(user);
      // The same account with other data (a profile edit, a verified mark) keeps its rows.
      if (!same) restart();
    });
    restart();
  }

  // The signed-in user's rows; empty while loading and while nobody is signed in.
  const std::vector<T>& value() const { return *rows_; }
  // The same rows, shared and never null: a holder may keep them past the list's next change
  // (nothing changes them).
  const std::shared_ptr<const std::vector<T>>& shared() const { return rows_; }

 private:
  static const std::shared_ptr<const std::vector<T>>& none() {
    static const std::shared_ptr<const std::vector<T>> empty = std::make_shared<const std::vector<T>>();
    return empty;
  }

  std::optional<AuthUser> signedIn() const {
    const auto& session = auth_->session();
    return session ? session->user : std::nullopt;
  }

  void restart() {
    query_.reset();
    const bool wasEmpty = rows_->empty() && !loading_ && error_.isEmpty();
    // Nothing of the previous user stays visible while the next one's rows load.
    rows_ = none();
    error_.clear();
    loading_ = user_.has_value();
    if (user_) {
      query_ = watch_(*user_);
      connect(query_.get(), &LiveQueryBase::updated, this, [this] { queryUpdated(); });
    }
    if (!(wasEmpty && !loading_)) emit changed();
  }

  void queryUpdated() {
    const bool wasLoading = loading_;
    loading_ = false;
    if (!query_->error().isEmpty()) {
      if (!wasLoading && query_->error() == error_) return;
      error_ = query_->error();
      emit changed();
      return;
    }
    // The published value itself, seen as its rows (the aliasing pointer shares its ownership).
    const std::shared_ptr<const std::optional<std::vector<T>>>& published = query_->shared();
    std::shared_ptr<const std::vector<T>> fresh =
        published && *published ? std::shared_ptr<const std::vector<T>>(published, &**published) : none();
    // The same rows again keep the ones held: a reference taken from value() stays good.
    if (!wasLoading && error_.isEmpty() && (fresh == rows_ || *fresh == *rows_)) return;
    error_.clear();
    rows_ = std::move(fresh);
    emit changed();
  }

  std::shared_ptr<AuthController> auth_;
  Watch watch_;
  std::optional<AuthUser> user_;
  std::unique_ptr<LiveQuery<std::vector<T>>> query_;
  std::shared_ptr<const std::vector<T>> rows_ = none();
};
