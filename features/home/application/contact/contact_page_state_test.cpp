/*
 * Tests the contact page through its callables, with no container or network. The fixture attaches
 * a signed-in user, a fixed version and a send function that records its arguments and answers as
 * told. The tests check the field limits, then follow one page from a refused message to a
 * delivered one.
 */
#include "features/home/application/contact/contact_page_state.h"

#include <gtest/gtest.h>

#include "tests/support/event_loop.h"

namespace {

AuthUser user(const QString& city) {
  AuthUser u;
  u.fullName = "Samira Alaoui";
  u.phone = "+212612345678";
  u.storeName = "Épicerie Atlas";
  u.storeCity = city;
  return u;
}

// The callables capture this, so a fixture must stay where it was built. page is declared last and
// is therefore destroyed before the state they use.
struct Fixture {
  std::optional<AuthUser> signedIn = user("Fès");
  bool accepts = true;
  QStringList sent;
  ContactPageState page;

  QCoro::Task<bool> send(QString n, QString p, QString e, ContactTopic t, QString m, QString c) {
    // Recorded before the answer, so a refused attempt is counted too.
    sent << QStringList{n, p, e, contactSubjectLabel(t), m, c}.join('|');
    co_return accepts;
  }
  Fixture() {
    ContactPageState::Services s;
    s.user = [this] { return signedIn; };
    s.version = [] { return QString("0.2.5 (3010)"); };
    s.send = [this](QString n, QString p, QString e, ContactTopic t, QString m, QString c) {
      return send(std::move(n), std::move(p), std::move(e), t, std::move(m), std::move(c));
    };
    page.attach(std::move(s));
  }
};

TEST(ContactPageStateTest, FieldChecks) {
  Fixture f;
  EXPECT_EQ(f.page.name(), "Samira Alaoui");
  EXPECT_EQ(f.page.phone(), "+212612345678");
  EXPECT_NE(f.page.nameError("   "), "");
  EXPECT_NE(f.page.phoneError(" 06-12 34 5 "), "");        // 6 digits
  EXPECT_EQ(f.page.phoneError("+212 6 12 34 56 78"), "");  // 12 digits
  EXPECT_EQ(f.page.messageError("  abcd  "), "Écrivez votre message");
  EXPECT_EQ(f.page.messageError("abcde"), "");
}

TEST(ContactPageStateTest, SendingCarriesTheTopicAndTheContextThenShowsTheOutcome) {
  Fixture f;
  f.page.setTopic(3);
  f.page.setMessage("abcd");
  awaitTask(f.page.sending());
  EXPECT_TRUE(f.sent.isEmpty());  // too short: nothing sent
  f.page.setMessage("Deux imprimantes");
  f.accepts = false;
  awaitTask(f.page.sending());
  EXPECT_FALSE(f.page.sent());
  EXPECT_EQ(f.page.errorText(), "Envoi impossible. Vérifiez la connexion internet et réessayez.");
  // The retry on the same page shows that a failure releases busy_ and keeps the fields.
  f.accepts = true;
  awaitTask(f.page.sending());
  EXPECT_TRUE(f.page.sent());
  EXPECT_EQ(f.page.errorText(), "");
  ASSERT_EQ(f.sent.size(), 2);
  // The empty place between two bars is the e-mail, which this user lacks.
  EXPECT_EQ(f.sent[1],
            "Samira Alaoui|+212612345678||Matériel (achat)|Deux imprimantes|TALVORIN Mobile 0.2.5 (3010)\nÉpicerie "
            "Atlas · Fès");
  EXPECT_EQ(ContactPageState::contextText("0.2.5 (3010)", std::nullopt), "TALVORIN Mobile 0.2.5 (3010)");
  EXPECT_EQ(ContactPageState::contextText("", user("  ")), "TALVORIN Mobile \nÉpicerie Atlas");
}

}  // namespace
