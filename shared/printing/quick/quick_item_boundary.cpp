/*
 * Captures a QML item in two steps: frameEnd() waits for its window to finish a frame, then
 * render() grabs the item. The first throws on failure, the second returns a null image.
 */
#include "shared/printing/quick/quick_item_boundary.h"

#include <QtQuick/QQuickItemGrabResult>
#include <QtQuick/QQuickWindow>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

constexpr std::chrono::milliseconds kFrameWait{1000};

}  // namespace

QuickItemBoundary::QuickItemBoundary(QQuickItem* item) : item_(item) {}

// The pointer empties itself when the item is destroyed, so a late call answers false.
bool QuickItemBoundary::attached() const { return item_ && item_->window() && item_->width() > 0; }

qreal QuickItemBoundary::logicalWidth() const { return item_ ? item_->width() : 0; }

QCoro::Task<void> QuickItemBoundary::frameEnd() {
  if (!attached()) throw std::runtime_error("the item is not on screen");
  QPointer<QQuickWindow> window = item_->window();
  // A frame is asked for, so that one comes even when nothing changed.
  window->update();
  auto frame = qCoro(window.data(), &QQuickWindow::afterFrameEnd, kFrameWait);
  const auto ended = co_await frame;
  if (!ended) throw std::runtime_error("no frame ended");
}

QCoro::Task<QImage> QuickItemBoundary::render(qreal pixelRatio) {
  if (!attached()) co_return QImage();
  // The tiny subtraction absorbs floating-point noise: 100 x 1.1 comes out just above 110 and
  // would otherwise round up to 111.
  const QSize size(static_cast<int>(std::ceil(item_->width() * pixelRatio - 1e-9)),
                   static_cast<int>(std::ceil(item_->height() * pixelRatio - 1e-9)));
  // attached() checks only the width, so an item of zero height is stopped here.
  if (size.isEmpty()) co_return QImage();
  const QSharedPointer<QQuickItemGrabResult> grab = item_->grabToImage(size);
  if (!grab) co_return QImage();
  // The local grab pointer keeps the result alive during this wait of at most five seconds.
  auto ready = qCoro(grab.data(), &QQuickItemGrabResult::ready, std::chrono::milliseconds(5000));
  const auto done = co_await ready;
  if (!done) co_return QImage();
  co_return grab->image();
}

std::shared_ptr<CaptureBoundary> boundaryOf(QQuickItem* item) { return std::make_shared<QuickItemBoundary>(item); }
