/*
 * Tests the card over the real authentication, sync and database services, with a fake cloud on a
 * loopback port. The fixture signs a shop up, lets its automatic link fail and attaches the card,
 * so each fixture test starts signed in but unlinked. The tests await the card's coroutines
 * directly instead of going through the invokable methods, then compare the last notice with the
 * French texts. The last test needs none of this and calls the static row builder on hand-written
 * JSON.
 */
#include "features/home/application/cloud_card/cloud_card_state.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

#include "core/db/app_database.h"
#include "core/sync/http_sync_api.h"
#include "core/sync/sync_engine.h"
#include "features/auth/application/auth_controller.h"
#include "features/cloud/application/cloud_sync.h"
#include "l10n/app_localizations.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/loopback_sync_api.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

namespace {

// Q_INVOKABLE is what lets the card find plain() by name. As the class with Q_OBJECT sits in a
// .cpp file, the .moc include at the end of the file is needed.
class FakeMessenger : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void plain(const QString& text) { shown << text; }
  QStringList shown;
};

// Gives a body such as {"error":"bad_code"}. The code is inserted without escaping, so it must not
// contain quotes or backslashes.
QByteArray errorBody(const QString& code) { return QByteArray(R"({"error":")") + code.toUtf8() + "\"}"; }

// A shop signed up on this device, whose link to the account failed, with the card over the
// run's real services and the service our fake on a loopback port.
class CloudCardTest : public ::testing::Test {
 protected:
  // The overrides come before the first service is fetched, so that the services are built from
  // them. The controller must then finish loading before the sign-up.
  CloudCardTest() {
    c.override(appDatabaseProvider, db);
    c.override(syncApiProvider, std::static_pointer_cast<SyncApi>(std::make_shared<LoopbackSyncApi>(
                                    server.base(), std::chrono::seconds(5), std::chrono::seconds(5))));
    c.override(syncPhotoFolderProvider, std::make_shared<QString>());
    c.override(splashMinDurationProvider, std::make_shared<int>(0));
    c.override(cloudSyncTimersProvider, std::make_shared<TvTimerFactory>(timers.factory()));
    c.override(sharedSettingsReloadsProvider, std::make_shared<SharedSettingsReloads>());
    AuthController& auth = c.get(authControllerProvider);
    EXPECT_TRUE(processEventsUntil([&] { return !auth.loading(); }));
    // The link that follows the sign-up fails: the device stays unlinked.
    cloud.fail(QStringLiteral("POST /v1/auth/link"), 503, errorBody("unavailable"));
    SignupData shop;
    shop.shopName = QStringLiteral("Épicerie Atlas");
    shop.city = QStringLiteral("Fès");
    shop.fullName = QStringLiteral("Samira Alaoui");
    shop.phone = QStringLiteral("+212612345678");
    shop.password = QStringLiteral("secret123");
    awaitTask(auth.signup(shop));
    // Waits until the sign-up's own link request has been made and has ended. Otherwise it could
    // take the reply a test sets for its own request, and upset the counts.
    EXPECT_TRUE(processEventsUntil([&] { return !linkRequests().empty() && !cloudSync().syncing(); }));
    card.attach(c);
    card.setMessenger(&messenger);
  }

  std::vector<FakeCloudRequest> linkRequests() const { return cloud.requestsTo(QStringLiteral("POST /v1/auth/link")); }
  CloudSync& cloudSync() { return c.get(cloudSyncProvider); }
  QString last() const { return messenger.shown.isEmpty() ? QString() : messenger.shown.last(); }

  // Destruction runs in reverse: the card goes first, then the messenger and the container, then
  // the server before its cloud, and the database before the folder that holds its file.
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db = AppDatabase::open({dir.filePath(QStringLiteral("talvorin.sqlite")), {}});
  FakeCloud cloud;
  FakeCloudServer server{cloud};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(0);
  FakeTimers timers{clock};
  ServiceContainer c;
  FakeMessenger messenger;
  CloudCardState card;
  std::unique_ptr<AppLocalizations> fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
};

