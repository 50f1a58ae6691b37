#include "features/stock/presentation/scanner/scanner_camera.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoSink>

#include "features/stock/presentation/scanner/barcode_decoder.h"

namespace {

// Frames are read at most this wide: enough for a barcode in the window, quick to read.
constexpr int kReadWidth = 1280;

}  // namespace

ScannerCamera::ScannerCamera(QObject* parent) : QObject(parent) {}

ScannerCamera::~ScannerCamera() { stop(); }

void ScannerCamera::setVideoOutput(QObject* output) {
  if (output == videoOutput_) return;
  videoOutput_ = output;
  emit videoOutputChanged();
  if (complete_) start();
}

void ScannerCamera::componentComplete() {
  complete_ = true;
  start();
}

bool ScannerCamera::torchSupported() const { return camera_ && camera_->isTorchModeSupported(QCamera::TorchOn); }

bool ScannerCamera::torchOn() const { return camera_ && camera_->torchMode() == QCamera::TorchOn; }

void ScannerCamera::toggleTorch() {
  if (!torchSupported()) return;
  camera_->setTorchMode(torchOn() ? QCamera::TorchOff : QCamera::TorchOn);
}

void ScannerCamera::start() {
  if (started_ || stopped_ || !videoOutput_) return;
  started_ = true;
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) {
    fail(QStringLiteral("unknown"));
    return;
  }
  session_ = std::make_unique<QMediaCaptureSession>();
  camera_ = std::make_unique<QCamera>(device);
  connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString&) {
    if (error != QCamera::NoError) fail(QStringLiteral("unknown"));
  });
  connect(camera_.get(), &QCamera::torchModeChanged, this, &ScannerCamera::torchChanged);
  session_->setCamera(camera_.get());
  session_->setVideoOutput(videoOutput_);
  if (auto* sink = qobject_cast<QVideoSink*>(videoOutput_->property("videoSink").value<QObject*>()))
    connect(sink, &QVideoSink::videoFrameChanged, this, &ScannerCamera::onFrame);
  camera_->start();
  emit torchChanged();
}

void ScannerCamera::stop() {
  stopped_ = true;
  if (camera_) camera_->stop();
  session_.reset();
  camera_.reset();
}

void ScannerCamera::fail(const QString& error) {
  if (error == error_) return;
  error_ = error;
  emit errorChanged();
}

void ScannerCamera::onFrame(const QVideoFrame& frame) {
  if (reading_ || stopped_ || !frame.isValid()) return;
  QImage picture = frame.toImage();
  if (picture.isNull()) return;
  if (picture.width() > kReadWidth) picture = picture.scaledToWidth(kReadWidth, Qt::FastTransformation);
  reading_ = true;
  auto* watcher = new QFutureWatcher<QStringList>(this);
  connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
    reading_ = false;
    const QStringList values = watcher->result();
    watcher->deleteLater();
    if (!stopped_ && !values.isEmpty()) emit detected(values);
  });
  watcher->setFuture(QtConcurrent::run([picture] { return decodeBarcodes(picture); }));
}
