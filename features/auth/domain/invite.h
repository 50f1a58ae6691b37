#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

// Invitation codes carried by a launch address ("…?invite=ab12 cd").
namespace Invite {

// The query parameter "invite" with all white space removed and in capitals, kept only when it
// is then 4 to 12 capital letters or digits.
std::optional<QString> fromAddress(const QUrl& address);

}  // namespace Invite
