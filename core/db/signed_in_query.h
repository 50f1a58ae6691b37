#pragma once

// One live query that screens watch for whoever is signed in (a list, a total, a debt): started
// again whenever another account signs in, and a fixed empty value while nobody is. It tells
// its watchers only about real changes; a failed re-read keeps the last value.
//
// The value is the live query's own published value, shared and never copied: the database
// thread made it, and a copy would walk every row again on this one.
//
// `Accounts` says who is signed in: `currentUser()` gives an optional user, its signal
// `changed` tells of a change, and `sameAccount(a, b)` (found beside the user type) tells
// accounts apart by who they are, not by the rest of the user's data: a renamed profile or a
// verified mark keeps the query running.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/db/app_database.h"

class SignedInQueryBase : public QObject {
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

template <class T, class Accounts>
class SignedInQuery : public SignedInQueryBase {
 public:
  using User = typename std::decay_t<decltype(std::declval<const Accounts&>().currentUser())>::value_type;
  using Watch = std::function<std::unique_ptr<LiveQuery<T>>(const User&)>;

  SignedInQuery(std::shared_ptr<Accounts> accounts, Watch watch, QObject* parent = nullptr)
      : SignedInQuery(std::move(accounts), std::move(watch), T{}, parent) {}
  SignedInQuery(std::shared_ptr<Accounts> accounts, Watch watch, T empty, QObject* parent = nullptr)
      : SignedInQueryBase(parent),
        accounts_(std::move(accounts)),
        watch_(std::move(watch)),
        empty_(std::make_shared<const T>(std::move(empty))),
        value_(empty_) {
    connect(accounts_.get(), &Accounts::changed, this, [this] {
      if (sameAccount(accounts_->currentUser(), user_)) return;
      start(false);
    });
    start(false);
  }

  // The signed-in account's value; the empty one while loading and while nobody is signed in.
  const T& value() const { return *value_; }
  // The same value, shared and never null: a holder may keep it past the next change (nothing
  // changes it).
  const std::shared_ptr<const T>& shared() const { return value_; }

  // Runs the account's query again from scratch (the window of a new day, say); the current
  // value stays until the new one arrives.
  void restart() { start(true); }
  // Runs the query again for another scope of the same account (another register, say):
  // nothing of the previous scope stays visible while the new value loads.
  void startOver() { start(false); }

 private:
  void start(bool keepValue) {
    user_ = accounts_->currentUser();
    query_.reset();
    const bool wasLoading = loading_;
    const bool hadError = !error_.isEmpty();
    loading_ = user_.has_value();
    if (user_) {
      query_ = watch_(*user_);
      connect(query_.get(), &LiveQueryBase::updated, this, [this] { updated(); });
    }
    // Nothing of the previous account stays visible while the next one's value loads.
    const bool reset = !keepValue && value_ != empty_ && !(*value_ == *empty_);
    if (!keepValue) {
      value_ = empty_;
      error_.clear();
    }
    if (reset || wasLoading != loading_ || hadError != !error_.isEmpty()) emit changed();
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
    // The published value itself (the aliasing pointer shares its ownership).
    const std::shared_ptr<const std::optional<T>>& published = query_->shared();
    std::shared_ptr<const T> fresh =
        published && *published ? std::shared_ptr<const T>(published, &**published) : empty_;
    // The same value again keeps the one held: a reference taken from value() stays good.
    if (!wasLoading && error_.isEmpty() && (fresh == value_ || *fresh == *value_)) return;
    error_.clear();
    value_ = std::move(fresh);
    emit changed();
  }

  std::shared_ptr<Accounts> accounts_;
  Watch watch_;
  std::shared_ptr<const T> empty_;
  std::shared_ptr<const T> value_;
  std::optional<User> user_;
  std::unique_ptr<LiveQuery<T>> query_;
};
