#pragma once

// What the More page and the about pages hand to the desktop: an https address to open in the
// browser, and the text to share, which a Linux desktop has no share sheet for: it goes to the
// clipboard, ready to paste into a message.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QUrl>

class HomeDesktop : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The web site's home and domain name (the About page's button).
  Q_PROPERTY(QUrl siteHome READ siteHome CONSTANT)
  Q_PROPERTY(QString siteDomain READ siteDomain CONSTANT)

 public:
  using QObject::QObject;

  static QUrl siteHome();
  static QString siteDomain();

  // Only https reaches the desktop's opener; a failure is not reported.
  Q_INVOKABLE static void openAddress(const QUrl& address);
  Q_INVOKABLE static void copyText(const QString& text);
  // The web site's terms page (privacy: its privacy page) for the interface language.
  Q_INVOKABLE static void openLegal(const QString& language, bool privacy);
};
