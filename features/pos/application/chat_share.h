#pragma once
// A text handed to the messaging service through the click-to-chat base of the setting
// "chat.base" (chat_base.h): the Z report's share and the sale ticket's share.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

#include "features/pos/application/chat_base.h"

// The click-to-chat address carrying the text in its query key "text", every character but the
// unreserved ones percent-encoded. The base (scheme, host, optional path) must be an https
// address with a host and without user info; otherwise nothing.
std::optional<QUrl> chatTextUrl(const QString& base, const QString& text);
// The same over the stored setting: the stored base when it gives an address, else the default.
QUrl chatTextUrlFor(const std::optional<QString>& storedBase, const QString& text);
