/*
 * Exercises ServiceContainer with a chain of providers, screen on service on database, and one
 * that stands apart from it. Named values log their construction and destruction through gLog, and
 * their names spell out what they were built from, so build order, teardown order and the source
 * of a value can all be compared as plain strings. gLog and databaseBuilds are globals shared by
 * the tests, which is why the fixture sets them anew for each one.
 */
#include "core/container/service_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Log {
  std::vector<std::string> events;
};
// Null outside a running test, so a Named made or destroyed then writes to no log.
Log* gLog = nullptr;

struct Named {
  explicit Named(std::string n) : name(std::move(n)) {
    if (gLog) gLog->events.push_back("build " + name);
  }
  ~Named() {
    if (gLog) gLog->events.push_back("drop " + name);
  }
  std::string name;
};

// Counts runs of the real recipe only; a value given by override() leaves it alone.
int databaseBuilds = 0;
const Provider<Named> databaseProvider{"databaseProvider", [](ServiceContainer&) {
                                         ++databaseBuilds;
                                         return std::make_shared<Named>("database");
                                       }};
const Provider<Named> serviceProvider{"serviceProvider", [](ServiceContainer& c) {
                                        // Copies the database's name and keeps no pointer to it,
                                        // so the teardown order the tests see comes from the
                                        // container and not from values owning one another.
                                        return std::make_shared<Named>("service on " + c.read(databaseProvider)->name);
                                      }};
const Provider<Named> screenProvider{"screenProvider", [](ServiceContainer& c) {
                                       return std::make_shared<Named>("screen on " + c.read(serviceProvider)->name);
                                     }};
const Provider<Named> unrelatedProvider{"unrelatedProvider",
                                        [](ServiceContainer&) { return std::make_shared<Named>("unrelated"); }};
const Provider<Named> injectedProvider{"injectedProvider", Provider<Named>::mustBeOverridden("injectedProvider")};

// Declared ahead because cycleA's recipe names it. The recipes run only on a read, when both
// providers have been constructed.
extern const Provider<Named> cycleB;
const Provider<Named> cycleA{"cycleA", [](ServiceContainer& c) { return c.read(cycleB); }};
const Provider<Named> cycleB{"cycleB", [](ServiceContainer& c) { return c.read(cycleA); }};

class ServiceContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = &log;
    databaseBuilds = 0;
  }
  void TearDown() override { gLog = nullptr; }
  Log log;
};

TEST_F(ServiceContainerTest, BuildsLazilyOnceAndTearsDownNewestFirst) {
  {
    ServiceContainer container;
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(container.isBuilt(databaseProvider));
    // Declared after the container and so released before it, which leaves the container's
    // teardown to destroy the value.
    auto screen = container.read(screenProvider);
    EXPECT_EQ(screen->name, "screen on service on database");
    EXPECT_EQ(container.read(screenProvider), screen);
    EXPECT_EQ(databaseBuilds, 1);
  }
  std::vector<std::string> expected{"build database",
                                    "build service on database",
                                    "build screen on service on database",
                                    "drop screen on service on database",
                                    "drop service on database",
                                    "drop database"};
  EXPECT_EQ(log.events, expected);
}

TEST_F(ServiceContainerTest, InvalidateDropsDependentsOnlyAndTellsListeners) {
  ServiceContainer container;
  container.read(screenProvider);
  container.read(unrelatedProvider);
  int screenDropped = 0;
  int unrelatedDropped = 0;
  auto s1 = container.listen(screenProvider, [&] { ++screenDropped; });
  auto s2 = container.listen(unrelatedProvider, [&] { ++unrelatedDropped; });

  // The screen never read the database itself; it is reached through the service, which did.
  container.invalidate(databaseProvider);
  EXPECT_FALSE(container.isBuilt(databaseProvider));
  EXPECT_FALSE(container.isBuilt(serviceProvider));
  EXPECT_FALSE(container.isBuilt(screenProvider));
  EXPECT_TRUE(container.isBuilt(unrelatedProvider));
  EXPECT_EQ(screenDropped, 1);
  EXPECT_EQ(unrelatedDropped, 0);

  // The invalidation also cleared the recorded dependents, and this read records them again. The
  // next invalidation therefore drops the screen once more, and only the cancelled subscription
  // keeps its count at 1.
  container.read(screenProvider);
  EXPECT_EQ(databaseBuilds, 2);

  s1.cancel();
  container.invalidate(databaseProvider);
  EXPECT_EQ(screenDropped, 1);
}

TEST_F(ServiceContainerTest, OverrideReplacesValueAndRebuildsWhatReadTheOldOne) {
  ServiceContainer container;
  EXPECT_EQ(container.read(serviceProvider)->name, "service on database");
  // The service was built from the real database, so it is dropped here and its next read runs its
  // recipe against the fake. The real recipe does not run again, hence one build.
  container.override(databaseProvider, std::make_shared<Named>("fake"));
  EXPECT_EQ(container.read(serviceProvider)->name, "service on fake");
  EXPECT_EQ(databaseBuilds, 1);
}

TEST_F(ServiceContainerTest, MissingOverrideAndCyclesAreReportedByName) {
  ServiceContainer container;
  try {
    container.read(injectedProvider);
    FAIL() << "expected an error";
  } catch (const ProviderError& e) {
    EXPECT_STREQ(e.what(), "injectedProvider must be overridden");
  }
  // The failed read stored no value, so the override simply supplies one for the next read.
  container.override(injectedProvider, std::make_shared<Named>("given"));
  EXPECT_EQ(container.read(injectedProvider)->name, "given");

  try {
    container.read(cycleA);
    FAIL() << "expected an error";
  } catch (const ProviderError& e) {
    EXPECT_STREQ(e.what(), "provider cycle: cycleA -> cycleB -> cycleA");
  }
  // A failed build leaves nothing half-built behind.
  EXPECT_FALSE(container.isBuilt(cycleA));
}

// Of value under AddressSanitizer only: cancelling through a container that is gone would
// touch freed memory, which a plain build need not notice.
TEST_F(ServiceContainerTest, SubscriptionMayOutliveTheContainer) {
  ServiceContainer::Subscription subscription;
  {
    ServiceContainer container;
    container.read(unrelatedProvider);
    // Moves the registration into the outer variable, which is still alive when the container goes
    // at the closing brace.
    subscription = container.listen(unrelatedProvider, [] {});
  }
  // The weak pointer has expired by now, so nothing is looked up or erased.
  subscription.cancel();
}

}  // namespace
