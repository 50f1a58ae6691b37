/*
 * Exercises commandLineArgumentsUtf8 and prepareProcess as declared in process.h. The argument
 * tests build an argv from literal byte strings and compare the returned list. The time zone test
 * changes TZ in the test process itself, calls prepareProcess for each case and then puts the old
 * value back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include <unistd.h>

#include "host/platform/process.h"

namespace host_platform {
namespace {

// Taken by value so that data() gives writable char pointers into strings that live until the call
// returns.
std::vector<std::string> argumentsOf(std::vector<std::string> commandLine) {
  std::vector<char*> argv;
  for (std::string& argument : commandLine) argv.push_back(argument.data());
  return commandLineArgumentsUtf8(static_cast<int>(argv.size()), argv.data());
}

TEST(HostArgumentsTest, TheApplicationGetsTheArgumentsWithoutTheProgramPath) {
  using List = std::vector<std::string>;
  EXPECT_EQ(argumentsOf({"/opt/TALVORIN/TALVORIN"}), List{});
  EXPECT_EQ(argumentsOf({"/opt/TALVORIN/TALVORIN", "plain", "with a space"}), (List{"plain", "with a space"}));
  EXPECT_EQ(argumentsOf({"TALVORIN", "caf\xC3\xA9", "\xF0\x9F\x98\x80", ""}),
            (List{"caf\xC3\xA9", "\xF0\x9F\x98\x80", ""}));
}

TEST(HostArgumentsTest, AnArgumentThatIsNotValidUtf8BecomesEmptyAndKeepsItsPlace) {
  const char* invalid[] = {
      "caf\xE9",           // Latin-1
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\x80",              // a lone continuation byte
  };
  // The bad argument sits between two good ones, so a dropped or shifted entry would show.
  for (const char* argument : invalid)
    EXPECT_EQ(argumentsOf({"TALVORIN", "first", argument, "last"}), (std::vector<std::string>{"first", "", "last"}))
        << testing::PrintToString(std::string(argument));
}

}  // namespace
}  // namespace host_platform

namespace host_platform {
namespace {

// The zone file is named in TZ when nothing else is; a zone given by the user stays.
TEST(HostProcessTest, TheTimeZoneIsReadOnceUnlessOneIsGiven) {
  const char* before = std::getenv("TZ");
  // Copied because setenv and unsetenv may invalidate the pointer from getenv; before is later
  // only tested for null.
  const std::string kept = before ? before : "";
  // On a machine without a readable /etc/localtime the first case expects TZ to stay unset.
  const struct Case {
    const char* given;
    const char* expected;
  } cases[] = {{nullptr, access("/etc/localtime", R_OK) == 0 ? ":/etc/localtime" : nullptr},
               {"Africa/Casablanca", "Africa/Casablanca"}};
  for (const Case& c : cases) {
    if (c.given)
      setenv("TZ", c.given, 1);
    else
      unsetenv("TZ");
    prepareProcess();
    const char* now = std::getenv("TZ");
    EXPECT_EQ(now ? std::string(now) : std::string(), c.expected ? std::string(c.expected) : std::string());
  }
  if (before)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  // Makes the C library take up the restored TZ.
  tzset();
}

}  // namespace
}  // namespace host_platform
