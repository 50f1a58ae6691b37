/*
 * Holds what QML sees as App: either the parts of a running application, or a start-up error with
 * the other pointers left null. The engine obtains the singleton through create(), which hands out
 * whatever setInstance() stored, so that call has to come first. Page URLs sit in a table outside
 * the instance and can be registered before a context exists.
 */
#include "core/context/app_context.h"

#include <QtQml/QJSEngine>

namespace {

AppContext* gInstance = nullptr;

QHash<QString, QUrl>& pages() {
  static QHash<QString, QUrl> registered;
  return registered;
}

}  // namespace

AppContext::AppContext(ServiceContainer& container, Parts parts, QObject* parent)
    : QObject(parent),
      container_(&container),
      router_(parts.router),
      preferences_(parts.preferences),
      pinGate_(parts.pinGate),
      keepAlive_(std::move(parts.keepAlive)) {
  services_ = new ServiceScope(container, this);
}

AppContext::AppContext(QString startupError, QString crashLogPath, QObject* parent)
    : QObject(parent), startupError_(std::move(startupError)), crashLogPath_(std::move(crashLogPath)) {}

AppContext::~AppContext() {
  // A context that is no longer the current one must not clear its successor's registration.
  if (gInstance == this) gInstance = nullptr;
}

void AppContext::setInstance(AppContext* context) { gInstance = context; }

AppContext* AppContext::instance() { return gInstance; }

AppContext* AppContext::create(QQmlEngine*, QJSEngine*) {
  // The runtime owns it; the engine must not delete it.
  if (gInstance) QJSEngine::setObjectOwnership(gInstance, QJSEngine::CppOwnership);
  return gInstance;
}

QUrl AppContext::pageUrl(const QString& page) const {
  return pages().value(page, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/App/PlaceholderPage.qml")));
}

void AppContext::registerPage(const QString& page, const QUrl& url) { pages().insert(page, url); }
