#pragma once

// Whether the desktop prefers a light or a dark look, for the theme mode "system".

#include <QtCore/QObject>

#include <QtDBus/QDBusVariant>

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
  explicit DesktopColorSchemeSource(QObject* parent = nullptr);
  SystemColorScheme scheme() const override;

  // The portal's value (0 no preference, 1 dark, 2 light) as a scheme; nothing for no preference.
  static std::optional<SystemColorScheme> fromPortalValue(uint value);
  // The palette's window colour: dark when its lightness is under one half.
  static SystemColorScheme fromPalette();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void readPortal();
  void setPortal(std::optional<SystemColorScheme> value);

  std::optional<SystemColorScheme> portal_;
  SystemColorScheme palette_;
};
