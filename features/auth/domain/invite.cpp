#include "features/auth/domain/invite.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include "core/text/text.h"

namespace Invite {

std::optional<QString> fromAddress(const QUrl& address) {
  const QUrlQuery query(address);
  if (!query.hasQueryItem(QStringLiteral("invite"))) return std::nullopt;
  const QString code = removeWhiteSpace(query.queryItemValue(QStringLiteral("invite"), QUrl::FullyDecoded)).toUpper();
  static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{4,12}$"));
  if (!pattern.match(code).hasMatch()) return std::nullopt;
  return code;
}

}  // namespace Invite
