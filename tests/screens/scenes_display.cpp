// The customer display screen against the fake service on this machine: the pairing code of a
// new screen, the cart while the cashier scans (with a customer and a discount), the thanks, the
// idle slide show and the order board; the till's display settings with two paired screens.

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/money/money.h"
#include "core/router/router.h"
#include "core/sync/display_api.h"
#include "core/sync/sync_engine.h"
#include "tests/fakes/fake_cloud/fake_cloud.h"
#include "tests/fakes/fake_cloud/fake_cloud_server.h"
#include "tests/fakes/fake_cloud/fake_display.h"
#include "tests/fakes/fake_cloud/loopback_display_api.h"
#include "tests/fakes/fake_sync_engine.h"
#include "tests/screens/demo_shop.h"
#include "tests/screens/demo_staff.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtQuick/QQuickItem>

namespace {

// The till's token. DisplayService registers it with the fake and pairedWith signs its calls with
// it, so both must use this same value.
const QString kTill = QStringLiteral("tok_till");

// One fake service for the run of the program.
struct DisplayService {
  // Declaration order counts. The server is built on the cloud and is given a pointer to the
  // display, so both come before it; members are destroyed in reverse, which ends the server while
  // the two still exist.
  FakeCloud cloud;
  FakeDisplay display;
  FakeCloudServer server{cloud};
  std::shared_ptr<DisplayApi> api;
  DisplayService() {
    server.setDisplay(&display);
    display.addTill(kTill, QStringLiteral("t1"));
    display.setMaxScreens(1000);  // every scene pairs a screen of its own
    // The account's starting configuration. Its updatedAt of 1 is the number that display_idle
    // repeats as "config", and scenes that change the configuration put this one back afterwards.
    display.setConfig(
        QStringLiteral("t1"),
        Json{{"mode", "logo"}, {"message", "Bienvenue chez nous"}, {"shopName", "Épicerie Atlas"}, {"updatedAt", 1}});
    // Built last, because it needs the base address of the server that is already constructed.
    api = std::make_shared<LoopbackDisplayApi>(server.base());
  }
};

// Built on the first call and then shared by all the scenes here, so tills, media and
// configuration left by one scene are still there for the next.
DisplayService& service() {
  static DisplayService s;
  return s;
}

// Puts the shared client in the container, so the app under the stage talks to the same fake that
// the scenes drive directly through service().
void useFake(ServiceContainer& c) { c.override(displayApiProvider, service().api); }

// A screen paired already, its token stored on this device, the state pushed by the till.
QCoro::Task<void> pairedWith(ScreenStage& stage, Json state) {
  // Plays both sides of the pairing. The new screen says hello and gets a code and a token, the
  // till claims the code, the token is stored as this device's own, and the till pushes the state.
  // Only then is the page opened, so it finds a token and a state instead of having to show a
  // pairing code.
  DisplayApi& api = *service().api;
  auto hello = api.hello(std::nullopt);
  const DisplayHello said = co_await hello;
  auto pairing = api.pair(kTill, *said.code, QStringLiteral("Vitrine"));
  co_await pairing;
  auto keep = stage.container().read(appDatabaseProvider)->writeSetting(QStringLiteral("display.token"), *said.token);
  co_await keep;
  auto pushing = api.push(kTill, std::move(state));
  co_await pushing;
  stage.router().go(QStringLiteral("/display"));
  // The condition is never true, so this simply processes events for the full 600 ms and gives the
  // page time to fetch the state. Scenes that restore the configuration afterwards depend on this
  // pause.
  processEventsUntil([] { return false; }, 600);
}

// Builds the cart as the till would push it, with amounts already formatted for the language.
// Nothing is computed, so the figures must be kept consistent by hand: the line totals 1850, 1400,
// 2700 and 450 make the subtotal 6400, and the discount of 400 leaves 6000.
Json cartState(const QString& language, bool paying) {
  const MoneyFormatter m(language);
  auto line = [&](const char* key, const char* name, const char* qty, qint64 unit, qint64 total) {
    Json l = Json::object();
    l["key"] = key;
    l["name"] = name;
    l["qty"] = qty;
    l["unit"] = m.format(unit);
    l["total"] = m.format(total);
    return l;
  };
  Json lines = Json::array();
  lines.push_back(line("1", "Thé vert à la menthe 200 g", "1", 1850, 1850));
  lines.push_back(line("2", "Coca-Cola 33 cl", "2", 700, 1400));
  // A fractional quantity with a line discount: 1,25 at 2400 is 3000, less 300 gives the 2700
  // passed as total. The long name also shows how the line copes with text that may not fit.
  Json rice = line("3", "Riz basmati en vrac, qualité supérieure, sac de cinq kilogrammes", "1,25", 2400, 2700);
  rice["discount"] = m.format(300);
  // The tags are part of the text, so the picture shows how the page treats markup in a note. Both
  // extra fields are set before push_back, which stores a copy that later changes to rice would
  // not reach.
  rice["note"] = "<b>bien emballé</b>";
  lines.push_back(rice);
  lines.push_back(line("4", "Pain complet", "3", 150, 450));
  Json s = Json::object();
  s["mode"] = paying ? "paying" : "cart";
  s["lines"] = lines;
  s["count"] = 8;
  s["subtotal"] = m.format(6400);
  s["discount"] = m.format(400);
  s["total"] = m.format(6000);
  // The same total as the line above, but as a bare number, so a change to one must be made to the
  // other.
  s["totalCentimes"] = 6000;
  s["customer"] = "Samira Idrissi";
  s["table"] = "Table 4";
  s["at"] = 1;
  return s;
}

TV_SCREEN_SCENE({.name = "display_pairing",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The code is fixed before the page opens, so the picture shows the same digits
                   // on each run. This scene skips pairedWith, since a stored token would mean a
                   // screen that is already paired.
                   service().display.setNextCode(QStringLiteral("482913"));
                   stage.router().go(QStringLiteral("/display"));
                   co_return;
                 }});

