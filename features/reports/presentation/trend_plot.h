#pragma once

// The trend chart's drawing: a series as bars below 32 points and as a smooth line over a
// shaded area from 32, with a dashed grid, axis texts on a scale of round steps, and a chip
// naming the largest value or the point under the pointer. It grows into place once over
// 900 ms (ease-out-cubic) when first shown, or is drawn whole at once under reduced motion;
// new values play the growth again. Always laid out left to right. TrendChart.qml gives it the
// theme's colours and the reduced-motion switch.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QVariantAnimation>
#include <QtGui/QColor>
#include <QtQml/QJSValue>
#include <QtQuick/QQuickPaintedItem>

#include <functional>
#include <vector>

class TrendPlot : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY dataChanged)
  Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY dataChanged)
  // value → text of the chips; axis number → text of a grid line. Plain numbers when unset.
  Q_PROPERTY(QJSValue format READ format WRITE setFormat NOTIFY styleChanged)
  Q_PROPERTY(QJSValue axisText READ axisText WRITE setAxisText NOTIFY styleChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY styleChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY styleChanged)
  Q_PROPERTY(QColor primary MEMBER primary_ NOTIFY styleChanged)
  Q_PROPERTY(QColor lineColor MEMBER lineColor_ NOTIFY styleChanged)
  Q_PROPERTY(QColor mutedColor MEMBER mutedColor_ NOTIFY styleChanged)
  // The scheme's on-surface colour (a name starting "on" would read as a signal handler in QML).
  Q_PROPERTY(QColor inkColor MEMBER onSurface_ NOTIFY styleChanged)
  Q_PROPERTY(QColor surface MEMBER surface_ NOTIFY styleChanged)
  // The point under the pointer, -1 for none.
  Q_PROPERTY(int hoveredIndex READ hoveredIndex WRITE setHoveredIndex NOTIFY hoveredIndexChanged)
  // The growth, eased, 0 to 1.
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

 public:
  explicit TrendPlot(QQuickItem* parent = nullptr);

  QStringList labels() const { return labels_; }
  void setLabels(const QStringList& labels);
  QVariantList values() const;
  void setValues(const QVariantList& values);
  // The same from C++.
  void setSeries(QStringList labels, std::vector<qint64> values);
  QJSValue format() const { return format_; }
  void setFormat(const QJSValue& f);
  QJSValue axisText() const { return axisText_; }
  void setAxisText(const QJSValue& f);
  bool compact() const { return compact_; }
  void setCompact(bool compact);
  bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  int hoveredIndex() const { return hovered_; }
  void setHoveredIndex(int index);
  double progress() const;
  // Jumps to a raw (uneased) progress: tests draw the growth at chosen instants.
  void setRawProgress(double t);

  // The point under x in the current width.
  Q_INVOKABLE int indexAt(double x) const;

  void paint(QPainter* painter) override;

 signals:
  void dataChanged();
  void styleChanged();
  void hoveredIndexChanged();
  void progressChanged();

 protected:
  void componentComplete() override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void touchEvent(QTouchEvent* event) override;

 private:
  QString formatValue(qint64 v) const;
  QString formatAxis(double v) const;
  void replay();
  void chip(QPainter* p, const QString& label, const QString& value, bool emphasised, double x, double y) const;

  QStringList labels_;
  std::vector<qint64> values_;
  QJSValue format_;
  QJSValue axisText_;
  bool compact_ = false;
  bool reducedMotion_ = false;
  bool shown_ = false;
  QColor primary_{0x0A, 0x50, 0xAD};
  QColor lineColor_{0xE2, 0xE8, 0xF0};
  QColor mutedColor_{0x64, 0x74, 0x8B};
  QColor onSurface_{0x0F, 0x17, 0x2A};
  QColor surface_{Qt::white};
  int hovered_ = -1;
  double t_ = 0;
  QVariantAnimation anim_;
};
