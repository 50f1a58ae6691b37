#pragma once

// The shop and account settings page: the profile (shop name, city, own name, phone, e-mail)
// saved through the session, the password change, the deletion of the account (by password, or
// by a one-time code when the cloud account has none), the kiosk and start-with-the-system
// switches behind the settings permission, and the till's two switches.
//
// Account actions take the messenger before their first wait, so their last notice shows even
// when the user has left the page; the busy flag is cleared only while the page still exists.
// Passwords pass through the actions and are never kept.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/auth/domain/auth_model.h"
#include "features/employees/application/permission_checks.h"
#include "shared/widgets/tv_timer.h"

#include "features/auth/application/code_entry_state.h"
class AppLocalizations;

class SettingsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // TvMessenger (or any object with done(text) and problem(text)).
  Q_PROPERTY(QObject* messenger READ messenger WRITE setMessenger NOTIFY changed)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY changed)
  Q_PROPERTY(QString storeName READ storeName WRITE setStoreName NOTIFY fieldsChanged)
  Q_PROPERTY(QString city READ city WRITE setCity NOTIFY fieldsChanged)
  Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fieldsChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The banner of the last failed save; empty while none.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
  // "verified", "notVerified" or "" (the stored user has none).
  Q_PROPERTY(QString phoneMark READ phoneMark NOTIFY changed)
  Q_PROPERTY(QString emailMark READ emailMark NOTIFY changed)
  Q_PROPERTY(bool showNotVerifiedHelp READ showNotVerifiedHelp NOTIFY changed)
  Q_PROPERTY(bool kioskOn READ kioskOn NOTIFY switchesChanged)
  Q_PROPERTY(bool autostartOn READ autostartOn NOTIFY switchesChanged)
  Q_PROPERTY(bool allowNegativeStock READ allowNegativeStock NOTIFY switchesChanged)
  Q_PROPERTY(bool zMargin READ zMargin NOTIFY switchesChanged)
  // The code entry of the deletion by code, while its dialog is wanted.
  Q_PROPERTY(QObject* codeEntry READ codeEntryObject NOTIFY codeEntryChanged)

 public:
  static constexpr int kWideFrom = 760;

  // What the page drives; the container fills it, tests give fakes.
  struct Services {
    std::function<std::optional<AuthUser>()> user;
    std::function<QCoro::Task<void>(ProfileInput)> updateProfile;
    std::function<QCoro::Task<void>(QString current, QString next)> changePassword;
    std::function<QCoro::Task<bool>()> deleteNeedsCode;
    std::function<QCoro::Task<bool>(QString channel, QString lang, QString target)> requestCode;
    std::function<QCoro::Task<void>(QString password, std::optional<QString> code)> deleteAccount;
    // What requirePermission decides before any dialog.
    std::function<PermissionAnswer(Permission)> permission;
    std::function<bool()> kiosk;
    std::function<QCoro::Task<bool>(bool)> setKiosk;
    std::function<bool()> autostart;
    std::function<bool(bool)> setAutostart;
    std::function<bool()> allowNegativeStock;
    std::function<QCoro::Task<void>()> toggleAllowNegativeStock;
    std::function<bool()> zMargin;
    std::function<QCoro::Task<void>()> toggleZMargin;
    TvTimerFactory timers;
  };

  explicit SettingsPageState(QObject* parent = nullptr);
  ~SettingsPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  // Tests: the page over these.
  void attach(Services services);

  QObject* messenger() const { return messenger_; }
  void setMessenger(QObject* messenger);
  const QString& interfaceLanguage() const { return language_; }
  void setInterfaceLanguage(const QString& language);

  const QString& storeName() const { return store_; }
  void setStoreName(const QString& text);
  const QString& city() const { return city_; }
  void setCity(const QString& text);
  const QString& fullName() const { return name_; }
  void setFullName(const QString& text);
  const QString& phone() const { return phone_; }
  void setPhone(const QString& text);
  const QString& email() const { return email_; }
  void setEmail(const QString& text);

  bool busy() const { return busy_; }
  const QString& errorText() const { return error_; }
  bool isOwner() const;
  QString phoneMark() const;
  QString emailMark() const;
  bool showNotVerifiedHelp() const;
  bool kioskOn() const { return s_ && s_->kiosk && s_->kiosk(); }
  bool autostartOn() const { return s_ && s_->autostart && s_->autostart(); }
  bool allowNegativeStock() const { return s_ && s_->allowNegativeStock && s_->allowNegativeStock(); }
  bool zMargin() const { return s_ && s_->zMargin && s_->zMargin(); }
  CodeEntryState* codeEntry() const { return codeEntry_; }
  QObject* codeEntryObject() const { return codeEntry_; }

  Q_INVOKABLE static bool isWide(qreal width) { return width >= kWideFrom; }

  // The watched user changed (a save, a verified mark): the marks follow it, the fields keep
  // what was typed.
  void userChanged();

  Q_INVOKABLE void save();
  QCoro::Task<void> saving();
  // The password dialog's checks, in the interface language (empty: fine).
  Q_INVOKABLE QString newPasswordError(const QString& text) const;
  Q_INVOKABLE QString confirmPasswordError(const QString& confirmation, const QString& password) const;
  Q_INVOKABLE void changePassword(const QString& current, const QString& next);
  QCoro::Task<void> changingPassword(QString current, QString next);
  // Starts the deletion: asks whether a code is needed, then wants the password dialog or, once
  // the code is sent, the code dialog.
  Q_INVOKABLE void deleteAccount();
  QCoro::Task<void> deleting();
  // The dialogs' answers: the typed password, or the completed code.
  Q_INVOKABLE void confirmDeletion(const QString& password);
  Q_INVOKABLE void confirmDeletionWithCode(const QString& code);
  QCoro::Task<void> confirmingDeletion(QString password, std::optional<QString> code);
  // The code dialog closed (with or without a code).
  Q_INVOKABLE void codeDialogClosed();

  // The switches: the settings permission first (a manager's PIN when the employee lacks it).
  Q_INVOKABLE void setKiosk(bool on);
  QCoro::Task<void> settingKiosk(bool on);
  Q_INVOKABLE void setAutostart(bool on);
  QCoro::Task<void> settingAutostart(bool on);
  Q_INVOKABLE void toggleAllowNegativeStock();
  Q_INVOKABLE void toggleZMargin();
  // The view's answer to permissionWanted.
  Q_INVOKABLE void answerPermission(bool allowed);

  // Channel and target of a code: the phone when the user has one, else the e-mail.
  static std::pair<QString, QString> codeTarget(const AuthUser& user);
  // The save banner's text for a failure code of the session.
  static QString saveErrorText(const AppLocalizations& l, AuthFailureCode code);

 signals:
  void changed();
  void fieldsChanged();
  void switchesChanged();
  void codeEntryChanged();
  void permissionWanted(const QString& permission);
  void passwordDeletionWanted();
  // The code was sent there ("phone" or "email").
  void codeDeletionWanted(const QString& channel, const QString& target);

 private:
  std::unique_ptr<AppLocalizations> texts() const;
  void setBusy(bool busy);
  void fillFields();
  QCoro::Task<bool> allowed();
  static void tell(const QPointer<QObject>& messenger, const char* method, const QString& text);

  QPointer<QObject> services_;
  QPointer<QObject> messenger_;
  std::optional<Services> s_;
  QString language_ = QStringLiteral("fr");
  // The user as first read: the delete entry and the fields come from it.
  std::optional<AuthUser> user_;
  // The user watched now: the marks follow it.
  std::optional<AuthUser> watched_;
  QString store_, city_, name_, phone_, email_;
  bool busy_ = false;
  QString error_;
  std::unique_ptr<QPromise<bool>> asking_;
  QPointer<CodeEntryState> codeEntry_;
  std::pair<QString, QString> codeTarget_;
};
