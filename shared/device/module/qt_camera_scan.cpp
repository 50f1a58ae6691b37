// The camera scanner's camera over Qt Multimedia: the default video input into the page's
// viewfinder, every frame read by the barcode reader on a worker, one frame at a time (frames
// arriving while one is read are skipped).

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

#include "shared/device/module/device_parts.h"

namespace {

// Frames are read at most this wide: enough for a barcode in the window, quick to read.
constexpr int kReadWidth = 1280;

class QtCameraScan final : public QObject, public CameraScan {
 public:
  QtCameraScan(const QCameraDevice& device, QObject* videoOutput, CameraScanEvents events)
      : events_(std::move(events)), camera_(device) {
    connect(&camera_, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString&) {
      if (error != QCamera::NoError && events_.failed) events_.failed();
    });
    connect(&camera_, &QCamera::torchModeChanged, this, [this] {
      if (events_.torchChanged) events_.torchChanged();
    });
    session_.setCamera(&camera_);
    session_.setVideoOutput(videoOutput);
    if (auto* sink = qobject_cast<QVideoSink*>(videoOutput->property("videoSink").value<QObject*>()))
      connect(sink, &QVideoSink::videoFrameChanged, this, &QtCameraScan::onFrame);
    camera_.start();
  }

  ~QtCameraScan() override {
    stopped_ = true;
    camera_.stop();
  }

  bool torchSupported() const override { return camera_.isTorchModeSupported(QCamera::TorchOn); }
  bool torchOn() const override { return camera_.torchMode() == QCamera::TorchOn; }
  void toggleTorch() override {
    if (!torchSupported()) return;
    camera_.setTorchMode(torchOn() ? QCamera::TorchOff : QCamera::TorchOn);
  }

 private:
  void onFrame(const QVideoFrame& frame) {
    if (reading_ || stopped_ || !frame.isValid()) return;
    QImage picture = frame.toImage();
    if (picture.isNull()) return;
    if (picture.width() > kReadWidth) picture = picture.scaledToWidth(kReadWidth, Qt::FastTransformation);
    reading_ = true;
    // A child: gone with the scan, so a frame still being read tells no one.
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
      reading_ = false;
      const QStringList values = watcher->result();
      watcher->deleteLater();
      if (!stopped_ && !values.isEmpty() && events_.detected) events_.detected(values);
    });
    watcher->setFuture(QtConcurrent::run([picture] { return devices::decodeBarcodes(picture); }));
  }

  CameraScanEvents events_;
  // The session goes before the camera it holds.
  QCamera camera_;
  QMediaCaptureSession session_;
  bool reading_ = false;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<CameraScan> devices::cameraScan(QObject* videoOutput, CameraScanEvents events) {
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull() || !videoOutput) return nullptr;
  return std::make_unique<QtCameraScan>(device, videoOutput, std::move(events));
}
