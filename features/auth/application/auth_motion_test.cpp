/*
 * Samples the animation timings just before, at or after their thresholds, and checks the links
 * built for chat and legal pages. The timing functions take plain numbers, so no window or running
 * clock is needed. Changing a tap, a price or a threshold in the timings means revisiting the
 * expected values here.
 */
#include "features/auth/application/auth_motion.h"

#include <gtest/gtest.h>

#include "features/auth/application/contact_links.h"

namespace {

using namespace auth_motion;

TEST(AuthMotionTest, TheFrameFollowsTheWindowWidth) {
  struct Case {
    double width;
    bool side;
    const char* layout;
  } cases[] = {{959, true, "card"},   {960, true, "twoPane"}, {599, true, "phone"},
               {1400, false, "card"}, {600, false, "card"},   {390, false, "phone"}};
  for (const Case& c : cases) EXPECT_EQ(frameLayout(c.width, c.side), c.layout) << c.width << c.side;
}

TEST(AuthMotionTest, TheCreationStepsAreTickedAt680_1480And2280Ms) {
  // The run lasts 2400 ms, so each step owns 800 ms. Step 1, for example, is ticked at (1 + 0.85)
  // * 800 = 1480 ms.
  auto at = [](double ms) { return ms / 2400.0; };
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(creatingStepDone(at(679), i)) << i;
    EXPECT_TRUE(creatingStepDone(at(2280), i)) << i;
  }
  EXPECT_TRUE(creatingStepDone(at(680), 0));
  EXPECT_FALSE(creatingStepDone(at(1479), 1));
  EXPECT_TRUE(creatingStepDone(at(1480), 1));
  EXPECT_FALSE(creatingStepDone(at(2279), 2));
  EXPECT_DOUBLE_EQ(creatingStepProgress(at(400), 0), 0.5);
  EXPECT_DOUBLE_EQ(creatingStepProgress(at(400), 1), 0);
  EXPECT_DOUBLE_EQ(creatingStepProgress(at(1200), 1), 0.5);
  EXPECT_DOUBLE_EQ(creatingStepProgress(1, 2), 1);
}

TEST(AuthMotionTest, TheScannerFrameShrinksFirstWithinItsBounds) {
  // Height decides here, 0.62 * 300 = 186. The next two cases reach the lower and upper bounds,
  // and in the last one width decides, 0.56 * 300 = 168.
  EXPECT_DOUBLE_EQ(scanFrameSide(1366, 300), 186);
  EXPECT_DOUBLE_EQ(scanFrameSide(1366, 100), 140);
  EXPECT_DOUBLE_EQ(scanFrameSide(1366, 800), 260);
  EXPECT_DOUBLE_EQ(scanFrameSide(300, 800), 168);
}

TEST(AuthMotionTest, TheCashierSceneSellsFiftyOne) {
  using namespace cashier;
  EXPECT_EQ(lineAmount(0), 24);
  EXPECT_EQ(lineAmount(1), 15);
  EXPECT_EQ(lineAmount(2), 12);
  // The lines begin at 0.11, 0.23 and 0.35, each 0.03 after its tap. The samples sit 0.005 from
  // those starts, and the last shows that the sum holds during the ticket and notice.
  struct Case {
    double t;
    int total;
  } totals[] = {{0.0, 0}, {0.105, 0}, {0.115, 24}, {0.235, 39}, {0.355, 51}, {0.93, 51}};
  for (const Case& c : totals) EXPECT_EQ(total(c.t), c.total) << c.t;
  EXPECT_DOUBLE_EQ(tapStrength(0.08, 0), 1);
  EXPECT_NEAR(tapStrength(0.095, 0), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(tapStrength(0.08, 1), 0);
  EXPECT_DOUBLE_EQ(payScale(0.40), 1);
  EXPECT_NEAR(payScale(0.50), 0.94, 1e-9);
  EXPECT_FALSE(paid(0.51));
  EXPECT_TRUE(paid(0.52));
  EXPECT_FALSE(printerBusy(0.53));
  EXPECT_TRUE(printerBusy(0.60));
  EXPECT_DOUBLE_EQ(sceneOpacity(0.5), 1);
  EXPECT_DOUBLE_EQ(sceneOpacity(1.0), 0);

  // The moment shown when motion is reduced: the finished sale.
  const double t = kFrozenAt;
  // The frozen moment must stay after the last ramp, the notice's rise ending at 0.84, and before
  // the fade that starts at 0.94.
  EXPECT_EQ(total(t), 51);
  for (int line = 0; line < 3; ++line) EXPECT_DOUBLE_EQ(lineProgress(t, line), 1) << line;
  EXPECT_TRUE(paid(t));
  EXPECT_FALSE(printerBusy(t));
  EXPECT_DOUBLE_EQ(ticketProgress(t), 1);
  EXPECT_DOUBLE_EQ(noticeOpacity(t), 1);
  EXPECT_DOUBLE_EQ(noticeRise(t), 1);
  EXPECT_DOUBLE_EQ(sceneOpacity(t), 1);
}

TEST(ContactLinksTest, AChatAddressIsHttpsWithTheDigitsAndTheWholeTextEncoded) {
  // The number's punctuation is dropped. In the text, a raw & or # would cut the message short and
  // a raw + could be read as a space, so each must arrive percent-encoded.
  const std::optional<QUrl> url =
      whatsappUri(QStringLiteral("+212 (6) 00-00.00.01"), QStringLiteral("a&b=c+d #é\n?/%"));
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->toString(QUrl::FullyEncoded), "https://wa.me/212600000001?text=a%26b%3Dc%2Bd%20%23%C3%A9%0A%3F%2F%25");
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "wa.me");
  // Refused are an empty number, 5 and 16 digits, letters, and characters that would add a path or
  // a query to the link.
  for (const char* number : {"", "12345", "1234567890123456", "2126000abc", "212600000001/../x", "212600000001?x=1"})
    EXPECT_FALSE(whatsappUri(QString::fromLatin1(number), QStringLiteral("hi")).has_value()) << number;
}

TEST(ContactLinksTest, TheTermsAddressCarriesTheLanguageForArabicAndEnglish) {
  // French and Spanish get no language fragment. A site given with its scheme and a trailing slash
  // must yield the same form of address as a bare host.
  struct Case {
    const char* site;
    const char* language;
    bool privacy;
    const char* url;
  } cases[] = {
      {"talvorin.ma", "fr", false, "https://talvorin.ma/conditions-utilisation/"},
      {"talvorin.ma", "ar", false, "https://talvorin.ma/conditions-utilisation/#ar"},
      {"https://talvorin.ma/", "en", true, "https://talvorin.ma/politique-de-confidentialite/#en"},
      {"talvorin.ma", "es", true, "https://talvorin.ma/politique-de-confidentialite/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(legalUrl(QString::fromLatin1(c.site), QString::fromLatin1(c.language), c.privacy).toString(), c.url)
        << c.language;
}

}  // namespace