TV_SCREEN_SCENE({.name = "display_cart",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // Passing true gives the "paying" mode; the lines and totals are the same in
                   // both modes.
                   auto shown = pairedWith(stage, cartState(stage.language(), true));
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "display_thanks",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   const MoneyFormatter m(stage.language());
                   Json s = Json::object();
                   s["mode"] = "thanks";
                   s["number"] = "42";
                   s["total"] = m.format(8550);
                   // The three amounts have to agree: 10000 paid for a total of 8550 leaves a
                   // change of 1450.
                   s["paid"] = m.format(10000);
                   s["change"] = m.format(1450);
                   s["at"] = 2;
                   auto shown = pairedWith(stage, s);
                   co_await shown;
                 }});

TV_SCREEN_SCENE({.name = "display_idle",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // "config" is 1, the same as the updatedAt of the configuration set in
                   // DisplayService.
                   auto shown = pairedWith(stage, Json{{"mode", "idle"}, {"config", 1}, {"at", 3}});
                   co_await shown;
                 }});

// A picture for the slide show: a soft gradient with a word on it.
QByteArray slidePicture(const QColor& from, const QColor& to, const QString& word) {
  // A new QImage has undefined pixels; the gradient fill over the whole rectangle is what sets all
  // of them.
  QImage image(960, 540, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 960, 540);
  g.setColorAt(0, from);
  g.setColorAt(1, to);
  p.fillRect(image.rect(), g);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(72);
  f.setBold(true);
  p.setFont(f);
  p.drawText(image.rect(), Qt::AlignCenter, word);
  // Painting is ended before the image is saved, so the painter no longer holds it.
  p.end();
  QByteArray bytes;
  // The buffer writes straight into bytes, which is declared first and so outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TV_SCREEN_SCENE({.name = "display_idle_photos",
                 .dark = false,
                 .settleMs = 1800,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   FakeDisplay& d = service().display;
                   // The media name must match the entry in "images" below, and the account must
                   // be the one the screen's till belongs to.
                   d.addMedia(QStringLiteral("t1"), QStringLiteral("p1.png"),
                              slidePicture(QColor("#1f6feb"), QColor("#0a1a33"), QStringLiteral("Atlas")));
                   d.setConfig(QStringLiteral("t1"), Json{{"mode", "photos"},
                                                          {"message", "Jus d'orange pressé : 12 DH"},
                                                          {"images", Json::array({"p1.png"})},
                                                          {"shopName", "Épicerie Atlas"},
                                                          {"updatedAt", 2}});
                   // The pushed "config" of 2 matches the updatedAt just set, as 1 does for the
                   // logo configuration.
                   auto shown = pairedWith(stage, Json{{"mode", "idle"}, {"config", 2}, {"at", 4}});
                   co_await shown;
                   // The next scenes read the logo configuration again.
                   d.setConfig(QStringLiteral("t1"), Json{{"mode", "logo"},
                                                          {"message", "Bienvenue chez nous"},
                                                          {"shopName", "Épicerie Atlas"},
                                                          {"updatedAt", 1}});
                 }});

