#pragma once

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <vector>

#include "app/startup.h"
#include "core/container/service_container.h"

class AppContext;
class OnlineOrdersController;
class OrderAnnouncer;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
namespace host_api {
class MethodChannel;
}

// The run of the application inside the host's window: start-up, the service container, the
// QML engine and the root view, for the life of the window.
class AppRuntime : public QObject {
  Q_OBJECT
 public:
  // Makes its own engine and runs in this window.
  explicit AppRuntime(QQuickWindow* window, host_api::MethodChannel* kioskChannel = nullptr);
  // Runs in the host's engine, which it takes over; the window comes with attach.
  explicit AppRuntime(QQmlEngine* engine);
  ~AppRuntime() override;

  // The window to run in (the runtime goes with it) and the host's "talvorin/kiosk" channel.
  void attach(QQuickWindow* window, host_api::MethodChannel* kioskChannel);

  // Starts what needs no window, once: the bundled faces (on a worker), the root view's types
  // and the style's plugins (on the engine's loader thread) and start-up (the database on its
  // worker). Returns when the faces are loaded, so that a window made afterwards never sees
  // them arrive (it would lay its texts out again at its first frame).
  void prepare();
  void prepare(const StartupOptions& options);

  // Prepares (unless that was done, with other options or not) and waits for it, then puts the
  // root view into the window. When start-up fails, the window shows the error instead and
  // closing it ends the run with exit code 1. False only when no view could be loaded at all
  // (the reason in error).
  bool start(QString* error);
  bool start(const StartupOptions& options, QString* error);

  // Puts a view into the window; false (with the reason in error) when it fails.
  bool load(const QUrl& rootView, QString* error);

  QQmlEngine* engine() const { return engine_; }
  QQuickItem* root() const { return root_; }
  ServiceContainer& container() { return *container_; }

 private:
  bool finish(QString* error);
  // Puts the view of a component into the window once the component has loaded.
  bool show(QQmlComponent& component, QString* error);
  // Starts loading the types of the pages that the router shows first (none without a router).
  std::vector<std::unique_ptr<QQmlComponent>> loadFirstPages() const;
  // Newly arrived online orders ring the bell and show a notice that opens them.
  void announceOrders();
  // Starts what the run needs soon but no first screen needs, once the first frame is drawn.
  void afterFirstFrame();

  QQuickWindow* window_ = nullptr;
  host_api::MethodChannel* kioskChannel_ = nullptr;
  std::unique_ptr<ServiceContainer> container_;
  std::unique_ptr<AppContext> context_;
  QQmlEngine* engine_;
  // What prepare started, until start has waited for it.
  bool prepared_ = false;
  QFuture<void> fonts_;
  std::unique_ptr<QQmlComponent> rootView_;
  std::optional<QCoro::Task<StartupValues>> services_;
  QQuickItem* root_ = nullptr;
  // The window's content item, while the window has it.
  QPointer<QQuickItem> content_;
  std::shared_ptr<OnlineOrdersController> keepOrders_;
  std::unique_ptr<OrderAnnouncer> announcer_;
};

// Sets up Qt Quick the way every TALVORIN view expects it (style, fonts, import paths).
void prepareQuick();
void prepareEngine(QQmlEngine& engine);
