#include "app/app_runtime.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

#include <QCoro/QCoroTask>

#include <QtQml/qqml.h>
#include "app/app_wiring.h"
#include "app/order_announcer.h"
#include "app/startup.h"
#include "core/async/wait.h"
#include "core/context/app_context.h"
#include "core/db/app_database.h"
#include "core/diagnostics/crash_log.h"
#include "core/money/money.h"
#include "core/router/router.h"
#include "core/router/routes.h"
#include "core/settings/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/theme/tv_theme_x.h"
#include "features/auth/data/account_photos.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/catalogue/application/online_orders.h"
#include "features/home/application/kiosk_controller.h"
#include "features/home/application/notices.h"
#include "features/home/application/push_messages.h"
#include "features/kds/application/kds_sound.h"
#include "features/stock/data/product_images.h"
#include "host/api/host_api.h"
#include "l10n/app_localizations.h"
#include "l10n/qml/l10n.h"
#include "shared/files/file_exchange.h"
#include "shared/files/quick_file_dialogs.h"
#include "shared/widgets/tv_messenger.h"

void prepareQuick() { QQuickStyle::setStyle(QStringLiteral("Material")); }

void prepareEngine(QQmlEngine& engine) {
  // Fonts need the GUI application, which exists by the time an engine does.
  loadTvFonts();
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

AppRuntime::AppRuntime(QQmlEngine* engine) : container_(std::make_unique<ServiceContainer>()), engine_(engine) {
  engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

AppRuntime::AppRuntime(QQuickWindow* window, host_api::MethodChannel* kioskChannel) : AppRuntime(new QQmlEngine) {
  attach(window, kioskChannel);
}

AppRuntime::~AppRuntime() {
  fonts_.waitForFinished();
  PushMessages::onOrderOpened({});
  announcer_.reset();
  // The view first: its bindings still refer to the engine and to the services.
  delete root_;
  rootView_.reset();
  // Popups opened over the window (TvPopups) hang from its content item, not from the view:
  // they go with it too, before the engine that made them.
  // (When the window goes first, as in the host, its content and they are gone already.)
  if (QQuickItem* content = content_.data()) {
    const QObjectList children = content->children();
    for (QObject* child : children)
      if (qmlEngine(child) == engine_) delete child;
  }
  delete engine_;
  AppContext::setInstance(nullptr);
  context_.reset();
  container_.reset();
}

void AppRuntime::attach(QQuickWindow* window, host_api::MethodChannel* kioskChannel) {
  window_ = window;
  kioskChannel_ = kioskChannel;
  content_ = window->contentItem();
  setParent(window);
}

void AppRuntime::prepare() {
  StartupOptions options;
  // The program's base address: its folder, which carries no invitation on a desktop.
  options.launchAddress = QUrl::fromLocalFile(QDir::currentPath() + QLatin1Char('/'));
  prepare(options);
}

void AppRuntime::prepare(const StartupOptions& options) {
  if (prepared_) return;
  prepared_ = true;
  // First of all the faces: the style's plugin asks the font database early on, and the first
  // texts need them.
  fonts_ = startLoadingTvFonts();
  // The root view's types (and the style's plugins) load on the engine's loader thread while
  // the database opens on its worker and the faces load on theirs; the view is made once all
  // three are done.
  rootView_ = std::make_unique<QQmlComponent>(
      engine_, QUrl(QStringLiteral("qrc:/qt/qml/Talvorin/Root/TalvorinApp.qml")), QQmlComponent::Asynchronous);
  services_.emplace(startApplicationServices(options));
  loadTvFonts();
}

bool AppRuntime::start(QString* error) {
  prepare();
  return finish(error);
}

bool AppRuntime::start(const StartupOptions& options, QString* error) {
  prepare(options);
  return finish(error);
}

bool AppRuntime::finish(QString* error) {
  if (!window_ || !services_) {
    if (error) *error = QStringLiteral("no window to start in");
    return false;
  }
  QString failure;
  try {
    QCoro::Task<StartupValues> services = std::move(*services_);
    services_.reset();
    StartupValues values = waitForTask(std::move(services));
    container_->override(appDatabaseProvider, values.database);
    container_->override(initialPreferencesProvider, std::make_shared<AppPreferences>(values.preferences));
    container_->override(productImagesDirProvider, std::make_shared<QString>(values.productImagesDir));
    // The sync exchanges the files of that same photo folder.
    container_->override(syncPhotoFolderProvider, std::make_shared<QString>(values.productImagesDir));
    // Account deletion removes the shop's pictures from the photo folder.
    container_->overrideWith(accountPhotosProvider, accountPhotosOver(productImagesProvider));
    container_->override(fileExchangeProvider,
                         std::make_shared<FileExchange>(std::make_shared<QuickFileDialogs>(engine_, window_)));
    if (kioskChannel_)
      container_->override(kioskChannelProvider,
                           std::shared_ptr<host_api::MethodChannel>(kioskChannel_, [](host_api::MethodChannel*) {}));
    context_ = wireAppContext(*container_);
    // The long-lived services of the run: the kiosk switch, the maker's notices (loaded and
    // refreshed from the start, so the dashboard's bell counts them at once), and the cloud
    // sync, which passes every 20 s on a linked device.
    container_->read(kioskProvider);
    container_->read(noticesProvider);
    startCloudSync(*container_);
    auto* preferences = context_->preferences();
    L10n::instance().setLanguage(preferences->locale());
    connect(preferences, &PreferencesController::changed, this,
            [preferences] { L10n::instance().setLanguage(preferences->locale()); });
  } catch (...) {
    failure = QStringLiteral("unknown error");
    try {
      throw;
    } catch (const std::exception& e) {
      // The error view is shown for a non-empty text only.
      if (qstrlen(e.what()) > 0) failure = QString::fromUtf8(e.what());
    } catch (...) {
    }
    context_ = std::make_unique<AppContext>(failure, crashLogPath());
    // Without a database there is nothing to run: closing the error ends the process, with
    // exit code 1.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(window_, &QQuickWindow::visibleChanged, this, [this] {
      if (!window_->isVisible()) QCoreApplication::exit(1);
    });
  }
  AppContext::setInstance(context_.get());
  // Texts that name no style of the theme, and controls outside the root view's theme scope,
  // are set in the body style of the interface language; so no text of the first screen loads
  // the system's default face first.
  applyTvDefaultFont(L10n::instance().localeCode());
  connect(&L10n::instance(), &L10n::languageChanged, this, [] { applyTvDefaultFont(L10n::instance().localeCode()); });
  const bool shown = show(*rootView_, error);
  rootView_.reset();
  if (!shown) return false;
  if (failure.isEmpty()) {
    announceOrders();
    afterFirstFrame();
  }
  return true;
}

