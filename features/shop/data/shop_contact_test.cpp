/*
 * Runs both repositories against a real HTTP server on the loopback address and a database in a
 * temporary directory. LoopbackSite plays the contact form, the configuration and the site
 * settings, and counts or keeps what it receives. Lookup joins it to a fresh database and a
 * repository for the support number. Each coroutine is run to its end with awaitTask before the
 * next check, so the counters and stored values are settled when they are read.
 */
#include "features/shop/data/shop_contact.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtHttpServer/QHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponse>
#include <QtNetwork/QTcpServer>

#include "core/db/app_database.h"
#include "features/shop/data/contact_repository.h"
#include "tests/support/event_loop.h"

namespace {

using Status = QHttpServerResponder::StatusCode;

// The maker's site and configuration on a loopback port: each route answers what the test set
// and keeps the bodies it was sent.
class LoopbackSite {
 public:
  // The handlers capture this and read the answer members at each request, so a test may change a
  // status or body between two calls on the same server.
  LoopbackSite() {
    server.route("/api/contacts", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& r) {
      bodies << r.body();
      contentTypes << r.value("Content-Type");
      return QHttpServerResponse(QByteArray("{}"), contactStatus);
    });
    server.route("/v1/config", [this](const QHttpServerRequest& r) {
      ++configCalls;
      // Once one configuration request has carried an Authorization header this stays true, so a
      // later request without one cannot hide it.
      authorized |= !r.value("Authorization").isEmpty();
      return QHttpServerResponse(config, configStatus);
    });
    server.route("/api/settings/site", [this](const QHttpServerRequest&) {
      ++siteCalls;
      return QHttpServerResponse(site, siteStatus);
    });
    // No port is named, so the system picks a free one and the tests need no fixed port.
    port = server.listen(QHostAddress::LocalHost);
  }
  // No slash at the end, since the repositories append paths such as "/v1/config".
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

  QHttpServer server;
  quint16 port = 0;
  Status contactStatus = Status::Ok;
  QByteArray config = "{}";
  Status configStatus = Status::Ok;
  QByteArray site = "{}";
  Status siteStatus = Status::Ok;
  QList<QByteArray> bodies, contentTypes;
  int configCalls = 0, siteCalls = 0;
  bool authorized = false;
};

TEST(ContactRepositoryTest, PostsTheExactBodyAndCountsOnly200And201AsSent) {
  LoopbackSite site;
  ContactRepository contacts(site.base());
  // 202 is a success status too, yet it must count as not sent: send() accepts exactly 200 and
  // 201.
  const struct {
    Status status;
    bool sent;
  } cases[] = {{Status::Ok, true},
               {Status::Created, true},
               {Status::Accepted, false},
               {Status::BadRequest, false},
               {Status::InternalServerError, false}};
  for (const auto& c : cases) {
    site.contactStatus = c.status;
    EXPECT_EQ(awaitTask(contacts.send(" Samira ", " +212 6 12-34 ", " s@example.ma ", ContactTopic::equipment,
                                      "  Deux imprimantes \n", "TALVORIN Mobile 0.2.5 (3010)\nAtlas · Fès")),
              c.sent)
        << int(c.status);
  }
  // All five cases reach the server, the refused ones included, because the handler keeps the body
  // before it answers.
  ASSERT_EQ(site.bodies.size(), 5);
  // Compared as text, so the order of the keys counts as well. The name and the e-mail lose their
  // outer spaces, the phone keeps its inner ones, and the message loses its line end before the
  // separator is added.
  const std::string full =
      R"json({"name":"Samira","phone":"+212 6 12-34","email":"s@example.ma","subject":"TALVORIN Mobile · Matériel (achat)","message":"Deux imprimantes\n\n—\nTALVORIN Mobile 0.2.5 (3010)\nAtlas · Fès"})json";
  EXPECT_EQ(site.bodies[0].toStdString(), full);
  EXPECT_EQ(site.contentTypes[0], "application/json");
  // An e-mail of spaces sends no "email".
  site.contactStatus = Status::Ok;
  EXPECT_TRUE(awaitTask(contacts.send("A", "0612345678", "   ", ContactTopic::question, "Bonjour", "ctx")));
  const std::string noEmail =
      R"json({"name":"A","phone":"0612345678","subject":"TALVORIN Mobile · Question","message":"Bonjour\n\n—\nctx"})json";
  EXPECT_EQ(site.bodies.last().toStdString(), noEmail);
  // Nobody listening, or no answer in time: false, nothing thrown.
  QTcpServer closed;
  // Listening and closing at once yields a port that was free a moment ago, so the connection is
  // refused.
  closed.listen(QHostAddress::LocalHost);
  const quint16 port = closed.serverPort();
  closed.close();
  ContactRepository nowhere(QStringLiteral("http://127.0.0.1:%1").arg(port));
  EXPECT_FALSE(awaitTask(nowhere.send("A", "0612345678", "", ContactTopic::problem, "Bonjour", "ctx")));
  // This server takes the connection but never answers, so only the 200 ms deadline can end the
  // send.
  QTcpServer silent;
  silent.listen(QHostAddress::LocalHost);
  ContactRepository late(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()),
                         std::chrono::milliseconds(200));
  EXPECT_FALSE(awaitTask(late.send("A", "0612345678", "", ContactTopic::suggestion, "Bonjour", "ctx")));
}