// A video the service cannot hand over: the dark panel with the brand mark and the message.
TV_SCREEN_SCENE({.name = "display_idle_video",
                 .dark = false,
                 .settleMs = 1800,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   FakeDisplay& d = service().display;
                   // No media is added under this video name, which is what makes the fetch fail
                   // and brings up the fallback panel.
                   d.setConfig(QStringLiteral("t1"), Json{{"mode", "video"},
                                                          {"message", "Nouveau : le café glacé"},
                                                          {"video", "missing.mp4"},
                                                          {"shopName", "Épicerie Atlas"},
                                                          {"updatedAt", 6}});
                   auto shown = pairedWith(stage, Json{{"mode", "idle"}, {"config", 6}, {"at", 6}});
                   co_await shown;
                   // The fake is shared, so the logo configuration is put back for later scenes.
                   // This comes after pairedWith has returned, because an earlier reset could
                   // reach the page in place of the video one.
                   d.setConfig(QStringLiteral("t1"), Json{{"mode", "logo"},
                                                          {"message", "Bienvenue chez nous"},
                                                          {"shopName", "Épicerie Atlas"},
                                                          {"updatedAt", 1}});
                 }});

TV_SCREEN_SCENE({.name = "display_board",
                 .dark = false,
                 .settleMs = 1500,
                 .before = useFake,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   // The setting is stored before pairedWith opens the page, so the board is
                   // already switched on for this device when the page starts.
                   auto keep = stage.container()
                                   .read(appDatabaseProvider)
                                   ->writeSetting(QStringLiteral("display.board"), QStringLiteral("1"));
                   co_await keep;
                   Json board = Json::array();
                   // Order labels are strings, which lets "T4" stand among the numbers. Only the
                   // second column is marked as last.
                   board.push_back(Json{
                       {"name", "En préparation"}, {"last", false}, {"orders", Json::array({"12", "14", "15", "T4"})}});
                   board.push_back(Json{{"name", "Prêt"}, {"last", true}, {"orders", Json::array({"9", "11"})}});
                   auto shown = pairedWith(stage, Json{{"mode", "idle"}, {"board", board}, {"at", 5}});
                   co_await shown;
                 }});

// The till is linked to an account of its own for each picture (the fake keeps its screens for the
// program's run); one screen follows it, another follows a second till.
int settingsRun = 0;
// Reads the counter without moving it, so a scene gets the same names that linkedTill registered
// just before it.
QString settingsSuffix() { return QString::number(settingsRun); }

// The counter moves first, so that everything after it uses the new number. On the first run the
// tokens tok_settings_1 and tok_terrace_1 are both added to the account settings_1: two tills, one
// account, and no screens left over from an earlier picture.
void linkedTill(ServiceContainer& c) {
  useFake(c);
  ++settingsRun;
  service().display.addTill(QStringLiteral("tok_settings_") + settingsSuffix(),
                            QStringLiteral("settings_") + settingsSuffix());
  service().display.addTill(QStringLiteral("tok_terrace_") + settingsSuffix(),
                            QStringLiteral("settings_") + settingsSuffix());
  auto sync = std::make_shared<FakeSyncEngine>();
  // The session carries the first till's token, so the app acts as that till and the terrace one
  // stays the other till.
  sync->linked = CloudSession{QStringLiteral("tok_settings_") + settingsSuffix(), 0, std::nullopt};
  c.override(syncEngineProvider, std::static_pointer_cast<SyncEngine>(sync));
}

