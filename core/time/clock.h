#pragma once

// Where every service reads the time, so that tests can set it.

#include <QtCore/QDateTime>

#include "core/container/service_container.h"

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch.
  virtual qint64 nowMs() const = 0;

  qint64 nowSeconds() const { return nowMs() / 1000; }
  // Local time.
  QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
};

class SystemClock final : public Clock {
 public:
  qint64 nowMs() const override;
};

// The system clock unless a test overrides it.
extern const Provider<Clock> clockProvider;
