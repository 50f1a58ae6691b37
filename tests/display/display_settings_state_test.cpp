// The display settings page's state against the fake service on 127.0.0.1: the page of an unlinked
// device, pairing and removing screens behind the settings permission, the till's pushes switched
// to match, photos and a video uploaded (the 40 MiB limit checked before the file is read) and the
// configuration saved.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>

#include "features/display/application/display_settings_state.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/fakes/fake_timers.h"
#include "tests/support/event_loop.h"

using namespace std::chrono_literals;

namespace {

// Two tills of one account: each sees the other's screens in the list, but only its own decide
// whether it pushes.
const QString kTill = QStringLiteral("tok_till");
const QString kOtherTill = QStringLiteral("tok_other");
const QString kAccount = QStringLiteral("tenant-1");

// The status is 200 and the body says ok, but the connection is cut before the end. The padding
// gives the reply a length to be cut in, and the caller must report a network failure, not a
// success.
FakeCloudReply dropped() {
  FakeCloudReply r = FakeCloudReply::json(200, Json{{"ok", true}, {"padding", "a reply cut half-way"}});
  r.delivery = FakeCloudReply::Delivery::drop;
  return r;
}

class DisplaySettingsStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setDisplay(&display);
    display.addTill(kTill, kAccount);
    display.addTill(kOtherTill, kAccount);
    ASSERT_NE(server.port(), 0);
  }
  void TearDown() override {
    // The page goes before the members its callbacks write to are checked or destroyed.
    page.reset();
    EXPECT_TRUE(display.problems().isEmpty()) << display.problems().join('\n').toStdString();
  }

  // Builds the page and returns once its load is done. Screens and configuration set up before the
  // call are therefore what the page starts with, while allow and nextPick are read at each
  // request and may change later.
  void open(bool linked = true) {
    DisplaySettingsState::Services s;
    s.api = api;
    s.session = [linked]() -> QCoro::Task<std::optional<CloudSession>> {
      if (!linked) co_return std::nullopt;
      co_return CloudSession{kTill, 0, std::nullopt};
    };
    s.setActive = [this](bool on) { active.push_back(on); };
    s.ticketLogo = []() -> QCoro::Task<QString> { co_return QStringLiteral("logo_1.png"); };
    s.pickPaths = [this](QStringList extensions, bool several) -> QCoro::Task<QStringList> {
      picked.push_back({extensions, several});
      co_return nextPick;
    };
    // No file can be fetched here, so a thumbnail with bytes in it must come from a file the page
    // has just picked.
    s.fetchFile = [](QString, QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    s.allowSettings = [this]() -> QCoro::Task<bool> {
      ++permissionAsked;
      co_return allow;
    };
    s.clock = clock;
    page = std::make_unique<DisplaySettingsState>(std::move(s));
    // Connected before load(), so signals sent during the load are recorded too.
    QObject::connect(page.get(), &DisplaySettingsState::notice,
                     [this](const QString& key, const QString& tone) { notices << key + ':' + tone; });
    QObject::connect(page.get(), &DisplaySettingsState::pairDialogWanted, [this] { ++pairDialogs; });
    QObject::connect(page.get(), &DisplaySettingsState::removeDialogWanted,
                     [this](const QString& id, const QString& name) { removeDialogs << id + '=' + name; });
    awaitTask(page->load());
  }

  // A screen says hello and shows its code.
  QString screenCode() { return *awaitTask(api->hello(std::nullopt)).code; }
  // Makes a file of the given size without writing its bytes one by one, which keeps the 40 MiB
  // cases cheap. The file is closed when f goes out of scope; the full path is returned, as a file
  // picker would give it.
  QString file(const QString& name, qint64 size) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f.resize(size));
    return f.fileName();
  }

  QTemporaryDir dir;
  FakeCloud cloud;
  FakeDisplay display;
  FakeCloudServer server{cloud};
  // The upload of exactly 40 MiB has to finish within these 5 s.
  std::shared_ptr<DisplayApi> api = std::make_shared<LoopbackDisplayApi>(server.base(), 5s, 5s, 5s);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'700'000'000'000);
  std::unique_ptr<DisplaySettingsState> page;
  std::vector<bool> active;
  std::vector<std::pair<QStringList, bool>> picked;
  QStringList nextPick;
  bool allow = true;
  int permissionAsked = 0;
  int pairDialogs = 0;
  QStringList removeDialogs;
  QStringList notices;
};

