#pragma once

// The capture boundary of a QML item: it waits for the end of its window's next frame, then
// grabs the item at the pixel ratio (QQuickItem::grabToImage).

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

#include "shared/printing/capture.h"

class QuickItemBoundary final : public CaptureBoundary {
 public:
  explicit QuickItemBoundary(QQuickItem* item);
  bool attached() const override;
  qreal logicalWidth() const override;
  // Throws when no frame ends within a second (a window that is not shown).
  QCoro::Task<void> frameEnd() override;
  QCoro::Task<QImage> render(qreal pixelRatio) override;

 private:
  QPointer<QQuickItem> item_;
};

std::shared_ptr<CaptureBoundary> boundaryOf(QQuickItem* item);
