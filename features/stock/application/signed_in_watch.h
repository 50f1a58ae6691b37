#pragma once

// A live query that screens watch for the signed-in user: started for that user, started
// again whenever the signed-in user changes (its value then goes back to the signed-out
// value, so nothing of the previous account stays on screen) and whenever the caller says its
// other inputs changed (restart: the last value stays until the new query's first result).
// While nobody is signed in it holds the signed-out value.
//
// Restarts asked for in one turn of the event loop start one query. It tells its watchers
// only when its value, its error or its loading state changes: the distinct live queries
// underneath publish nothing for a re-read that gives the same rows.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"

class SignedInWatchBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)

 public:
  // True from a start (or a restart asked for) until the query's first result (or failure)
  // has arrived.
  bool loading() const { return loading_; }
  // The last read's failure; empty when it succeeded. A failed re-read keeps the last value.
  const QString& error() const { return error_; }
  // True once a value for the present user (or for nobody) has arrived.
  bool hasValue() const { return hasValue_; }

  // The query's inputs changed: read again (once for every change of this turn).
  void restart();

 signals:
  void changed();

 protected:
  explicit SignedInWatchBase(std::shared_ptr<AuthController> auth, QObject* parent);
  void begin();

  virtual void start(bool userChanged) = 0;

  std::shared_ptr<AuthController> auth_;
  std::optional<AuthUser> user_;
  bool loading_ = false;
  bool hasValue_ = false;
  QString error_;

 private:
  bool restartQueued_ = false;
};

template <class T>
class SignedInWatch : public SignedInWatchBase {
 public:
  using Watch = std::function<std::unique_ptr<LiveQuery<T>>(const AuthUser&)>;

  SignedInWatch(std::shared_ptr<AuthController> auth, Watch watch, T signedOut = T{}, QObject* parent = nullptr)
      : SignedInWatchBase(std::move(auth), parent), watch_(std::move(watch)), signedOut_(std::move(signedOut)) {
    begin();
  }

  // The rows are the live query's own: nothing is copied on the way to the screen.
  const T& value() const {
    if (shown_ && shown_->value()) return *shown_->value();
    return signedOut_;
  }
  // The signed-in user the value is for; none while nobody is signed in.
  const std::optional<AuthUser>& user() const { return user_; }

 private:
  void start(bool userChanged) override {
    error_.clear();
    if (userChanged) {
      shown_.reset();
      query_.reset();
      hasValue_ = !user_.has_value();
    } else if (query_ && query_->value()) {
      // What the last query showed stays until the next one answers.
      shown_ = query_;
    }
    query_.reset();
    loading_ = user_.has_value();
    if (user_) {
      query_ = std::shared_ptr<LiveQuery<T>>(watch_(*user_));
      LiveQuery<T>* raw = query_.get();
      connect(raw, &LiveQueryBase::updated, this, [this, raw] {
        if (raw == query_.get())
          queryUpdated();
        else if (raw == shown_.get())
          emit changed();
      });
    }
    emit changed();
  }

  void queryUpdated() {
    loading_ = false;
    if (!query_->error().isEmpty()) {
      error_ = query_->error();
    } else {
      error_.clear();
      hasValue_ = true;
      shown_ = query_;
    }
    emit changed();
  }

  Watch watch_;
  T signedOut_;
  // The query of the present inputs, and the one whose rows are shown (the same once it has
  // answered).
  std::shared_ptr<LiveQuery<T>> query_;
  std::shared_ptr<LiveQuery<T>> shown_;
};
