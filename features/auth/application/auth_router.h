#pragma once

// The router of the run: its redirects follow the sign-in state and the language step, so it is
// refreshed whenever either changes.

#include "core/container/service_container.h"
#include "core/router/router.h"

extern const Provider<Router> routerProvider;