// The display settings page opened, once its own transition is over; gives the page's state.
QObject* displaySettingsShown(ScreenStage& stage) {
  stage.router().push(QStringLiteral("/settings/display"));
  QQuickItem* page = waitForItem(stage, QStringLiteral("displaySettingsPage"));
  if (!page) throw std::runtime_error("no display settings");
  processEventsUntil([] { return false; }, 400);
  // The page exposes its state object as a property, and value gives null when it is absent or of
  // another type. The pointer is not owned by the caller.
  QObject* settings = page->property("settings").value<QObject*>();
  if (!settings) throw std::runtime_error("the page has no state");
  return settings;
}

TV_SCREEN_SCENE({.name = "display_settings",
                 .dark = true,
                 .settleMs = 1200,
                 .before = linkedTill,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   FakeDisplay& d = service().display;
                   DisplayApi& api = *service().api;
                   const QString till = QStringLiteral("tok_settings_") + settingsSuffix();
                   const QString other = QStringLiteral("tok_terrace_") + settingsSuffix();
                   d.setTillName(other, QStringLiteral("Caisse terrasse"));
                   // Pairing is done through the service before the page opens, so both screens
                   // are there when it loads. Each hello without a token stands for a new screen
                   // with a code of its own.
                   auto first = api.hello(std::nullopt);
                   const DisplayHello a = co_await first;
                   auto pairA = api.pair(till, *a.code, QStringLiteral("Comptoir <b>principal</b>"));
                   co_await pairA;
                   auto second = api.hello(std::nullopt);
                   const DisplayHello b = co_await second;
                   // This one is claimed with the terrace token, so the list holds a screen that
                   // follows a till other than the one the app is linked to.
                   auto pairB = api.pair(other, *b.code, QStringLiteral("Terrasse"));
                   co_await pairB;
                   d.setConfig(QStringLiteral("settings_") + settingsSuffix(),
                               Json{{"mode", "photos"},
                                    {"message", "Bienvenue chez Atlas"},
                                    {"images", Json::array({"p1.png", "p2.png", "p3.png"})},
                                    {"updatedAt", 3}});
                   displaySettingsShown(stage);
                 }});

// The pair dialog over the page, a code half typed.
TV_SCREEN_SCENE({.name = "display_settings_pair",
                 .dark = false,
                 .settleMs = 900,
                 .before = linkedTill,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   QObject* settings = displaySettingsShown(stage);
                   // The question is asked of the state object, not of the page item, so the
                   // dialog appears in answer to a change in that state.
                   QMetaObject::invokeMethod(settings, "askPair");
                   QQuickItem* code = waitForItem(stage, QStringLiteral("displayCodeField"));
                   if (!code) throw std::runtime_error("no pair dialog");
                   // Three digits, where display_pairing shows a code of six, so the dialog is
                   // caught with an incomplete entry.
                   code->setProperty("text", QStringLiteral("482"));
                 }});

// The remove question over the page, for a screen whose name the service gave with markup.
TV_SCREEN_SCENE({.name = "display_settings_remove",
                 .dark = false,
                 .settleMs = 900,
                 .before = linkedTill,
                 .show = [](ScreenStage& stage) -> QCoro::Task<void> {
                   auto signup = signUpDemoShop(stage);
                   co_await signup;
                   DisplayApi& api = *service().api;
                   auto hello = api.hello(std::nullopt);
                   const DisplayHello a = co_await hello;
                   auto pair = api.pair(QStringLiteral("tok_settings_") + settingsSuffix(), *a.code,
                                        QStringLiteral("Comptoir <b>principal</b>"));
                   co_await pair;
                   QObject* settings = displaySettingsShown(stage);
                   QVariantList screens;
                   // The predicate stores the list as it tests it, so when the wait ends screens
                   // holds the last value read and needs no second read.
                   processEventsUntil([&] { return !(screens = settings->property("screens").toList()).isEmpty(); });
                   if (screens.isEmpty()) throw std::runtime_error("no paired screen");
                   // linkedTill gave this run a fresh account and only one screen was paired on
                   // it, so the front entry is that screen. The call passes its id, which the
                   // service chose and which can only be learned from the list.
                   QMetaObject::invokeMethod(
                       settings, "askRemove",
                       Q_ARG(QString, screens.front().toMap().value(QStringLiteral("id")).toString()));
                   if (!waitForItem(stage, QStringLiteral("displayRemoveConfirm")))
                     throw std::runtime_error("no remove question");
                 }});

}  // namespace
