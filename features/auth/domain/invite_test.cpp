#include "features/auth/domain/invite.h"

#include <gtest/gtest.h>

namespace {

TEST(InviteTest, CodeFromTheLaunchAddress) {
  struct Case {
    const char* address;
    const char* code;  // nullptr: none
  } cases[] = {
      {"talvorin://start?invite=ab12%20cd", "AB12CD"},
      {"https://x.ma/?invite=K4T7PX&x=1", "K4T7PX"},
      {"file:///home/shop/", nullptr},
      {"talvorin://start?invite=abc", nullptr},
      {"talvorin://start?invite=ABCDEFGHIJKLM", nullptr},
      {"talvorin://start?invite=AB-12", nullptr},
      {"talvorin://start?invite=%C3%A9t%C3%A9", nullptr},
  };
  for (const auto& c : cases) {
    const auto code = Invite::fromAddress(QUrl(QString::fromLatin1(c.address)));
    if (c.code)
      EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.address;
    else
      EXPECT_EQ(code, std::nullopt) << c.address;
  }
}

}  // namespace
