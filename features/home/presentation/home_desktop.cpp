/*
 * Takes the site's addresses from the about functions and hands links and text over to Qt's
 * desktop services and clipboard.
 */
#include "home_desktop.h"

#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

#include "features/auth/presentation/desktop_url_launcher.h"
#include "features/home/application/settings/about_pages.h"

QUrl HomeDesktop::siteHome() { return about::siteHome(); }

QString HomeDesktop::siteDomain() { return about::siteDomain(); }

void HomeDesktop::openAddress(const QUrl& address) {
  if (DesktopUrlLauncher::allowed(address)) QDesktopServices::openUrl(address);
}

void HomeDesktop::copyText(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// Goes through openAddress(), so a legal page passes the same check as any other address.
void HomeDesktop::openLegal(const QString& language, bool privacy) { openAddress(about::legalPage(language, privacy)); }
