#pragma once

// The pages that the screenshot program draws. A scene names a page of the demo shop: what
// it needs in the container before start-up, and how it is reached once the application
// runs (signing the demo shop in, seeding rows, going to a route). Each feature adds its
// scenes in a file of its own here (scenes_<feature>.cpp) with TV_SCREEN_SCENE, so that no
// two features edit one list.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class AppRuntime;
class ServiceContainer;
class Router;

// What a scene reaches while it is being set up.
class ScreenStage {
 public:
  ScreenStage(AppRuntime& runtime, QString language) : runtime_(runtime), language_(std::move(language)) {}

  AppRuntime& runtime() { return runtime_; }
  ServiceContainer& container();
  Router& router();
  // "fr" or "ar".
  const QString& language() const { return language_; }

 private:
  AppRuntime& runtime_;
  QString language_;
};

struct ScreenScene {
  // The file name of its pictures: "<name>_<desk|phone>_<language>[_dark].png".
  QString name;
  // Also drawn in the dark theme (where the page looks different there).
  bool dark = true;
  // Time given to the page's entrance animations and loading before the picture, in ms.
  int settleMs = 700;
  // Overrides before start-up (fakes, a clock); may be empty.
  std::function<void(ServiceContainer&)> before;
  // Brings the page on screen: seeds what it shows, signs in, navigates.
  std::function<QCoro::Task<void>(ScreenStage&)> show;
};

std::vector<ScreenScene>& screenScenes();

struct ScreenSceneRegistrar {
  explicit ScreenSceneRegistrar(ScreenScene scene) { screenScenes().push_back(std::move(scene)); }
};

#define TV_SCREEN_CONCAT_(a, b) a##b
#define TV_SCREEN_CONCAT(a, b) TV_SCREEN_CONCAT_(a, b)
// TV_SCREEN_SCENE({.name = "login", .show = [](ScreenStage& s) -> QCoro::Task<void> { … }});
#define TV_SCREEN_SCENE(...) \
  static const ScreenSceneRegistrar TV_SCREEN_CONCAT(screenScene_, __LINE__) { ScreenScene __VA_ARGS__ }
