#pragma once

// Motion of the kit: the reduced-motion switch and the entrance delays of list items.
// Linux desktops have no standard way to ask for reduced motion, so the flag is set by
// whoever knows (tests, a future setting); it is off until then.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>

class TvMotion : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)

 public:
  using QObject::QObject;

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
