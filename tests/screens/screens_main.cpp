// The screenshot program: draws every scene (tests/screens/scenes_*.cpp) at desk size
// (1366×820) and phone width (390×844), in French and Arabic, light and dark where the scene
// asks, each on a fresh demo shop in a temporary folder, and saves the pictures.
//
//   screens [--out <folder>] [--only <regex>] [--smoke] [--shard <i>/<n>] [--list]
//
// --smoke draws each scene twice only (desk French, phone Arabic dark) and saves nothing:
// the test run uses it to see every page load without a QML warning. Any QML warning, or a
// scene that fails, makes the exit code 1. --shard i/n keeps every n-th scene from the i-th
// (counting from 0), so the test run can draw the scenes in parallel.

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQuick/QQuickWindow>

#include <atomic>
#include <cstdio>

#include "app/app_runtime.h"
#include "app/app_wiring.h"
#include "core/container/service_container.h"
#include "core/settings/preferences.h"
#include "features/auth/application/auth_controller.h"
#include "talvorin_qml_modules.h"
#include "tests/screens/screen_scene.h"
#include "tests/support/event_loop.h"
#include "tests/support/throwaway_home.h"

std::vector<ScreenScene>& screenScenes() {
  static std::vector<ScreenScene> scenes;
  return scenes;
}

namespace {

std::atomic<int> gQmlWarnings{0};
QtMessageHandler gPrevious = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  const bool qml = category.startsWith(QStringLiteral("qml")) || category.startsWith(QStringLiteral("js")) ||
                   message.contains(QStringLiteral(".qml:"));
  if ((type == QtWarningMsg || type == QtCriticalMsg) && qml) ++gQmlWarnings;
  if (gPrevious) gPrevious(type, context, message);
}

struct Variant {
  const char* size;
  QSize pixels;
  const char* language;
  bool dark;
};

// Runs the event loop for a while: the page's entrance, its loading and the first frames.
void settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool draw(const ScreenScene& scene, const Variant& v, const QString& out) {
  QTemporaryDir folder;
  QQuickWindow window;
  window.resize(v.pixels);
  window.show();
  QString error;
  bool ok = true;
  {
    AppRuntime runtime(&window);
    runtime.container().override(splashMinDurationProvider, std::make_shared<int>(0));
    AppPreferences preferences;
    preferences.locale = QString::fromLatin1(v.language);
    preferences.themeMode = v.dark ? ThemeMode::dark : ThemeMode::light;
    if (scene.before) scene.before(runtime.container());
    StartupOptions options;
    options.crashLogFolder = folder.path();
    options.databasePath = folder.filePath(QStringLiteral("talvorin.sqlite"));
    options.documentsFolder = folder.path();
    if (!runtime.start(options, &error)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), qPrintable(error));
      return false;
    }
    auto* prefs = runtime.container().read(preferencesProvider).get();
    awaitTask(prefs->changeLocale(preferences.locale));
    awaitTask(prefs->changeThemeMode(preferences.themeMode));
    try {
      ScreenStage stage(runtime, preferences.locale);
      // The stored session is restored first, as at every start.
      settle(100);
      if (scene.show) awaitTask(scene.show(stage), 30000);
      settle(scene.settleMs);
      if (!out.isEmpty()) {
        const QString name = QStringLiteral("%1_%2_%3%4.png")
                                 .arg(scene.name, QLatin1String(v.size), QLatin1String(v.language),
                                      v.dark ? QStringLiteral("_dark") : QString());
        const QImage picture = window.grabWindow();
        if (picture.isNull() || !picture.save(QDir(out).filePath(name))) {
          std::fprintf(stderr, "%s: the picture could not be saved\n", qPrintable(name));
          ok = false;
        }
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), e.what());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The demo shop lives in temporary folders; Qt's caches and logs go to a throw-away home.
  const ThrowAwayHome home;
  // Pictures never depend on the desktop they are taken on (dark mode, animations).
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/talvorin-screens");
  gPrevious = qInstallMessageHandler(handler);
  QCoreApplication::setOrganizationName(QStringLiteral("TALVORIN"));
  QCoreApplication::setApplicationName(QStringLiteral("TALVORIN-screens"));
  // Without a display (listing, the smoke run in a terminal) the pictures are drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  prepareQuick();
  QGuiApplication app(argc, argv);

  QCommandLineParser parser;
  parser.addOption({QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("folder")});
  parser.addOption({QStringLiteral("only"), QStringLiteral("Scenes whose name matches."), QStringLiteral("regex")});
  parser.addOption({QStringLiteral("smoke"), QStringLiteral("Two variants per scene, no pictures.")});
  parser.addOption({QStringLiteral("list"), QStringLiteral("Names the scenes.")});
  parser.addOption({QStringLiteral("shard"), QStringLiteral("Every n-th scene from the i-th."), QStringLiteral("i/n")});
  parser.process(app);

  const QRegularExpression only(parser.value(QStringLiteral("only")));
  if (!only.isValid()) {
    std::fprintf(stderr, "screens: --only is not a valid expression\n");
    return 2;
  }
  int shard = 0;
  int shards = 1;
  if (parser.isSet(QStringLiteral("shard"))) {
    const QStringList parts = parser.value(QStringLiteral("shard")).split(QLatin1Char('/'));
    bool iOk = false;
    bool nOk = false;
    if (parts.size() == 2) {
      shard = parts[0].toInt(&iOk);
      shards = parts[1].toInt(&nOk);
    }
    if (!iOk || !nOk || shards < 1 || shard < 0 || shard >= shards) {
      std::fprintf(stderr, "screens: --shard wants i/n with 0 <= i < n\n");
      return 2;
    }
  }
  std::vector<const ScreenScene*> chosen;
  int index = 0;
  for (const auto& scene : screenScenes())
    if (only.match(scene.name).hasMatch() && index++ % shards == shard) chosen.push_back(&scene);
  if (parser.isSet(QStringLiteral("list"))) {
    for (const auto* scene : chosen) std::printf("%s\n", qPrintable(scene->name));
    return 0;
  }

  const bool smoke = parser.isSet(QStringLiteral("smoke"));
  QString out;
  if (!smoke) {
    out = parser.value(QStringLiteral("out"));
    if (out.isEmpty()) out = QDir::current().filePath(QStringLiteral("screens"));
    if (!QDir().mkpath(out)) {
      std::fprintf(stderr, "screens: cannot make %s\n", qPrintable(out));
      return 2;
    }
  }

  const QSize desk(1366, 820);
  const QSize phone(390, 844);
  int failures = 0;
  for (const auto* scene : chosen) {
    std::vector<Variant> variants;
    if (smoke) {
      variants = {{"desk", desk, "fr", false}, {"phone", phone, "ar", scene->dark}};
    } else {
      for (const auto& [size, pixels] : {std::pair{"desk", desk}, std::pair{"phone", phone}})
        for (const char* language : {"fr", "ar"}) {
          variants.push_back({size, pixels, language, false});
          if (scene->dark) variants.push_back({size, pixels, language, true});
        }
    }
    for (const auto& v : variants) {
      const int before = gQmlWarnings;
      if (!draw(*scene, v, out)) ++failures;
      if (gQmlWarnings != before) {
        std::fprintf(stderr, "%s (%s %s): QML warnings\n", qPrintable(scene->name), v.size, v.language);
        ++failures;
      }
    }
  }
  if (!smoke) std::printf("screens: %zu scene(s) in %s\n", chosen.size(), qPrintable(QDir(out).absolutePath()));
  return failures == 0 ? 0 : 1;
}
