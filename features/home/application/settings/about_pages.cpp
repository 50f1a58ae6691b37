/*
 * Builds the version text and the web addresses that the about pages show, mostly from build
 * settings. The site's home address is the common source: its host becomes the displayed domain,
 * and its host and port go into the legal pages' addresses.
 */
#include "features/home/application/settings/about_pages.h"

#include <QtCore/QCoreApplication>

#include "core/settings/preferences.h"
#include "features/auth/application/contact_links.h"
#include "features/home/web_addresses.h"

namespace about {

// Splits at the first "+" only: "1.2+3+4" gives "1.2 (3+4)".
QString versionText(const QString& versionInformation) {
  const qsizetype plus = versionInformation.indexOf(u'+');
  const QString version = plus < 0 ? versionInformation : versionInformation.left(plus);
  const QString build = plus < 0 ? QString() : versionInformation.mid(plus + 1);
  return version + QStringLiteral(" (") + build + u')';
}

const Provider<QString> appVersionProvider{"appVersionProvider", [](ServiceContainer&) {
                                             QString info = QCoreApplication::applicationVersion();
                                             // The fallback has the same version, plus sign and
                                             // build form, so versionText splits it alike.
                                             if (info.isEmpty())
                                               info = QStringLiteral(TALVORIN_VERSION "+" TALVORIN_BUILD_NUMBER);
                                             return std::make_shared<QString>(versionText(info));
                                           }};

QUrl siteHome() { return QUrl(QStringLiteral(TALVORIN_WEB_BASE "/")); }

QString siteDomain() { return siteHome().host(); }

QUrl storePage() { return QUrl(QStringLiteral(TALVORIN_STORE_URL)); }

QUrl legalPage(const QString& language, bool privacy) {
  // legalUrl gets only the host, so the port is set separately; port() is -1 when the origin names
  // none, and setting -1 leaves the address without one.
  QUrl url = legalUrl(siteDomain(), canonicalLanguageCode(language), privacy);
  // The origin may name a port.
  url.setPort(siteHome().port());
  return url;
}

QString shareAppText(const QString& invitation) { return invitation + u'\n' + storePage().toString(); }

}  // namespace about
