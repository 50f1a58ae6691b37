#pragma once

// Printable views for the tests: simple renderers in the shape of the real ones.

#include <QtGui/QPainter>

#include <functional>

#include "shared/printing/capture.h"
#include "shared/printing/printable_view.h"

// A plain view of a given size that paints a black frame and a bar, and counts its paints.
class BoxView final : public PrintableView {
 public:
  BoxView(qreal width, qreal height) : width_(width), height_(height) {}
  qreal logicalWidth() const override { return width_; }
  qreal heightForWidth(qreal) const override { return height_; }
  void paint(QPainter& p, qreal width) const override {
    ++paints;
    p.fillRect(QRectF(0, 0, width, height_), Qt::white);
    p.fillRect(QRectF(0, 0, width, 4), Qt::black);
    p.fillRect(QRectF(width / 2, height_ / 2, 4, 4), Qt::black);
  }
  mutable int paints = 0;

 private:
  qreal width_;
  qreal height_;
};

// A boundary whose renders fail until `failures` of them have failed; it counts frames and
// renders and the ratios asked.
class ScriptedBoundary final : public CaptureBoundary {
 public:
  explicit ScriptedBoundary(qreal width, int failures = 0) : width_(width), failures_(failures) {}
  bool attached() const override { return attachedFlag; }
  qreal logicalWidth() const override { return width_; }
  QCoro::Task<void> frameEnd() override {
    ++frames;
    if (throwOnFrame) throw std::runtime_error("no frame");
    co_return;
  }
  QCoro::Task<QImage> render(qreal pixelRatio) override {
    ratios.push_back(pixelRatio);
    if (failures_ > 0) {
      --failures_;
      co_return QImage();
    }
    QImage picture(qRound(width_ * pixelRatio), 10, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < picture.width(); x += 3) picture.setPixelColor(x, 0, Qt::black);
    co_return picture;
  }

  bool attachedFlag = true;
  bool throwOnFrame = false;
  int frames = 0;
  std::vector<qreal> ratios;

 private:
  qreal width_;
  int failures_;
};

// A sleeper that waits for nothing and keeps what it was asked.
inline Sleeper recordingSleeper(std::vector<int>& waits) {
  return [&waits](int ms) -> QCoro::Task<void> {
    waits.push_back(ms);
    co_return;
  };
}
