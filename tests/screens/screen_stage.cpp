/*
 * Reaches the container and router through the stage's runtime, which must outlive the stage.
 */
#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/container/service_container.h"
#include "core/router/router.h"
#include "features/auth/application/auth_router.h"
#include "tests/screens/screen_scene.h"

ServiceContainer& ScreenStage::container() { return runtime_.container(); }

// Looked up on each call; the stage keeps no router.
Router& ScreenStage::router() { return *runtime_.container().read(routerProvider); }
