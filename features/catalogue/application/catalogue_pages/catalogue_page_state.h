#pragma once

// The online catalogue's page ("/catalogue"): it creates the catalogue, shows and shares its
// link, and edits its settings (open, orders, delivery, welcome text, messaging number and the
// name in the link, whose availability is checked 450 ms after the last keystroke).
//
// The fields outlive the controller's refreshes: settings that arrive replace them only while
// nothing typed is unsaved. Every wait ends by checking that the page still exists. A save,
// like any change of the shop's catalogue, asks the catalogue permission first (a manager's
// PIN when the employee lacks it).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/catalogue/domain/catalogue_model.h"
#include "features/employees/application/permission_checks.h"
#include "features/stock/application/stock_providers.h"
#include "shared/widgets/tv_timer.h"

class AppLocalizations;
class CatalogueController;
class OnlineOrdersController;
class UrlLauncher;

class CataloguePageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // "needsCloud", "loading", "offline", "create" or "manage".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  Q_PROPERTY(QString slugText READ slugText WRITE setSlugText NOTIFY fieldsChanged)
  Q_PROPERTY(QString introText READ introText WRITE setIntroText NOTIFY fieldsChanged)
  Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY fieldsChanged)
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY fieldsChanged)
  Q_PROPERTY(bool orders READ orders WRITE setOrders NOTIFY fieldsChanged)
  // The delivery switch shows the stored value only while orders are taken.
  Q_PROPERTY(bool deliveryShown READ deliveryShown NOTIFY fieldsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // "", "free" or "taken".
  Q_PROPERTY(QString availability READ availability NOTIFY fieldsChanged)
  // The address the name gives, without "https://".
  Q_PROPERTY(QString addressPreview READ addressPreview NOTIFY fieldsChanged)
  // The status line under the name: a message key and "danger", "success" or "muted".
  Q_PROPERTY(QString nameStatusKey READ nameStatusKey NOTIFY fieldsChanged)
  Q_PROPERTY(QString nameStatusTone READ nameStatusTone NOTIFY fieldsChanged)
  Q_PROPERTY(bool showsBottomBar READ showsBottomBar NOTIFY fieldsChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
  // The link card, from the catalogue as last saved.
  Q_PROPERTY(bool linkOn READ linkOn NOTIFY changed)
  Q_PROPERTY(QString linkUrl READ linkUrl NOTIFY changed)
  Q_PROPERTY(QString linkText READ linkText NOTIFY changed)
  Q_PROPERTY(int newOrderCount READ newOrderCount NOTIFY changed)
  Q_PROPERTY(int shownProducts READ shownProducts NOTIFY changed)
  Q_PROPERTY(int totalProducts READ totalProducts NOTIFY changed)
  Q_PROPERTY(QString ordersLocation READ ordersLocation CONSTANT)
  Q_PROPERTY(QString productsLocation READ productsLocation CONSTANT)
  Q_PROPERTY(QString settingsLocation READ settingsLocation CONSTANT)

 public:
  static constexpr int kCheckDelayMs = 450;
  static constexpr int kIntroMax = 300;
  static constexpr int kPhoneMax = 20;
  static constexpr int kSlugMax = 40;

  // What the page drives; the container fills it, tests give their own.
  struct Services {
    std::shared_ptr<CatalogueController> catalogue;
    // Null: no badge.
    std::shared_ptr<OnlineOrdersController> orders;
    // Null: no count of the products shown.
    std::shared_ptr<ProductList> products;
    std::function<std::optional<AuthUser>()> user;
    // What requirePermission decides before any dialog; null: allowed.
    std::function<PermissionAnswer(Permission)> permission;
    // The https opener; null: the link is not opened.
    std::shared_ptr<UrlLauncher> launcher;
    // The clipboard; null: nothing is copied.
    std::function<void(const QString&)> copyText;
    TvTimerFactory timers;
  };

  explicit CataloguePageState(QObject* parent = nullptr);
  ~CataloguePageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  // Tests: the page over these; the first refresh is asked right after.
  void attach(Services services);

  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  QString view() const;
  const QString& slugText() const { return slug_; }
  // The name's input rules: lower case, a space becomes "-", only a-z, 0-9 and "-", 40 at most.
  void setSlugText(const QString& text);
  const QString& introText() const { return intro_; }
  void setIntroText(const QString& text);
  const QString& phoneText() const { return phone_; }
  // Only 0-9, "+" and space, 20 at most.
  void setPhoneText(const QString& text);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool orders() const { return orders_; }
  void setOrders(bool on);
  bool delivery() const { return delivery_; }
  bool deliveryShown() const { return orders_ && delivery_; }
  // Changes nothing while orders are off.
  Q_INVOKABLE void setDelivery(bool on);
  bool busy() const { return busy_; }
  QString availability() const;
  std::optional<bool> free() const { return free_; }
  QString addressPreview() const;
  QString nameStatusKey() const;
  QString nameStatusTone() const;
  bool showsBottomBar() const;
  bool canSave() const { return free_ != false; }
  bool linkOn() const;
  QString linkUrl() const;
  QString linkText() const;
  int newOrderCount() const;
  int shownProducts() const;
  int totalProducts() const;
  QString ordersLocation() const { return QStringLiteral("/online-orders"); }
  QString productsLocation() const { return QStringLiteral("/catalogue/products"); }
  QString settingsLocation() const { return QStringLiteral("/settings"); }

  // The fields differ from the settings they were filled from.
  bool hasChanges() const;
  // What a save would send.
  CatalogueSettings next() const;
  // The availability check is waiting for its delay.
  bool checkPending() const { return checkDue_; }

  Q_INVOKABLE void refresh();
  Q_INVOKABLE void save();
  QCoro::Task<void> saving();
  // The link card's buttons: the share text or the link on the clipboard, the link in the
  // browser (https only).
  Q_INVOKABLE void share();
  Q_INVOKABLE void copyLink();
  Q_INVOKABLE void viewLink();
  // The view's answer to permissionWanted.
  Q_INVOKABLE void answerPermission(bool allowed);

  // A link that may be handed to the browser: https with a host and no user part.
  static bool openable(const QString& url);

 signals:
  void changed();
  void fieldsChanged();
  // {text, tone} for TvNotices.
  void notice(const QVariantMap& notice);
  void permissionWanted(const QString& permission);

 protected:
  // The desk's pieces that live with the screens (the opener, the clipboard); nothing here.
  virtual void desk(Services& services, ServiceContainer& ref);

 private:
  void stateChanged();
  void fill(const CatalogueSettings& settings);
  void check();
  QCoro::Task<void> checking(QString text);
  QCoro::Task<bool> allowed();
  std::unique_ptr<AppLocalizations> texts() const;
  void tell(const QString& text, const char* tone);
  std::optional<QString> savedSlug() const { return held_ ? held_->slug : std::nullopt; }

  QPointer<QObject> services_;
  std::optional<Services> s_;
  QString language_ = QStringLiteral("fr");
  QString slug_, intro_, phone_;
  bool enabled_ = true;
  bool orders_ = true;
  bool delivery_ = false;
  bool busy_ = false;
  // The settings last copied into the fields.
  std::optional<CatalogueSettings> held_;
  std::optional<bool> free_;
  std::unique_ptr<TvTimer> checkTimer_;
  bool checkDue_ = false;
  PermissionQuestion prompt_;
};
