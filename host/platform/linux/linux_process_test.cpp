#include <gtest/gtest.h>

#include "host/platform/process.h"

namespace host_platform {
namespace {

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
  for (const char* argument : invalid)
    EXPECT_EQ(argumentsOf({"TALVORIN", "first", argument, "last"}), (std::vector<std::string>{"first", "", "last"}))
        << testing::PrintToString(std::string(argument));
}

}  // namespace
}  // namespace host_platform
