/*
 * Keeps two readings of the desktop's preference, one from the portal and one from the application
 * palette, and lets the portal's win while it has one. Both update paths compare scheme() before
 * and after the write, so schemeChanged is emitted only when the effective answer differs.
 */
#include "core/theme/system_color_scheme.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include "core/theme/desktop_portal.h"

DesktopColorSchemeSource::DesktopColorSchemeSource(QDBusConnection bus, QObject* parent)
    : SystemColorSchemeSource(parent), palette_(fromPalette()) {
  // Palette changes arrive as events sent to the application object, hence the filter on it.
  if (qApp) qApp->installEventFilter(this);
  auto* setting = new DesktopPortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                           std::move(bus), this);
  connect(setting, &DesktopPortalSetting::valueChanged, this, [this](const QVariant& value) {
    bool ok = false;
    const uint number = value.toUInt(&ok);
    // A value that does not convert to a number leaves the last portal reading in place.
    if (ok) setPortal(fromPortalValue(number));
  });
}

SystemColorScheme DesktopColorSchemeSource::scheme() const { return portal_ ? *portal_ : palette_; }

std::optional<SystemColorScheme> DesktopColorSchemeSource::fromPortalValue(uint value) {
  if (value == 1) return SystemColorScheme::dark;
  if (value == 2) return SystemColorScheme::light;
  return std::nullopt;
}

SystemColorScheme DesktopColorSchemeSource::fromPalette() {
  // Without a QGuiApplication there is no palette to judge by.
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
  // The event is only observed; returning true would keep it from the application.
  return false;
}

// Clearing the portal's value can also change the answer: from dark to nothing over a light
// palette, scheme() goes from dark to light and the signal is sent.
void DesktopColorSchemeSource::setPortal(std::optional<SystemColorScheme> value) {
  const SystemColorScheme before = scheme();
  portal_ = value;
  if (scheme() != before) emit schemeChanged();
}
