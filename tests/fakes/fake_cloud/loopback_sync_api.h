#pragma once

// The cloud client pointed at the fake service on this machine (http://127.0.0.1:<port>), with
// deadlines a test may shorten. Production code has no way to build a client on plain http.

#include <chrono>

#include "core/sync/http_sync_api.h"

class LoopbackSyncApi final : public HttpSyncApi {
 public:
  explicit LoopbackSyncApi(QString base, std::chrono::milliseconds call = std::chrono::seconds(30),
                           std::chrono::milliseconds file = std::chrono::seconds(60))
      : HttpSyncApi(std::move(base), Deadlines{call, file}, LoopbackAllowed{}) {}
};
