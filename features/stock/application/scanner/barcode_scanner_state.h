#pragma once

// What the camera scanner page does with each detection (the list of raw values the decoder
// found in one frame, in its order).
//
// Single mode: the first value that is not blank after trimming closes the page with it; once
// a code is taken, later detections are ignored.
// Continuous mode: that value is handed to the caller's action unless it is the code last
// handed over less than 1500 ms ago (a code held in front of the camera is taken again once
// 1.5 s have passed; a different code is taken at once). The action's answer becomes the status
// text when it completes, if the page is still open; none clears it.

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

class Clock;

// The first value that is not blank after trimming, trimmed; none without one.
std::optional<QString> firstCode(const QStringList& values);

class BarcodeScannerPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY servicesChanged)
  Q_PROPERTY(bool continuous READ continuous WRITE setContinuous NOTIFY continuousChanged)
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
  Q_PROPERTY(bool done READ done NOTIFY doneChanged)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

 public:
  static constexpr qint64 kRepeatMs = 1500;

  explicit BarcodeScannerPageState(QObject* parent = nullptr);
  explicit BarcodeScannerPageState(std::shared_ptr<Clock> clock, QObject* parent = nullptr);
  ~BarcodeScannerPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  bool continuous() const { return continuous_; }
  void setContinuous(bool continuous);
  const QString& status() const { return status_; }
  bool hasStatus() const { return hasStatus_; }
  bool done() const { return done_; }
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  const std::optional<QString>& lastCode() const { return lastCode_; }
  const QDateTime& lastTime() const { return lastTime_; }

  // One detection of the camera reader.
  Q_INVOKABLE void detect(const QStringList& values);
  // The action given the code has completed with this answer (a text, or null for none).
  Q_INVOKABLE void actionFinished(const QVariant& answer);

 signals:
  void servicesChanged();
  void continuousChanged();
  void statusChanged();
  void doneChanged();
  void onScreenChanged();
  // Single mode: close the page with this code.
  void finished(const QString& code);
  // Continuous mode: run the action with this code.
  void accepted(const QString& code);

 private:
  void onContinuous(const QStringList& values);
  QDateTime now() const;

  QPointer<QObject> services_;
  std::shared_ptr<Clock> clock_;
  bool continuous_ = false;
  bool done_ = false;
  bool onScreen_ = true;
  QString status_;
  bool hasStatus_ = false;
  std::optional<QString> lastCode_;
  QDateTime lastTime_;
};
