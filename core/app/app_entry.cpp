// The entry of the application library, called by the host once Qt runs.

#include <QtCore/QTextStream>
#include <QtQuick/QQuickWindow>

#include "core/app/app_runtime.h"
#include "host/api/host_api.h"
#include "talvorin_qml_modules.h"

extern "C" Q_DECL_EXPORT int talvorinAppMain(const host_api::AppStart& start) {
  if (start.apiVersion != host_api::kVersion || !start.window) return 1;
  prepareQuick();
  auto* runtime = new AppRuntime(start.window, start.kioskChannel);
  QString error;
  if (!runtime->start(&error)) {
    QTextStream(stderr) << "TALVORIN: " << error << '\n';
    delete runtime;
    return 1;
  }
  return 0;
}
