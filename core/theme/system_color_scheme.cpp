#include "core/theme/system_color_scheme.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read answers v(v(u)) on older portals, ReadOne v(u): unwrap whatever nesting there is.
std::optional<uint> portalUint(QVariant value) {
  for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>();
       ++depth)
    value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const uint result = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  return result;
}

}  // namespace

DesktopColorSchemeSource::DesktopColorSchemeSource(QObject* parent)
    : SystemColorSchemeSource(parent), palette_(fromPalette()) {
  if (qApp) qApp->installEventFilter(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
              SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
  readPortal();
}

SystemColorScheme DesktopColorSchemeSource::scheme() const { return portal_ ? *portal_ : palette_; }

std::optional<SystemColorScheme> DesktopColorSchemeSource::fromPortalValue(uint value) {
  if (value == 1) return SystemColorScheme::dark;
  if (value == 2) return SystemColorScheme::light;
  return std::nullopt;
}

SystemColorScheme DesktopColorSchemeSource::fromPalette() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return SystemColorScheme::unknown;
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  return window.lightnessF() < 0.5 ? SystemColorScheme::dark : SystemColorScheme::light;
}

bool DesktopColorSchemeSource::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
    const SystemColorScheme before = scheme();
    palette_ = fromPalette();
    if (scheme() != before) emit schemeChanged();
  }
  return false;
}

void DesktopColorSchemeSource::readPortal() {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << kGroup << kKey;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QVariant> reply = *w;
    if (reply.isError()) return;  // no portal, or a portal without the setting
    const std::optional<uint> value = portalUint(reply.value());
    if (value) setPortal(fromPortalValue(*value));
  });
}

void DesktopColorSchemeSource::portalSettingChanged(const QString& group, const QString& key,
                                                    const QDBusVariant& value) {
  if (group != kGroup || key != kKey) return;
  const std::optional<uint> number = portalUint(value.variant());
  if (number) setPortal(fromPortalValue(*number));
}

void DesktopColorSchemeSource::setPortal(std::optional<SystemColorScheme> value) {
  const SystemColorScheme before = scheme();
  portal_ = value;
  if (scheme() != before) emit schemeChanged();
}
