// The entries of the application library, called by the host once Qt runs: the preparation
// before the main window exists, then the start in it.

#include <QtCore/QTextStream>
#include <QtQuick/QQuickWindow>

#include <utility>

#include "app/app_runtime.h"
#include "host/api/host_api.h"
#include "talvorin_qml_modules.h"

namespace {

// Made by the preparation, taken over by the start.
AppRuntime* gPrepared = nullptr;

}  // namespace

extern "C" Q_DECL_EXPORT int talvorinAppPrepare(const host_api::AppPrepare& prepare) {
  if (prepare.apiVersion != host_api::kVersion || !prepare.engine || gPrepared) return 1;
  prepareQuick();
  gPrepared = new AppRuntime(prepare.engine);
  gPrepared->prepare();
  return 0;
}

extern "C" Q_DECL_EXPORT int talvorinAppMain(const host_api::AppStart& start) {
  if (start.apiVersion != host_api::kVersion || !start.window) return 1;
  AppRuntime* runtime = std::exchange(gPrepared, nullptr);
  if (runtime) {
    runtime->attach(start.window, start.kioskChannel);
  } else {
    prepareQuick();
    runtime = new AppRuntime(start.window, start.kioskChannel);
  }
  QString error;
  if (!runtime->start(&error)) {
    QTextStream(stderr) << "TALVORIN: " << error << '\n';
    delete runtime;
    return 1;
  }
  return 0;
}
