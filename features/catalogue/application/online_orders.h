#pragma once

// The online orders of the shop's catalogue, as the rest of the application sees them: the
// order that has just arrived. Nothing arrives until the online catalogue is linked to the
// cloud service.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

#include "core/container/service_container.h"

struct OnlineOrder {
  QString id;
  qint64 number = 0;
  qint64 totalCentimes = 0;
  bool operator==(const OnlineOrder&) const = default;
};

class OnlineOrdersState : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  const std::optional<OnlineOrder>& arrived() const { return arrived_; }
  // Emits arrivedChanged only when the value differs.
  void setArrived(std::optional<OnlineOrder> order);

 signals:
  void arrivedChanged();

 private:
  std::optional<OnlineOrder> arrived_;
};

extern const Provider<OnlineOrdersState> onlineOrdersProvider;
