#pragma once

// The display client pointed at the fake service on this machine, with deadlines a test may
// shorten.

#include <chrono>

#include "core/sync/display_api.h"

class LoopbackDisplayApi final : public DisplayApi {
 public:
  explicit LoopbackDisplayApi(QString base, std::chrono::milliseconds call = std::chrono::seconds(20),
                              std::chrono::milliseconds push = std::chrono::seconds(8),
                              std::chrono::milliseconds poll = std::chrono::seconds(40))
      : DisplayApi(std::move(base), Deadlines{call, push, poll, std::chrono::seconds(180)}, LoopbackAllowed{}) {}
};