TEST_F(CloudCardTest, ALinkRefusedByTheServiceShowsTheMessageOfItsCode) {
  const struct {
    const char* code;  // "network": the connection drops
    QString text;
  } cases[] = {
      {"network", fr->cloudErrorNetwork()},        {"account_exists", fr->cloudErrorAccountExists()},
      {"device_revoked", fr->cloudErrorRevoked()}, {"account_suspended", fr->errorAccountSuspended()},
      {"something_new", fr->errorUnknown()},
  };
  // Every refusal except the dropped connection has the same status, 409, so only the code in the
  // body can decide the message. A set failure serves one request, which is why each case sets its
  // own.
  for (const auto& c : cases) {
    if (QLatin1String(c.code) == QLatin1String("network"))
      cloud.drop(QStringLiteral("POST /v1/auth/link"));
    else
      cloud.fail(QStringLiteral("POST /v1/auth/link"), 409, errorBody(c.code));
    awaitTask(card.linking(QStringLiteral("secret123")));
    EXPECT_EQ(last(), c.text) << c.code;
    EXPECT_FALSE(card.busy());
  }
  // One request from the sign-up and one for each of the five cases make 6. The wrong password
  // below must leave that number as it is.
  EXPECT_EQ(linkRequests().size(), 1u + std::size(cases));
  // A wrong password is told on the device, without a call.
  awaitTask(card.linking(QStringLiteral("wrong-one1")));
  EXPECT_EQ(last(), fr->errorInvalidCredentials());
  EXPECT_EQ(linkRequests().size(), 1u + std::size(cases));
  // And the right one links.
  awaitTask(card.linking(QStringLiteral("secret123")));
  EXPECT_EQ(last(), fr->cloudLinked());
  // Waited for, because the card learns of the link through the status signal and not from the
  // coroutine's result.
  EXPECT_TRUE(processEventsUntil([&] { return card.linked(); }));
  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
}

// Runs the same codes through both steps, since askingCode() and verifying() share codeErrorOf()
// but show its text in different places. The last three cases are not codes it handles itself and
// test its fallback to errorTextOf().
TEST_F(CloudCardTest, ACodeRefusedWhenAskedOrCheckedShowsItsMessage) {
  const struct {
    const char* code;
    QString text;
  } cases[] = {
      {"bad_code", fr->errorCodeWrong()},
      {"code_expired", fr->errorCodeExpired()},
      {"too_soon", fr->errorCodeTooSoon()},
      {"too_many", fr->errorCodeTooMany()},
      {"too_many_attempts", fr->errorCodeTooMany()},
      {"send_failed", fr->errorCodeSendFailed()},
      {"not_configured", fr->errorCodeUnavailable()},
      {"account_suspended", fr->errorAccountSuspended()},
      {"device_revoked", fr->cloudErrorRevoked()},
      {"other", fr->errorUnknown()},
  };
  int dialogs = 0;
  QObject::connect(&card, &CloudCardState::codeDialogWanted, [&] { ++dialogs; });
  // Refused when asked: a notice and no dialog.
  for (const auto& c : cases) {
    cloud.fail(QStringLiteral("POST /v1/auth/code"), 400, errorBody(c.code));
    awaitTask(card.askingCode());
    EXPECT_EQ(last(), c.text) << c.code;
    EXPECT_EQ(dialogs, 0);
  }
  // An account already exists for the phone: the message, no dialog.
  FakeCloudReply exists;
  exists.body = R"({"exists":true})";
  // This reply is used up by the next request, so the ask after it gets the fake's normal answer
  // and opens the dialog.
  cloud.reply(QStringLiteral("POST /v1/auth/code"), exists);
  awaitTask(card.askingCode());
  EXPECT_EQ(last(), fr->cloudErrorAccountExists());
  EXPECT_EQ(dialogs, 0);
  // Sent: the dialog, where a refused code shows in the dialog and it stays open.
  const qsizetype notices = messenger.shown.size();
  awaitTask(card.askingCode());
  EXPECT_EQ(dialogs, 1);
  ASSERT_NE(card.codeEntry(), nullptr);
  for (const auto& c : cases) {
    cloud.fail(QStringLiteral("POST /v1/auth/code/verify"), 400, errorBody(c.code));
    awaitTask(card.verifying(QStringLiteral("000000")));
    EXPECT_EQ(card.codeErrorText(), c.text) << c.code;
    EXPECT_FALSE(card.verifying());
    // The entry must survive each refusal, or the user could not try another code.
    ASSERT_NE(card.codeEntry(), nullptr);
  }
  EXPECT_EQ(messenger.shown.size(), notices);
  // The right code gives a proof, and the proof links.
  awaitTask(card.verifying(QStringLiteral("123456")));
  // The accepted code closes the entry first; the link that follows then gives the success notice.
  EXPECT_EQ(card.codeEntry(), nullptr);
  EXPECT_EQ(last(), fr->cloudLinked());
  const auto codeRequests = cloud.requestsTo(QStringLiteral("POST /v1/auth/code"));
  ASSERT_FALSE(codeRequests.empty());
  // The first request is the one refused in the first case. It shows that the phone is chosen as
  // the channel and that the language is "fr" when none was set.
  EXPECT_TRUE(codeRequests.front().body.contains(R"("channel":"phone","target":"+212612345678","lang":"fr")"));
  EXPECT_TRUE(cloud.problems().isEmpty()) << cloud.problems().join('\n').toStdString();
}

