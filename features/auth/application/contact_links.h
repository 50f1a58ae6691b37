#pragma once

// The addresses the signed-out pages open: the maker's terms of use and privacy policy, and a
// chat with the support number on the messaging service.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

// The web site's terms page (privacy: its privacy page) for the interface language: Arabic and
// English pages get "#" and the language code. site is the address without or with "https://".
QUrl legalUrl(const QString& site, const QString& language, bool privacy = false);

// The click-to-chat address for a number, with the text as its query parameter "text", every
// character but the unreserved ones percent-encoded. The number may carry "+", blanks, "-",
// "." and brackets; anything else, or fewer than 6 or more than 15 digits, gives nothing.
std::optional<QUrl> whatsappUri(const QString& number, const QString& text);
