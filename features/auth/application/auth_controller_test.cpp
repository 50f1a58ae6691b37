#include "features/auth/application/auth_controller.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include "tests/support/event_loop.h"

namespace {

TEST(AuthControllerTest, TheFirstRestoreWaitsForTheSplashMinimum) {
  AuthController controller(60);
  EXPECT_TRUE(controller.loading());
  QElapsedTimer elapsed;
  elapsed.start();
  awaitTask(controller.build());
  EXPECT_GE(elapsed.elapsed(), 55);
  EXPECT_FALSE(controller.loading());
  EXPECT_FALSE(controller.signedIn());
}

TEST(AuthControllerTest, AControllerDroppedDuringTheSplashIsNotRestoredLater) {
  {
    ServiceContainer container;
    container.override(splashMinDurationProvider, std::make_shared<int>(0));
    ASSERT_TRUE(container.read(authControllerProvider)->loading());
  }
  // Its restore waits on the splash timer, which fires after the container has gone.
  bool later = false;
  QTimer::singleShot(0, [&] { later = true; });
  EXPECT_TRUE(processEventsUntil([&] { return later; }));
}

TEST(LanguageStepTest, SuggestedLanguageByDiallingCode) {
  struct Case {
    const char* code;
    const char* language;
  } cases[] = {{"212", "fr"}, {"33", "fr"}, {"971", "ar"}, {"20", "ar"}, {"34", "es"}, {"39", "it"}, {"49", "en"}};
  for (const auto& c : cases) EXPECT_EQ(LanguageStep::suggestedLanguage(c.code), c.language) << c.code;
  LanguageStep step;
  EXPECT_EQ(step.ask("39"), "it");
  EXPECT_TRUE(step.pending());
  step.done();
  EXPECT_FALSE(step.pending());
}

}  // namespace
