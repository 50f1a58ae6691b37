#pragma once

// The demo shop linked to a fake cloud service on this machine, its catalogue published and
// taking orders, for the pictures and the flow tests of the online orders. Make the service
// before start-up and hand it to the container (use), sign the demo shop up (which links it to
// the fake, as a sign-up does), then publish its catalogue (linkDemoShop).

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include "core/json/json.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"

class ServiceContainer;
class ScreenStage;

struct OnlineShop {
  OnlineShop();
  // The catalogue and sync clients on the fake.
  void use(ServiceContainer& c) const;
  // An order placed by a customer through the tester's door of the fake, over HTTP as by hand.
  QCoro::Task<Json> place(Json order);

  FakeCloud cloud;
  FakeCloudServer server{cloud};
};

// Waits for the sign-up's link to the fake, publishes the account's catalogue there and reads
// it again; ends once the catalogue takes orders (or after 15 s).
QCoro::Task<void> linkDemoShop(ScreenStage& stage, OnlineShop& shop);
