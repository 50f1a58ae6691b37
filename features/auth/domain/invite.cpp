#include "features/auth/domain/invite.h"

#include <QtCore/QUrlQuery>

#include "features/auth/domain/auth_model.h"

namespace Invite {

std::optional<QString> fromAddress(const QUrl& address) {
  const QUrlQuery query(address);
  if (!query.hasQueryItem(QStringLiteral("invite"))) return std::nullopt;
  return clean(query.queryItemValue(QStringLiteral("invite"), QUrl::FullyDecoded));
}

}  // namespace Invite
