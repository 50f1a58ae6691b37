#pragma once

// The waits of printing (the capture's 300 ms between tries, the 600 ms before a second
// send, the 4 ms pauses of Bluetooth LE writes) go through a Sleeper, so that tests record
// them instead of waiting.

#include <QCoro/QCoroTask>

#include <functional>

using Sleeper = std::function<QCoro::Task<void>(int milliseconds)>;

// Waits on the event loop.
Sleeper realSleeper();
