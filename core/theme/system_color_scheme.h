#pragma once

// Whether the desktop prefers a light or a dark look, for the theme mode "system".

#include <QtCore/QObject>

#include <QtDBus/QDBusConnection>

#include <optional>

enum class SystemColorScheme { unknown, light, dark };

// Where the desktop's preference comes from; tests put a fake in its place.
class SystemColorSchemeSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual SystemColorScheme scheme() const = 0;
 signals:
  void schemeChanged();
};

// The XDG desktop portal's "org.freedesktop.appearance" "color-scheme" when the desktop
// states one (1 prefers dark, 2 prefers light); otherwise the lightness of the
// application palette's window colour. Follows changes of either.
class DesktopColorSchemeSource final : public SystemColorSchemeSource {
  Q_OBJECT
 public:
  explicit DesktopColorSchemeSource(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  SystemColorScheme scheme() const override;

  // The portal's value (0 no preference, 1 dark, 2 light) as a scheme; nothing for no preference.
  static std::optional<SystemColorScheme> fromPortalValue(uint value);
  // The palette's window colour: dark when its lightness is under one half.
  static SystemColorScheme fromPalette();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setPortal(std::optional<SystemColorScheme> value);

  std::optional<SystemColorScheme> portal_;
  SystemColorScheme palette_;
};
