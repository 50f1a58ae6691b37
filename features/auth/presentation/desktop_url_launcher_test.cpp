#include "features/auth/presentation/desktop_url_launcher.h"

#include <gtest/gtest.h>

#include "features/auth/presentation/auth_screens.h"

namespace {

TEST(DesktopUrlLauncherTest, OnlyHttpsAddressesWithAHostReachTheDesktop) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://wa.me/212600000001?text=Bonjour", true},
      {"https://talvorin.ma/conditions-utilisation/#ar", true},
      {"http://talvorin.ma/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:///no-host", false},
      {"https://user:secret@talvorin.ma/", false},
      {"whatsapp://send?phone=212600000001", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopUrlLauncher::allowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
  // A refused address is never handed on.
  DesktopUrlLauncher launcher;
  EXPECT_FALSE(launcher.open(QUrl(QStringLiteral("file:///etc/passwd"))));
}

TEST(AuthScreensTest, TheLanguageButtonNamesTheLanguageInItsOwnWriting) {
  AuthScreens screens(nullptr);
  EXPECT_EQ(screens.languageLabel(QStringLiteral("ar")), QString(QChar(0x0639)));
  EXPECT_EQ(screens.languageLabel(QStringLiteral("fr")), "FR");
  EXPECT_EQ(screens.languageLabel(QStringLiteral("tr_TR")), "TR");
  EXPECT_EQ(screens.languageName(QStringLiteral("ar")), "العربية");
  QStringList names;
  for (const QVariant& language : screens.languages())
    names << language.toMap().value(QStringLiteral("name")).toString();
  EXPECT_EQ(names, QStringList({"Français", "العربية", "English", "Español", "Italiano", "Türkçe"}));
  // Outside a running application no page state is made.
  EXPECT_EQ(screens.loginPage(nullptr), nullptr);
}

}  // namespace
