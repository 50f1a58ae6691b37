#pragma once

// The version check: at start and on a return to the foreground more than six hours after the
// last attempt, the application asks the cloud service whether a newer build exists and whether
// this one may still be used. The answer makes the update gate show nothing, a banner that can be
// closed for that build ("update.dismissed"), or a page that replaces the application.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "features/home/application/app_version.h"

class AppDatabase;
class Clock;
class QNetworkAccessManager;
class UrlLauncher;

struct AppUpdate {
  bool required = false;
  bool available = false;
  std::optional<qint64> latest;
  std::optional<QString> url;

  // "required" and "available" count only as the boolean true; "latest" is a number, truncated;
  // "url" a text. A member of another type (or a value that is not an object) is nothing.
  static std::optional<AppUpdate> fromJson(const Json& json);
  bool operator==(const AppUpdate&) const = default;
};

// The address an update button may open: an https address with a host; anything else (another
// scheme, a text that is no address) counts as no link.
std::optional<QUrl> updateLink(const std::optional<QString>& url);

class AppUpdateController : public QObject {
  Q_OBJECT
  // "none", "banner" or "required".
  Q_PROPERTY(QString outcome READ outcome NOTIFY changed)
  // The answer has an address that may be opened.
  Q_PROPERTY(bool hasLink READ hasLink NOTIFY changed)

 public:
  struct Services {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<UrlLauncher> launcher;
    // The cloud service's base address (an https origin; a test's loopback fake).
    QString base;
    AppVersionInfo version;
    std::chrono::milliseconds deadline = std::chrono::seconds(10);
  };

  explicit AppUpdateController(Services services, QObject* parent = nullptr);
  ~AppUpdateController() override;

  const std::optional<AppUpdate>& answer() const { return answer_; }
  std::optional<qint64> dismissedBuild() const { return dismissedBuild_; }
  std::optional<qint64> lastCheckAtMs() const { return lastCheckAtMs_; }
  QString outcome() const;
  bool hasLink() const { return answer_ && updateLink(answer_->url).has_value(); }

  // Reads the dismissed build, then checks; run once by the provider.
  QCoro::Task<void> start();
  // Never fails: any failure leaves the last answer in force.
  QCoro::Task<void> check();
  // Hides the banner of the announced build, for good.
  QCoro::Task<void> dismiss();

  // The application came back to the foreground (Qt::ApplicationActive): checks again when no
  // check started in the last six hours.
  void resumed();
  Q_INVOKABLE void checkAgain();
  Q_INVOKABLE void dismissBanner();
  // Opens the answer's address in the browser when it is an https one; otherwise nothing.
  Q_INVOKABLE void openUpdate();

 signals:
  void changed();

 private slots:
  void applicationStateChanged(Qt::ApplicationState state);

 private:
  Services services_;
  std::unique_ptr<QNetworkAccessManager> http_;
  std::optional<AppUpdate> answer_;
  std::optional<qint64> dismissedBuild_;
  std::optional<qint64> lastCheckAtMs_;
};

// The run's services of the controller (tests and previews change the base address).
AppUpdateController::Services appUpdateServices(ServiceContainer& c);

// Made when the gate is first built, for the whole run; it starts its first check at once.
extern const Provider<AppUpdateController> appUpdateProvider;

// What the update gate binds to: the run's controller, made on first use.
class UpdateGateState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(AppUpdateController* controller READ controller NOTIFY changed)

 public:
  using QObject::QObject;
  QObject* services() const { return services_; }
  void setServices(QObject* services);
  AppUpdateController* controller() const { return controller_.get(); }

 signals:
  void changed();

 private:
  QPointer<QObject> services_;
  std::shared_ptr<AppUpdateController> controller_;
};
