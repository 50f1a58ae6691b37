/*
 * Builds the click-to-chat address that carries a text, from a base checked first, with the
 * built-in base as the fallback.
 */
#include "features/pos/application/chat_share.h"

#include <QtCore/QUrlQuery>

std::optional<QUrl> chatTextUrl(const QString& base, const QString& text) {
  QUrl url(base.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty())
    return std::nullopt;
  if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
  url.setFragment(QString());
  // Encoded before it goes in: QUrlQuery would leave "+", "&" and the like as they are.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
  // Replaces whatever query the base had, as the fragment was dropped above.
  url.setQuery(query);
  return url;
}

QUrl chatTextUrlFor(const std::optional<QString>& storedBase, const QString& text) {
  if (storedBase && !storedBase->trimmed().isEmpty())
    if (std::optional<QUrl> url = chatTextUrl(*storedBase, text)) return *url;
  // Read without a check because the built-in base meets the conditions of chatTextUrl.
  return *chatTextUrl(QString::fromLatin1(kChatBaseDefault), text);
}
