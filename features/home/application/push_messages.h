#pragma once

// Push messages of the operating system (an online order that was tapped). None arrives on a
// desktop: the callback is kept, and an order waiting from a message would be handed to it.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace PushMessages {

void onOrderOpened(std::function<void(const QString& orderId)> callback);
// An order opened from a push message: given to the callback at once, or kept until one is set.
void orderOpened(const QString& orderId);

// A push message received in the background: a decimal "noticeId" in its data runs the
// notification hook, an empty step here. Answers whether it named a notice.
bool pushBackgroundHandler(const QVariantMap& data);

}  // namespace PushMessages
