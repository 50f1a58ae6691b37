/*
 * Implements Clock with the system's time and makes it the default of clockProvider.
 */
#include "core/time/clock.h"

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

const Provider<Clock> clockProvider{"clockProvider", [](ServiceContainer&) { return std::make_shared<SystemClock>(); }};
