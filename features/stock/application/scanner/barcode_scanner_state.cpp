/*
 * Reduces each camera detection to at most one signal. A detection is dropped while the page is
 * off screen; otherwise single mode emits finished once, latched by done_, and continuous mode
 * emits accepted after comparing the code and the time with the last ones handed over. The
 * action's answer comes back through actionFinished as the status.
 */
#include "features/stock/application/scanner/barcode_scanner_state.h"

#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "core/time/clock.h"

std::optional<QString> firstCode(const QStringList& values) {
  for (const QString& value : values) {
    const QString trimmed = trimWhiteSpace(value);
    if (!trimmed.isEmpty()) return trimmed;
  }
  return std::nullopt;
}

BarcodeScannerPageState::BarcodeScannerPageState(QObject* parent) : BarcodeScannerPageState(nullptr, parent) {}

BarcodeScannerPageState::BarcodeScannerPageState(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), lastTime_(QDate(2000, 1, 1).startOfDay()) {}

BarcodeScannerPageState::~BarcodeScannerPageState() = default;

void BarcodeScannerPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // A clock already held wins, so one given to the constructor is not replaced by the container's.
  if (ServiceContainer* c = ServiceScope::containerOf(services); c && !clock_) clock_ = c->read(clockProvider);
  emit servicesChanged();
}

void BarcodeScannerPageState::setContinuous(bool continuous) {
  if (continuous == continuous_) return;
  continuous_ = continuous;
  emit continuousChanged();
}

void BarcodeScannerPageState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit onScreenChanged();
}

void BarcodeScannerPageState::detect(const QStringList& values) {
  if (!onScreen_) return;
  if (continuous_) {
    onContinuous(values);
    return;
  }
  if (done_) return;
  const std::optional<QString> code = firstCode(values);
  if (!code) return;
  // Latched before the signals, so a slot that calls detect again cannot finish twice.
  done_ = true;
  emit doneChanged();
  emit finished(*code);
}

void BarcodeScannerPageState::onContinuous(const QStringList& values) {
  const std::optional<QString> code = firstCode(values);
  if (!code) return;
  const QDateTime at = now();
  // A dropped sighting does not move lastTime_: a code taken at 0 ms is refused at 1499 ms and
  // taken again at 1500 ms, even if seen continuously.
  if (lastCode_ && *lastCode_ == *code && lastTime_.msecsTo(at) < kRepeatMs) return;
  lastCode_ = code;
  lastTime_ = at;
  emit accepted(*code);
}

void BarcodeScannerPageState::actionFinished(const QVariant& answer) {
  if (!onScreen_) return;
  const bool has = answer.isValid() && !answer.isNull();
  const QString text = has ? answer.toString() : QString();
  // Both parts are compared because an empty text and no answer share the same status_ but differ
  // in hasStatus_.
  if (has == hasStatus_ && text == status_) return;
  hasStatus_ = has;
  status_ = text;
  emit statusChanged();
}

QDateTime BarcodeScannerPageState::now() const { return clock_ ? clock_->now() : SystemClock().now(); }