// The cases cover each step of normalize(): separators dropped, "00" removed, a national number
// given "212", and both length limits. "0033612345678" shows that a foreign number of eleven
// digits passes without a Moroccan prefix.
TEST(ShopContactTest, NormalizeKeepsTheDigitsOfAnInternationalNumber) {
  const struct {
    std::optional<QString> in;
    std::optional<QString> out;
  } cases[] = {
      {std::nullopt, std::nullopt},           {"+212 6-61 23 45 67", "212661234567"},
      {"0661234567", "212661234567"},         {"00212661234567", "212661234567"},
      {"0033612345678", "33612345678"},       {"661234567", std::nullopt},  // 9 digits
      {"1234567890", std::nullopt},                                         // 10 digits not starting with 0
      {"1234567890123456", std::nullopt},                                   // 16 digits
      {"123456789012345", "123456789012345"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShopContactRepository::normalize(c.in), c.out) << c.in.value_or("none").toStdString();
}

TEST(ShopContactTest, TheChatAddressCarriesTheDigitsAndTheWholeTextEncoded) {
  // The text holds the characters that mean something in a query: a raw "&" or "#" would cut the
  // message short, and a raw "+" can be read as a space.
  const auto url = ShopContactRepository::whatsappUri("+212 661-234567", "Bonjour & merci ? #1 +", "https://wa.me");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->toString(QUrl::FullyEncoded),
            "https://wa.me/212661234567?text=Bonjour%20%26%20merci%20%3F%20%231%20%2B");
  EXPECT_FALSE(ShopContactRepository::whatsappUri("", "x", "https://wa.me"));
  EXPECT_FALSE(ShopContactRepository::whatsappUri("212661234567", "x", "http://wa.me"));
}

// Members are destroyed in reverse order, so the repository and the database are released before
// the directory that holds the file. Both base addresses are the same server, where the paths tell
// the configuration from the site.
struct Lookup {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath("talvorin.sqlite"), {}});
  LoopbackSite site;
  std::shared_ptr<ShopContactRepository> repository =
      std::make_shared<ShopContactRepository>(db, site.base(), site.base());
  std::optional<QString> stored() { return awaitTask(db->readSetting("shop.whatsapp")); }
};

TEST(ShopContactTest, TheConfigurationFirstThenTheSiteAndOnlyAFoundNumberIsStored) {
  // The siteCalls column shows whether the fallback was used. In the first case the site offers
  // another valid number, so asking it by mistake would show in the count, and preferring it in
  // the result too. In the last, "12" has too few digits to be accepted.
  const struct {
    const char* what;
    QByteArray config;
    Status configStatus;
    QByteArray site;
    std::optional<QString> number;
    int siteCalls;
  } cases[] = {
      {"config", R"({"supportWhatsapp":"+212 661 23 45 67"})", Status::Ok, R"({"footerPhone":"0700000000"})",
       "212661234567", 0},
      {"config number not text", R"({"supportWhatsapp":212661234567})", Status::Ok, R"({"footerPhone":"0700112233"})",
       "212700112233", 1},
      {"config null", R"({"supportWhatsapp":null})", Status::Ok, R"({"footerPhone":"0700112233"})", "212700112233", 1},
      {"config refused", R"({"supportWhatsapp":"+212661234567"})", Status::NotFound, R"({"footerPhone":"0700112233"})",
       "212700112233", 1},
      {"config not an object", R"(["x"])", Status::Ok, R"({"footerPhone":"0700112233"})", "212700112233", 1},
      {"neither", R"({})", Status::Ok, R"({"footerPhone":"12"})", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    // A fresh database for each case, or a number stored by one would be found by the next.
    Lookup f;
    f.site.config = c.config;
    f.site.configStatus = c.configStatus;
    f.site.site = c.site;
    EXPECT_EQ(awaitTask(f.repository->refresh()), c.number) << c.what;
    // The stored value must equal the returned one, and when none was found the setting must stay
    // absent.
    EXPECT_EQ(f.stored(), c.number) << c.what;
    EXPECT_EQ(f.site.siteCalls, c.siteCalls) << c.what;
    EXPECT_FALSE(f.site.authorized);
  }
}

TEST(ShopContactTest, TheNumberIsTheStoredOneFirstThenTheLearntOneOnceOnly) {
  // With same set, the configuration repeats the stored number and changed() must come once;
  // otherwise it comes twice, stored number first.
  for (const bool same : {false, true}) {
    Lookup f;
    awaitTask(f.db->writeSetting("shop.whatsapp", QString("212661234567")));
    f.site.config = same ? R"({"supportWhatsapp":"212661234567"})" : R"({"supportWhatsapp":"212700112233"})";
    ShopWhatsapp number(f.repository);
    QStringList given;
    QObject::connect(&number, &ShopWhatsapp::changed, [&] { given << number.number(); });
    awaitTask(number.start());
    const QStringList expected = same ? QStringList{"212661234567"} : QStringList{"212661234567", "212700112233"};
    EXPECT_EQ(given, expected);
  }
  // Nothing stored: the build's default first.
  Lookup f;
  // Both addresses fail, so refresh() gives none and the default stands. It must not be written as
  // if it had been learnt, hence the empty setting at the end.
  f.site.configStatus = Status::InternalServerError;
  f.site.siteStatus = Status::InternalServerError;
  ShopWhatsapp number(f.repository);
  awaitTask(number.start());
  EXPECT_TRUE(number.known());
  EXPECT_EQ(number.number(), defaultSupportNumber());
  EXPECT_EQ(f.stored(), std::nullopt);
}

}  // namespace
