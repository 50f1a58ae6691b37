/*
 * Builds the https addresses for the legal pages and the support chat, normalising the configured
 * site and the typed phone number first.
 */
#include "features/auth/application/contact_links.h"

#include <QtCore/QUrlQuery>

QUrl legalUrl(const QString& site, const QString& language, bool privacy) {
  QString host = site.trimmed();
  if (host.startsWith(QLatin1String("https://"))) host = host.mid(8);
  while (host.endsWith(u'/')) host.chop(1);
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  url.setPath(privacy ? QStringLiteral("/politique-de-confidentialite/") : QStringLiteral("/conditions-utilisation/"));
  if (language == QLatin1String("ar") || language == QLatin1String("en")) url.setFragment(language);
  return url;
}

std::optional<QUrl> whatsappUri(const QString& number, const QString& text) {
  QString digits;
  for (const QChar c : number) {
    // Only ASCII digits count; a digit of another script falls through to the rejection.
    if (c >= u'0' && c <= u'9')
      digits.append(c);
    else if (c != u'+' && c != u' ' && c != u'-' && c != u'.' && c != u'(' && c != u')')
      return std::nullopt;
  }
  if (digits.size() < 6 || digits.size() > 15) return std::nullopt;
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(QStringLiteral("wa.me"));
  // Separators and the plus sign are gone by now: "+212 600-000001" gives "/212600000001".
  url.setPath(u'/' + digits);
  // Encoded before it goes in: QUrlQuery would leave "+", "&" and the like as they are.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("text"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
  url.setQuery(query);
  return url;
}
