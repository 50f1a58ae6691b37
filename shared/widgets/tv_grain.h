#pragma once

// A faint grain laid over gradients: dots at fixed pseudo-random places, the same on every
// paint. Drawn into its own texture, and again only when its size or density changes.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointF>
#include <QtQuick/QQuickPaintedItem>

#include <vector>

// The dots of a width × height area at one dot per density square pixels: the nearest integer
// to width × height / density of them (none for a density that is not above 0), placed by a
// generator started from the seed 7, x then y of each.
std::vector<QPointF> grainDots(double width, double height, double density);

class TvGrain : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double density READ density WRITE setDensity NOTIFY densityChanged)
  Q_PROPERTY(int dotCount READ dotCount NOTIFY dotsChanged)

 public:
  explicit TvGrain(QQuickItem* parent = nullptr);

  double density() const { return density_; }
  void setDensity(double density);
  int dotCount() const { return int(dots_.size()); }

  void paint(QPainter* painter) override;

 signals:
  void densityChanged();
  void dotsChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void rebuild();

  double density_ = 40;
  std::vector<QPointF> dots_;
};
