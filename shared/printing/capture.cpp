/*
 * Captures a view as an image. Each try in captureWithRetries awaits frameEnd before render, and
 * the first picture that is not null ends the loop.
 */
#include "shared/printing/capture.h"

PrintableBoundary::PrintableBoundary(PrintableView* view, qreal width) : view_(view), width_(width) {}

qreal PrintableBoundary::logicalWidth() const {
  if (!view_) return 0;
  // A width of 0 or less, such as the default -1, means the view's own width.
  return width_ > 0 ? width_ : view_->logicalWidth();
}

QCoro::Task<void> PrintableBoundary::frameEnd() {
  // A renderer paints on demand: there is no frame to wait for.
  co_return;
}

QCoro::Task<QImage> PrintableBoundary::render(qreal pixelRatio) {
  if (!view_) co_return QImage();
  co_return renderPrintable(*view_, pixelRatio, width_);
}

std::shared_ptr<CaptureBoundary> boundaryOf(PrintableView* view, qreal width) {
  return std::make_shared<PrintableBoundary>(view, width);
}

QCoro::Task<std::optional<QImage>> captureWithRetries(std::shared_ptr<CaptureBoundary> boundary, qreal pixelRatio,
                                                      Sleeper sleep) {
  for (int attempt = 0; attempt < kCaptureTries; ++attempt) {
    QImage picture;
    try {
      auto frame = boundary->frameEnd();
      co_await frame;
      auto rendering = boundary->render(pixelRatio);
      picture = co_await rendering;
    } catch (...) {
      // A throw from either step counts as a failed try. The wait comes after the handler because
      // co_await is not allowed inside one.
      picture = QImage();
    }
    if (!picture.isNull()) co_return picture;
    auto wait = sleep(kCaptureRetryMs);
    co_await wait;
  }
  co_return std::nullopt;
}
