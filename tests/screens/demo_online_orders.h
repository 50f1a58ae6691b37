#pragma once

// The demo shop linked to a fake cloud service on this machine, its catalogue published and
// taking orders, for the pictures and the flow tests of the online orders. Make the service
// before start-up and hand it to the container (useOnlineShop), then link the signed-in shop.

#include <QCoro/QCoroTask>

#include <memory>

#include "core/json/json.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"

class ServiceContainer;
class ScreenStage;

struct OnlineShop {
  static constexpr const char* kTenant = "t-demo";

  OnlineShop();
  // The catalogue and sync clients on the fake.
  void use(ServiceContainer& c) const;
  // An order placed by a customer through the tester's door of the fake, over HTTP as by hand.
  QCoro::Task<Json> place(Json order);

  FakeCloud cloud;
  FakeCloudServer server{cloud};
  QString token;
};

// Stores the device's link and reads the catalogue again; ends once it takes orders.
QCoro::Task<void> linkDemoShop(ScreenStage& stage, OnlineShop& shop);
