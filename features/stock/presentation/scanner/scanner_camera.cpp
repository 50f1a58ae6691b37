/*
 * Runs one camera scan for the lifetime of the object and passes its events on as signals. The
 * scan starts once the component is complete and a video output is set, whichever comes last, and
 * stopping is final.
 */
#include "features/stock/presentation/scanner/scanner_camera.h"

#include <QtCore/QDebug>

#include <exception>

#include "shared/device/device_module.h"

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

bool ScannerCamera::torchSupported() const { return scan_ && scan_->torchSupported(); }

bool ScannerCamera::torchOn() const { return scan_ && scan_->torchOn(); }

void ScannerCamera::toggleTorch() {
  if (scan_) scan_->toggleTorch();
}

void ScannerCamera::start() {
  // A failed start is not tried again, and an output set later does not replace the one in use.
  if (started_ || stopped_ || !videoOutput_) return;
  started_ = true;
  CameraScanEvents events;
  events.failed = [this] { fail(QStringLiteral("unknown")); };
  events.torchChanged = [this] { emit torchChanged(); };
  events.detected = [this](const QStringList& values) {
    if (!stopped_) emit detected(values);
  };
  try {
    scan_ = deviceModule().cameraScan(videoOutput_, std::move(events));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Camera scanner unavailable: ") + QString::fromUtf8(e.what());
  }
  // Empty after an exception as well as when the module returned no scan.
  if (!scan_) {
    fail(QStringLiteral("unknown"));
    return;
  }
  emit torchChanged();
}

void ScannerCamera::stop() {
  // Set before the scan is released, so a detection arriving during the release is dropped.
  stopped_ = true;
  scan_.reset();
}

void ScannerCamera::fail(const QString& error) {
  if (error == error_) return;
  error_ = error;
  emit errorChanged();
}
