/*
 * Keeps one callback and at most one waiting order id in function-local statics, so either side
 * may come first: an opened order goes straight to the callback or waits for one.
 */
#include "features/home/application/push_messages.h"

namespace PushMessages {

namespace {
std::function<void(const QString&)>& callback() {
  static std::function<void(const QString&)> stored;
  return stored;
}
std::optional<QString>& waiting() {
  static std::optional<QString> id;
  return id;
}
}  // namespace

void onOrderOpened(std::function<void(const QString& orderId)> cb) {
  callback() = std::move(cb);
  if (callback() && waiting()) {
    const QString id = *waiting();
    // Emptied before the call, so a callback that registers another does not deliver the same
    // order twice.
    waiting().reset();
    callback()(id);
  }
}

// Without a callback, a second order replaces the one already waiting.
void orderOpened(const QString& orderId) {
  if (callback())
    callback()(orderId);
  else
    waiting() = orderId;
}

bool pushBackgroundHandler(const QVariantMap& data) {
  bool ok = false;
  data.value(QStringLiteral("noticeId")).toString().toLongLong(&ok);
  return ok;
}

}  // namespace PushMessages
