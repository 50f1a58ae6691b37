#pragma once

// Motion of the kit: the reduced-motion switch and the entrance delays of list items.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <QtDBus/QDBusConnection>

#include <optional>

class QJSEngine;
class QQmlEngine;

// Whether the desktop asks for animations to be left out; tests put a fake in its place.
class ReducedMotionSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool reduced() const = 0;
 signals:
  void reducedChanged();
};

// GNOME's "enable-animations" (namespace "org.gnome.desktop.interface"), read through the XDG
// desktop portal's settings and followed: animations are reduced while it is false. Off when
// the desktop says nothing (no portal, no such setting, another desktop).
class DesktopReducedMotionSource final : public ReducedMotionSource {
  Q_OBJECT
 public:
  explicit DesktopReducedMotionSource(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  bool reduced() const override { return reduced_; }

  // The portal's value as the reduced flag: false asks for reduced motion, true does not;
  // nothing for a value that is not a boolean.
  static std::optional<bool> fromPortalValue(const QVariant& value);

 private:
  bool reduced_ = false;
};

class TvMotion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The desktop's wish, and whatever was set since it last spoke (tests).
  Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)

 public:
  // Follows the source when given, which it takes over; without one the flag is off until set.
  explicit TvMotion(ReducedMotionSource* source = nullptr, QObject* parent = nullptr);
  static TvMotion* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  bool reduced() const { return reduced_; }
  void setReduced(bool reduced);

  // The entrance delay in milliseconds of the index-th item: 0, 50, 90, 120, 145, 165, 180,
  // 190, the index clamped to 0..7.
  static int staggerMs(int index);
  Q_INVOKABLE int stagger(int index) const { return staggerMs(index); }

 signals:
  void reducedChanged();

 private:
  bool reduced_ = false;
};
