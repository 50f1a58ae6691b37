#pragma once

// The maker's pages that the More page, the About page and the Policies page open, and the
// version text the about pages show.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include "core/container/service_container.h"

namespace about {

// "0.2.5+3010" (the application's version information) gives "0.2.5 (3010)"; an empty build
// number leaves the brackets empty ("0.2.5 ()"); a text without "+" is taken as the version.
QString versionText(const QString& versionInformation);

// The about pages' version text, read once for the run: from the application's version
// information, or from the build's when the host set none. The update module has its own.
extern const Provider<QString> appVersionProvider;

// The web site's home address (the build setting TALVORIN_WEB_BASE, an https origin).
QUrl siteHome();
// Its domain name, which the About page's button shows.
QString siteDomain();
// The application's page in the store (the build setting TALVORIN_STORE_URL, https).
QUrl storePage();

// The web site's terms page, or its privacy page; for an Arabic or English interface "#" and
// the language code follow.
QUrl legalPage(const QString& language, bool privacy);

// What shareApp hands on: the invitation text, a line break and the store page.
QString shareAppText(const QString& invitation);

}  // namespace about
