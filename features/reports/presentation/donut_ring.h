#pragma once

// The donut chart's ring: one arc per share, clockwise from the top, growing over 900 ms
// (ease-out-cubic) once when first shown, or whole at once under reduced motion. The selected
// share is drawn wider; the others fade while one is selected. DonutChart.qml lays it out with
// its centre texts and legend.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtQuick/QQuickPaintedItem>

#include <vector>

#include "features/reports/application/chart_math.h"

// The share colours, by index modulo 6.
QColor donutShareColor(int index);

class DonutRing : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)
  Q_PROPERTY(QColor surface MEMBER surface_ NOTIFY surfaceChanged)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

 public:
  explicit DonutRing(QQuickItem* parent = nullptr);

  QVariantList values() const;
  void setValues(const QVariantList& values);
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  double progress() const { return easeOutCubic(t_); }
  void setRawProgress(double t);

  void paint(QPainter* painter) override;

 signals:
  void valuesChanged();
  void selectedIndexChanged();
  void reducedMotionChanged();
  void surfaceChanged();
  void progressChanged();

 protected:
  void componentComplete() override;

 private:
  std::vector<qint64> values_;
  int selected_ = -1;
  bool reducedMotion_ = false;
  QColor surface_{Qt::white};
  double t_ = 0;
  QVariantAnimation anim_;
};

// The donut's items as QML reads them: label, value and colour index of each share.
class DonutModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;
  // items: a list of {label, value}; the shares shown, largest first, grouped from 7 on.
  Q_INVOKABLE QVariantList shares(const QVariantList& items, const QString& othersLabel) const;
  // The share colour of an index, for the legend's swatches.
  Q_INVOKABLE QColor color(int index) const { return donutShareColor(index); }
  Q_INVOKABLE int percent(double value, double total) const { return sharePercent(qint64(value), qint64(total)); }
};
