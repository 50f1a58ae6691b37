#pragma once

// The viewfinder over the camera picture: everything but the window dimmed (black at 55 %),
// the window's corners rounded (radius 12) and outlined in white, 3 logical pixels wide. It
// takes no touches.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QRectF>
#include <QtQuick/QQuickPaintedItem>

// Where the window stands on a screen of that size: centred across, its centre at 42 % of the
// height, 78 % of the width wide and half the width high.
QRectF scanWindowRect(double width, double height);

class ScanWindowShade : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // The window, in the item's coordinates.
  Q_PROPERTY(double windowX READ windowX NOTIFY windowChanged)
  Q_PROPERTY(double windowY READ windowY NOTIFY windowChanged)
  Q_PROPERTY(double windowWidth READ windowWidth NOTIFY windowChanged)
  Q_PROPERTY(double windowHeight READ windowHeight NOTIFY windowChanged)

 public:
  explicit ScanWindowShade(QQuickItem* parent = nullptr);

  QRectF window() const { return window_; }
  double windowX() const { return window_.x(); }
  double windowY() const { return window_.y(); }
  double windowWidth() const { return window_.width(); }
  double windowHeight() const { return window_.height(); }
  void paint(QPainter* painter) override;

 signals:
  void windowChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  QRectF window_;
};
