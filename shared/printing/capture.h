#pragma once

// Capturing a laid-out view as a picture at a pixel ratio. A CaptureBoundary is the key the
// callers hold: it stops being attached when its view is gone. A renderer's view
// (PrintableView) is drawn directly; a QML item (quick/quick_item_boundary.h) is grabbed after
// its window's next frame.

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "shared/printing/printable_view.h"
#include "shared/printing/sleeper.h"

class CaptureBoundary {
 public:
  virtual ~CaptureBoundary() = default;
  // The view is still there to be captured.
  virtual bool attached() const = 0;
  // Its laid-out width in logical pixels.
  virtual qreal logicalWidth() const = 0;
  // Completes when the interface has finished its current frame (or its next one), so that
  // a view inserted a moment ago is laid out and painted; throws when no frame comes.
  virtual QCoro::Task<void> frameEnd() = 0;
  // The view rendered at the pixel ratio; a null image or a throw is a failed render.
  virtual QCoro::Task<QImage> render(qreal pixelRatio) = 0;
};

// The boundary of a renderer's view, laid out at its own width or at the width given.
class PrintableBoundary final : public CaptureBoundary {
 public:
  explicit PrintableBoundary(PrintableView* view, qreal width = -1);
  bool attached() const override { return !view_.isNull(); }
  qreal logicalWidth() const override;
  QCoro::Task<void> frameEnd() override;
  QCoro::Task<QImage> render(qreal pixelRatio) override;

 private:
  QPointer<PrintableView> view_;
  qreal width_;
};

std::shared_ptr<CaptureBoundary> boundaryOf(PrintableView* view, qreal width = -1);

// Up to four tries, each after the end of a frame, 300 ms apart; nothing after the fourth
// failed try and its wait.
QCoro::Task<std::optional<QImage>> captureWithRetries(std::shared_ptr<CaptureBoundary> boundary, qreal pixelRatio,
                                                      Sleeper sleep);

inline constexpr int kCaptureTries = 4;
inline constexpr int kCaptureRetryMs = 300;
