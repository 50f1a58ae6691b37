#include "core/theme/desktop_portal.h"

#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

DesktopPortalSetting::DesktopPortalSetting(QString nameSpace, QString key, QDBusConnection bus, QObject* parent)
    : QObject(parent), nameSpace_(std::move(nameSpace)), key_(std::move(key)) {
  if (!bus.isConnected()) return;
  // QtDBus learns its own types on first use, and until then refuses to connect a slot that
  // takes a QDBusVariant: the first connection of the process would hear no change at all.
  QDBusMetaType::typeToSignature(QMetaType::fromType<QDBusVariant>());
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
              SLOT(settingChanged(QString, QString, QDBusVariant)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << nameSpace_ << key_;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QVariant> reply = *w;
    // No portal, or a portal without the setting; or a change came first and is newer.
    if (reply.isError() || changed_) return;
    emit valueChanged(unwrap(reply.value()));
  });
}

QVariant DesktopPortalSetting::unwrap(QVariant value) {
  for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
    value = value.value<QDBusVariant>().variant();
  return value;
}

void DesktopPortalSetting::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
  if (nameSpace != nameSpace_ || key != key_) return;
  changed_ = true;
  emit valueChanged(unwrap(value.variant()));
}