// The account has just this device, so the owner sees one row, without a remove button since it is
// the device in use.
TEST_F(CloudCardTest, DevicesOfTheLinkedAccountAndTheirFailures) {
  awaitTask(card.linking(QStringLiteral("secret123")));
  ASSERT_EQ(last(), fr->cloudLinked());
  QVariantList rows;
  QObject::connect(&card, &CloudCardState::devicesWanted, [&](const QVariantList& r) { rows = r; });
  awaitTask(card.listingDevices());
  ASSERT_EQ(rows.size(), 1);
  const QVariantMap self = rows[0].toMap();
  EXPECT_TRUE(self.value("title").toString().endsWith(QStringLiteral("· ") + fr->cloudThisDevice()));
  EXPECT_FALSE(self.value("canRevoke").toBool());
  cloud.fail(QStringLiteral("GET /v1/devices"), 403, errorBody("device_revoked"));
  // Emptied first, so that rows staying empty proves devicesWanted was not emitted for the failed
  // request.
  rows.clear();
  awaitTask(card.listingDevices());
  EXPECT_TRUE(rows.isEmpty());
  EXPECT_EQ(last(), fr->cloudErrorRevoked());
}

// Three devices cover the branches. The first is the current one, on a platform without an icon of
// its own. The second has a null name, an empty code and no last visit, which gives an empty title
// and a dash. The third is revoked. Only the second can be removed by the owner.
TEST(CloudCardRowsTest, TitlesSubtitlesAndTheRemoveButton) {
  const auto fr = lookupAppLocalizations(QLocale(QStringLiteral("fr")));
  const std::vector<Json> devices = {
      Json::parse(R"({"id":"a","name":"Caisse","platform":"windows","code":"K7","current":true,"revoked":false,
                      "lastSeenAt":"2025-03-04"})"),
      Json::parse(R"({"id":"b","name":null,"platform":"web","code":"","current":false,"revoked":false})"),
      Json::parse(R"({"id":"c","name":"iPhone","platform":"ios","code":null,"current":false,"revoked":true})"),
  };
  const QVariantList owner = CloudCardState::deviceRows(*fr, devices, true);
  ASSERT_EQ(owner.size(), 3);
  EXPECT_EQ(owner[0].toMap().value("title"), "Caisse · K7 · cet appareil");
  EXPECT_EQ(owner[0].toMap().value("subtitle"), "Vu 2025-03-04");
  EXPECT_EQ(owner[0].toMap().value("icon"), "android");
  EXPECT_FALSE(owner[0].toMap().value("canRevoke").toBool());
  EXPECT_EQ(owner[1].toMap().value("title"), "");
  EXPECT_EQ(owner[1].toMap().value("subtitle"), "Vu —");
  EXPECT_EQ(owner[1].toMap().value("icon"), "web");
  EXPECT_TRUE(owner[1].toMap().value("canRevoke").toBool());
  EXPECT_EQ(owner[2].toMap().value("subtitle"), fr->cloudRevoked());
  EXPECT_FALSE(owner[2].toMap().value("canRevoke").toBool());
  // The same devices seen by someone who is not the owner: even the second row loses its button.
  for (const QVariant& row : CloudCardState::deviceRows(*fr, devices, false))
    EXPECT_FALSE(row.toMap().value("canRevoke").toBool());
}

}  // namespace

#include "cloud_card_state_test.moc"