TEST_F(DisplaySettingsStateTest, AnUnlinkedDeviceShowsOnlyTheEmptyStateAndCallsNothing) {
  open(false);
  EXPECT_FALSE(page->loading());
  EXPECT_FALSE(page->linked());
  // Without a session the page does not even ask for the list of screens, and it leaves the pushes
  // as they are instead of switching them off.
  EXPECT_TRUE(display.requests().empty());
  EXPECT_TRUE(active.empty());
}

TEST_F(DisplaySettingsStateTest, PairingAsksThePermissionFirstThenSwitchesThePushesOn) {
  // Another till's screen only: this till's pushes go off.
  awaitTask(api->pair(kOtherTill, screenCode(), QStringLiteral("Terrasse")));
  display.setTillName(kOtherTill, QStringLiteral("Caisse 2"));
  open();
  // The account has a screen, but it belongs to the other till, so this till has nobody to push
  // to.
  EXPECT_EQ(active, std::vector<bool>{false});
  ASSERT_EQ(page->screensList().size(), 1);
  EXPECT_EQ(page->screensList()[0].toMap()[QStringLiteral("till")], "Caisse 2");

  // Refused: no dialog, and a dialog's answer that no permission opened does nothing.
  allow = false;
  page->askPair();
  // askPair() gives nothing to await, so the test waits for the permission to be asked and then
  // checks that no dialog followed.
  ASSERT_TRUE(processEventsUntil([&] { return permissionAsked == 1; }, 2000));
  EXPECT_EQ(pairDialogs, 0);
  // Used twice: the pairing below must be dropped without reaching the service, so the same code
  // still works once the permission is given.
  const QString code = screenCode();
  awaitTask(page->pair(code, QStringLiteral("Comptoir")));
  EXPECT_TRUE(display.requestsTo("POST /v1/display/pair").size() == 1u);  // the other till's only

  allow = true;
  page->askPair();
  ASSERT_TRUE(processEventsUntil([&] { return pairDialogs == 1; }, 2000));
  // The spaces around the code and the name are removed before sending, as the request's body
  // shows.
  awaitTask(page->pair(QStringLiteral(" ") + code + QStringLiteral(" "), QStringLiteral("  Comptoir ")));
  EXPECT_EQ(display.requestsTo("POST /v1/display/pair").back().json(),
            (Json{{"code", code.toStdString()}, {"name", "Comptoir"}}));
  EXPECT_EQ(notices, QStringList{"displayPaired:done"});
  EXPECT_EQ(active, (std::vector<bool>{false, true, true}));  // on at once, then the reload agrees
  ASSERT_EQ(page->screens().size(), 2u);
  // The answer is taken once: a second confirmation pairs nothing.
  awaitTask(page->pair(screenCode(), QStringLiteral("Encore")));
  EXPECT_EQ(display.requestsTo("POST /v1/display/pair").size(), 2u);
  // The test does not rely on the order of the list: it takes whichever entry is not this till's
  // own.
  const QVariantMap other = page->screensList()[0].toMap()[QStringLiteral("mine")].toBool()
                                ? page->screensList()[1].toMap()
                                : page->screensList()[0].toMap();
  EXPECT_EQ(other[QStringLiteral("name")], "Terrasse");
}

TEST_F(DisplaySettingsStateTest, PairingFailuresShowTheirMessages) {
  open();
  // The screenCode() calls run while the table is built, before the first arrange, so both codes
  // come from a service still in its normal state. In the last case the limit of 0 screens still
  // stands, but the scripted reply takes its place.
  struct Case {
    std::function<void()> arrange;
    QString code;
    const char* notice;
  } cases[] = {
      {[] {}, QStringLiteral("000000"), "displayBadCode:problem"},
      {[&] { display.setMaxScreens(0); }, screenCode(), "displayTooMany:problem"},
      {[&] { display.reply(QStringLiteral("POST /v1/display/pair"), dropped()); }, screenCode(),
       "cloudErrorNetwork:problem"},
  };
  for (const Case& c : cases) {
    c.arrange();
    notices.clear();
    page->askPair();
    ASSERT_TRUE(processEventsUntil([&] { return pairDialogs > 0; }, 2000));
    // Back to zero, so the next case waits for its own dialog and not for the one before. Each
    // attempt needs a new askPair(), since a failed pairing uses up the permission too.
    pairDialogs = 0;
    awaitTask(page->pair(c.code, QStringLiteral("Comptoir")));
    EXPECT_EQ(notices, QStringList{QString::fromLatin1(c.notice)});
  }
  EXPECT_TRUE(page->screens().empty());
}

