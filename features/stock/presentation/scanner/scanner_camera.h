#pragma once

// The camera behind the scanner page: the default video input into the page's viewfinder
// (a VideoOutput), every frame read by the barcode reader on a worker, one frame at a time
// (frames arriving while one is read are skipped). Each frame in which the reader finds codes
// is told as one detection. Without a camera, or when it fails, `error` says so and the page
// shows its error view; detection failures are ignored. The camera stops when the page goes.
// The camera and the reader live in the device module, opened when the first scanner starts;
// a module that cannot be opened is told as the "unknown" error, its reason in the log.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQml/QQmlParserStatus>

#include <memory>

class CameraScan;

class ScannerCamera : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
  // "" while it runs (or before it starts), "denied" when the camera was refused, "unknown"
  // for any other failure (no camera at all included).
  Q_PROPERTY(QString error READ error NOTIFY errorChanged)
  Q_PROPERTY(bool torchSupported READ torchSupported NOTIFY torchChanged)
  Q_PROPERTY(bool torchOn READ torchOn NOTIFY torchChanged)

 public:
  explicit ScannerCamera(QObject* parent = nullptr);
  ~ScannerCamera() override;

  QObject* videoOutput() const { return videoOutput_; }
  void setVideoOutput(QObject* output);
  const QString& error() const { return error_; }
  bool torchSupported() const;
  bool torchOn() const;

  Q_INVOKABLE void toggleTorch();
  // Releases the camera (the page is closing).
  Q_INVOKABLE void stop();

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void videoOutputChanged();
  void errorChanged();
  void torchChanged();
  // The raw values of the codes found in one frame.
  void detected(const QStringList& values);

 private:
  void start();
  void fail(const QString& error);

  QPointer<QObject> videoOutput_;
  std::unique_ptr<CameraScan> scan_;
  QString error_;
  bool complete_ = false;
  bool started_ = false;
  bool stopped_ = false;
};
