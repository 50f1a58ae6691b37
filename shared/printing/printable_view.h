#pragma once

// A printable view (receipt, Z report, membership card, kitchen ticket, label) is drawn with
// QPainter by a renderer: the same drawing fills the on-screen preview (PrintablePreview in
// the QML module Talvorin.Printing) and the picture sent to the printer, so a capture is
// deterministic and needs no window.

#include <QtCore/QObject>
#include <QtGui/QImage>

class QPainter;

class PrintableView : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The width at which the view is laid out, in logical pixels (a receipt is 288 for 58 mm
  // paper and 384 otherwise; a label 4 per millimetre).
  virtual qreal logicalWidth() const = 0;
  // Its natural height when laid out at that width.
  virtual qreal heightForWidth(qreal width) const = 0;
  // Draws the view at the painter's origin, laid out at that width, in logical pixels.
  virtual void paint(QPainter& painter, qreal width) const = 0;

 signals:
  // The content changed: previews repaint.
  void changed();
};

// The view drawn at pixelRatio picture pixels per logical pixel, laid out at `width`
// (logicalWidth() when not given), on a transparent picture whose size is rounded up.
// A null image when the size is empty.
QImage renderPrintable(const PrintableView& view, qreal pixelRatio, qreal width = -1);