TEST_F(DisplaySettingsStateTest, RemovingAScreenAsksThePermissionAndItsConfirmation) {
  awaitTask(api->pair(kTill, screenCode(), QStringLiteral("Vitrine")));
  open();
  EXPECT_EQ(active, std::vector<bool>{true});
  ASSERT_EQ(page->screens().size(), 1u);
  // A copy, because the removal empties the list this id comes from.
  const QString id = page->screens().front().id;

  allow = false;
  page->askRemove(id);
  ASSERT_TRUE(processEventsUntil([&] { return permissionAsked == 1; }, 2000));
  EXPECT_TRUE(removeDialogs.isEmpty());
  // The confirmation alone does nothing: remove() needs the permission that askRemove() obtained,
  // just as pair() needs askPair().
  awaitTask(page->remove(id));
  EXPECT_TRUE(display.requestsTo("POST /v1/display/screens/" + id + "/remove").empty());

  allow = true;
  page->askRemove(id);
  ASSERT_TRUE(processEventsUntil([&] { return !removeDialogs.isEmpty(); }, 2000));
  EXPECT_EQ(removeDialogs, QStringList{id + "=Vitrine"});
  awaitTask(page->remove(id));
  EXPECT_TRUE(page->screens().empty());
  EXPECT_EQ(display.screenCount(kAccount), 0);
  // Removing this till's last screen switches its pushes off.
  EXPECT_EQ(active, (std::vector<bool>{true, false}));
}

TEST_F(DisplaySettingsStateTest, AVideoIsCheckedAgainstFortyMebibytesBeforeItIsRead) {
  open();
  // One byte over the limit is refused on the device; the exact size, picked further down, goes
  // through.
  nextPick = {file(QStringLiteral("big.mp4"), DisplaySettingsState::kMaxMediaBytes + 1)};
  awaitTask(page->pickVideo());
  EXPECT_EQ(notices, QStringList{"displayTooLarge:problem"});
  EXPECT_EQ(picked.back(), (std::pair<QStringList, bool>{{"mp4"}, false}));
  // An upload is named after the clock's milliseconds, so this is the name the file would have
  // had. No request means it was refused before sending.
  EXPECT_TRUE(display.requestsTo("PUT /v1/display/upload/display_1700000000000.mp4").empty());
  EXPECT_EQ(page->mode(), "logo");

  notices.clear();
  nextPick = {file(QStringLiteral("exact.mp4"), DisplaySettingsState::kMaxMediaBytes)};
  awaitTask(page->pickVideo());
  EXPECT_TRUE(notices.isEmpty()) << notices.join(',').toStdString();
  EXPECT_EQ(display.uploaded(kAccount, QStringLiteral("display_1700000000000.mp4"))->size(),
            DisplaySettingsState::kMaxMediaBytes);
  EXPECT_EQ(page->mode(), "video");
  EXPECT_EQ(page->video(), "display_1700000000000.mp4");
  EXPECT_FALSE(page->busy());
  EXPECT_FALSE(display.savedConfig(kAccount));  // not sent before the save

  // The service refusing the size.
  display.setMaxUpload(10);
  // One millisecond later gives the new upload another name, so the unchanged video() below proves
  // that the refused file did not replace the earlier one.
  clock->advanceMs(1);
  nextPick = {file(QStringLiteral("small.mp4"), 11)};
  awaitTask(page->pickVideo());
  EXPECT_EQ(notices, QStringList{"displayTooLarge:problem"});
  EXPECT_EQ(page->video(), "display_1700000000000.mp4");
}

