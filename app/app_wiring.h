#pragma once

// Wires the `App` singleton's context over the run's container: the router, the preferences and
// the window's PIN lock, and the pages built so far.

#include <memory>

#include "core/container/service_container.h"
#include "core/context/app_context.h"

std::unique_ptr<AppContext> wireAppContext(ServiceContainer& container);

// Registers the page components by name; a page of the route table not registered shows its
// placeholder.
void registerBuiltPages();
