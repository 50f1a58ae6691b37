/*
 * Fills in the sign-up data of the demo shop and runs it through the auth controller, waiting for
 * it to finish. The outcome is not checked here; later seeding relies on currentUser being set.
 */
#include "tests/screens/demo_shop.h"

#include "core/container/service_container.h"
#include "features/auth/application/auth_controller.h"
#include "tests/screens/screen_scene.h"

QCoro::Task<void> signUpDemoShop(ScreenStage& stage) {
  SignupData data;
  data.shopName = QStringLiteral("Épicerie du Port");
  data.businessType = BusinessType::grocery;
  data.city = QStringLiteral("Casablanca");
  data.fullName = QStringLiteral("Amina Benali");
  data.phone = QStringLiteral("+212612345678");
  data.password = QStringLiteral("demo-password-1");
  auto auth = stage.container().read(authControllerProvider);
  auto signup = auth->signup(data);
  co_await signup;
}
