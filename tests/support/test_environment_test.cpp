#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cstdlib>

namespace {

// Every variable of the test environment reaches the test, not only the first: tests of local
// time rely on a zone with daylight saving, and the sanitizers on their options.
TEST(TestEnvironmentTest, EveryVariableReachesTheTest) {
  const struct {
    const char* name;
    const char* value;
  } expected[] = {{"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"},
                  {"QT_QPA_PLATFORM", "offscreen"},
                  {"QT_QUICK_CONTROLS_STYLE", "Material"},
                  {"TZ", "Europe/Paris"},
                  {"LC_ALL", "C.UTF-8"}};
  for (const auto& e : expected) {
    const char* value = std::getenv(e.name);
    ASSERT_NE(value, nullptr) << e.name;
    EXPECT_STREQ(value, e.value) << e.name;
  }
  // Summer time in Paris is two hours ahead.
  EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
}

}  // namespace
