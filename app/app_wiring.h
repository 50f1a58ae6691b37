#pragma once

// Wires the `App` singleton's context over the run's container: the router, the preferences and
// the window's PIN lock, and the pages built so far.

#include <memory>

#include "core/container/service_container.h"
#include "core/context/app_context.h"
#include "features/cloud/application/cloud_sync.h"

std::unique_ptr<AppContext> wireAppContext(ServiceContainer& container);

// Registers the page components by name; a page of the route table not registered shows its
// placeholder.
void registerBuiltPages();

// What a pass that pulled rows reloads: every controller of a shared setting that the run has
// built reads its setting again, in place, so whatever shows it follows.
SharedSettingsReloads sharedSettingsReloads(ServiceContainer& container);

// Hands the cloud sync its reloads and starts it; it is kept until the run ends.
void startCloudSync(ServiceContainer& container);
