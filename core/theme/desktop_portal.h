#pragma once

// One setting of the XDG desktop portal's Settings interface (org.freedesktop.portal.Settings),
// by namespace and key: read once when made, then followed through its SettingChanged signal.
// Nothing is heard when there is no session bus, no portal, or a portal without the setting.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusVariant>

class DesktopPortalSetting : public QObject {
  Q_OBJECT
 public:
  DesktopPortalSetting(QString nameSpace, QString key, QDBusConnection bus = QDBusConnection::sessionBus(),
                       QObject* parent = nullptr);

  // The portal's value without the variants it is wrapped in: Read answers v(v(x)) on older
  // portals, a signal carries v(x).
  static QVariant unwrap(QVariant value);

 signals:
  // The value read at first, then each new value the desktop announces.
  void valueChanged(const QVariant& value);

 private slots:
  void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  QString nameSpace_;
  QString key_;
  bool changed_ = false;
};
