/*
 * Builds the router from the sign-in controller and the language step, and links their change
 * signals to its refresh.
 */
#include "features/auth/application/auth_router.h"

#include "features/auth/application/auth_controller.h"

const Provider<Router> routerProvider{"routerProvider", [](ServiceContainer& c) {
                                        auto auth = c.read(authControllerProvider);
                                        auto step = c.read(languageStepProvider);
                                        AuthController* a = auth.get();
                                        LanguageStep* s = step.get();
                                        // The callback reads both objects afresh on each call
                                        // instead of keeping a copy. It holds plain pointers, so
                                        // both must outlive its use.
                                        auto router = std::make_shared<Router>([a, s] {
                                          return Router::SignInState{a->loading(), a->signedIn(), s->pending()};
                                        });
                                        Router* r = router.get();
                                        // With the router as the receiver, Qt drops these
                                        // connections when it is destroyed.
                                        QObject::connect(a, &AuthController::changed, r, &Router::refresh);
                                        QObject::connect(s, &LanguageStep::changed, r, &Router::refresh);
                                        return router;
                                      }};
