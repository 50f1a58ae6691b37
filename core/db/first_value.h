#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <memory>

#include "core/db/app_database.h"
#include "core/diagnostics/stack_trace.h"

// The first value of a live query, for an action that needs what is stored now and does not
// follow later changes; the query's failure is thrown.
template <class T>
QCoro::Task<T> firstValue(std::unique_ptr<LiveQuery<T>> query) {
  if (!query->loaded()) {
    auto arrived = qCoro(query.get(), &LiveQueryBase::updated);
    co_await arrived;
  }
  if (!query->error().isEmpty()) throw TracedError(query->error());
  co_return *query->value();
}
