#pragma once

// Hears every press of a mouse button, a finger or a pen on the object it watches (the
// window), before anything inside sees it, and lets the press through untouched. Keys are not
// presses: a barcode scanner types keys.

#include <QtCore/QObject>

class PointerPressFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void pressed();
};
