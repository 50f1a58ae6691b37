#pragma once

// The catalogue client pointed at the fake service on this machine (http://127.0.0.1:<port>),
// with a deadline a test may shorten.

#include <chrono>

#include "features/catalogue/data/catalogue_api.h"

class LoopbackCatalogueApi final : public HttpCatalogueApi {
 public:
  explicit LoopbackCatalogueApi(QString base, std::chrono::milliseconds deadline = kDeadline)
      : HttpCatalogueApi(std::move(base), deadline, LoopbackAllowed{}) {}
};