void AppRuntime::afterFirstFrame() {
  // The sign-in's equaliser hash is long work that no first screen needs: it starts once the
  // first frame is on screen (queued, so that it holds up nothing else that waits for that
  // frame), well before anyone can type a password.
  std::weak_ptr<LocalAuthRepository> repository = container_->read(authRepositoryProvider);
  connect(
      window_, &QQuickWindow::frameSwapped, this,
      [repository] {
        if (auto held = repository.lock()) held->prepareEqualiser();
      },
      Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AppRuntime::announceOrders() {
  auto* messenger = engine_->singletonInstance<TvMessenger*>(qmlTypeId("Talvorin.Widgets", 1, 0, "TvMessenger"));
  auto orders = container_->read(onlineOrdersProvider);
  Router* router = context_->router();
  PreferencesController* preferences = context_->preferences();
  OrderAnnouncer::Sinks sinks;
  sinks.canShow = [messenger] { return messenger && messenger->overlay() != nullptr; };
  sinks.ringBell = [] { KdsSound::play(); };
  sinks.showNotice = [messenger, router, preferences](const OnlineOrder& order) {
    const QString language = canonicalLanguageCode(preferences->locale());
    const auto l10n = lookupAppLocalizations(QLocale(language));
    NoticeRequest notice;
    notice.text = l10n->onlineOrderArrived(order.number, MoneyFormatter(language).format(order.total));
    notice.actionLabel = l10n->catalogueView();
    const QString id = order.id;
    notice.action = [router, id] { router->push(Routes::onlineOrder(id)); };
    notice.durationMs = 8000;
    messenger->showSnackBar(std::move(notice));
  };
  announcer_ = std::make_unique<OrderAnnouncer>(*orders, std::move(sinks));
  PushMessages::onOrderOpened([router](const QString& id) { router->push(Routes::onlineOrder(id)); });
  keepOrders_ = orders;
}

bool AppRuntime::load(const QUrl& rootView, QString* error) {
  QQmlComponent component(engine_, rootView, QQmlComponent::Asynchronous);
  return show(component, error);
}

std::vector<std::unique_ptr<QQmlComponent>> AppRuntime::loadFirstPages() const {
  std::vector<std::unique_ptr<QQmlComponent>> pages;
  Router* router = context_ ? context_->router() : nullptr;
  if (!router) return pages;
  auto load = [&](const QUrl& url) {
    pages.push_back(std::make_unique<QQmlComponent>(engine_, url, QQmlComponent::Asynchronous));
  };
  // As RoutedSlot.qml and RoutedPage.qml name them.
  const QString folder = QStringLiteral("qrc:/qt/qml/Talvorin/Root/");
  for (const QVariant& item : router->topPages()) {
    const QVariantMap entry = item.toMap();
    const QString page = entry.value(QStringLiteral("page")).toString();
    if (entry.value(QStringLiteral("frame")).toBool()) {
      load(QUrl(folder + QStringLiteral("DesktopFrame.qml")));
    } else if (page == QLatin1String("HomeShell")) {
      load(QUrl(folder + QStringLiteral("HomeShell.qml")));
    } else {
      load(QUrl(folder + QStringLiteral("RoutedPage.qml")));
      load(context_->pageUrl(page));
    }
  }
  return pages;
}

bool AppRuntime::show(QQmlComponent& component, QString* error) {
  if (component.isLoading()) {
    // The loader thread reports through this thread's events.
    QEventLoop loop;
    connect(&component, &QQmlComponent::statusChanged, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // The view loads each page's types when it gets to the page, and waits for them. Asked for
  // now, the loader thread reads them while this thread makes the root view.
  const auto firstPages = loadFirstPages();
  QObject* object = component.beginCreate(engine_->rootContext());
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) {
    if (error) *error = component.errorString();
    delete object;
    return false;
  }
  item->setParentItem(window_->contentItem());
  component.completeCreate();
  root_ = item;
  // The root view follows the window's size.
  auto fit = [this] { root_->setSize(QSizeF(window_->size())); };
  fit();
  connect(window_, &QWindow::widthChanged, this, fit);
  connect(window_, &QWindow::heightChanged, this, fit);
  return true;
}