TEST_F(DisplaySettingsStateTest, PhotosFillUpToEightAndTheSaveSendsTheList) {
  QStringList six;
  // Six images are held and the limit is eight, so two of the five picked photos are taken. The
  // other three are left out without a notice.
  for (int i = 0; i < 6; ++i) six << QStringLiteral("old_%1.jpg").arg(i);
  display.setConfig(kAccount, Json{{"mode", "logo"}, {"message", "Bienvenue"}, {"images", six}, {"updatedAt", 3}});
  open();
  EXPECT_EQ(page->message(), "Bienvenue");
  QStringList five;
  // Sizes 100 to 104 tell the files apart: 101 bytes under the second name means p1.png, and 100
  // in the first thumbnail means p0.png.
  for (int i = 0; i < 5; ++i) five << file(QStringLiteral("p%1.png").arg(i), 100 + i);
  nextPick = five;
  awaitTask(page->addPhotos());
  EXPECT_TRUE(picked.back().second);
  // The photos share the clock's milliseconds and differ by their index. The name ends in .jpg
  // whatever the picked file was called.
  const QStringList added{"display_1700000000000_0.jpg", "display_1700000000000_1.jpg"};
  EXPECT_EQ(page->images(), six + added);
  EXPECT_EQ(display.requestsTo("PUT /v1/display/upload/display_1700000000000_2.jpg").size(), 0u);
  EXPECT_EQ(display.uploaded(kAccount, added[1])->size(), 101);
  EXPECT_EQ(page->thumbnail(added[0]).size(), 100);
  EXPECT_EQ(page->mode(), "photos");
  EXPECT_FALSE(page->canAddPhotos());

  // A preview removed, the message edited: the save sends exactly that.
  page->removeImage(QStringLiteral("old_0.jpg"));
  page->setMessage(QStringLiteral("  Soldes d'été  "));
  awaitTask(page->save());
  EXPECT_EQ(notices, QStringList{"displaySaved:done"});
  // The six old images less old_0.jpg, then the two added: seven in all, which is why a photo can
  // be added again after the save.
  QStringList sent = six.mid(1) + added;
  // The keys are compared as a whole, so a missing or extra one fails. "video" is sent as null
  // when there is none, and the logo comes from the ticketLogo service. updatedAt is compared with
  // itself because the test does not fix its value.
  EXPECT_EQ(*display.savedConfig(kAccount), (Json{{"mode", "photos"},
                                                  {"message", "Soldes d'été"},
                                                  {"images", sent},
                                                  {"video", nullptr},
                                                  {"logo", "logo_1.png"},
                                                  {"updatedAt", display.savedConfig(kAccount)->at("updatedAt")}}));
  EXPECT_TRUE(page->canAddPhotos());
}

TEST_F(DisplaySettingsStateTest, APhotoUploadThatFailsKeepsThoseBeforeIt) {
  open();
  // Scripted for the second photo's name alone. The first is uploaded normally, and the third is
  // not added after the failure even though the service would take it.
  display.reply(QStringLiteral("PUT /v1/display/upload/display_1700000000000_1.jpg"),
                FakeCloudReply::json(413, Json{{"error", "too_large"}}));
  nextPick = {file(QStringLiteral("a.jpg"), 10), file(QStringLiteral("b.jpg"), 10), file(QStringLiteral("c.jpg"), 10)};
  awaitTask(page->addPhotos());
  EXPECT_EQ(notices, QStringList{"displayTooLarge:problem"});
  EXPECT_EQ(page->images(), QStringList{"display_1700000000000_0.jpg"});
  // One photo made it, so the page still switches to photos, as it does when they all do.
  EXPECT_EQ(page->mode(), "photos");
  EXPECT_FALSE(page->busy());
}

}  // namespace

namespace {

// The screen fetches the media it shows with its display token's header; without it the service
// answers 401.
TEST_F(DisplaySettingsStateTest, MediaAreFetchedWithTheDisplayTokensHeader) {
  // The first hello already gives the token, but its screen belongs to no account until the till
  // has paired it; the media are kept by account.
  const DisplayHello hello = awaitTask(api->hello(std::nullopt));
  awaitTask(api->pair(kTill, *hello.code, QStringLiteral("Vitrine")));
  display.addMedia(kAccount, QStringLiteral("p 1.png"), QByteArray("picture bytes"));
  EXPECT_EQ(awaitTask(api->media(*hello.token, QStringLiteral("p 1.png"))), "picture bytes");
  // The space in the name travels as %20 in the path, and the service finds the file under its
  // plain name.
  const auto requests = display.requestsTo("GET /v1/display/media/p%201.png");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().header("authorization"), "Display " + hello.token->toUtf8());
  // The failure inside the task comes out of awaitTask as an exception. Reaching the line after it
  // means that a wrong token was accepted.
  try {
    awaitTask(api->media(QStringLiteral("not-a-token"), QStringLiteral("p 1.png")));
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.status(), 401);
  }
}

}  // namespace
