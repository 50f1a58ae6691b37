#pragma once

// The cloud card of the shop's settings page: whether the device is linked and syncing, when it
// last synced and what waits; on an unlinked device the automatic link, or once it stopped, its
// reason and the link by hand (the account's password, checked on the device first, or a
// one-time code); the account's devices, which the owner may remove.
//
// Every message is a plain notice through the messenger taken before the first wait.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "core/sync/sync_api.h"
#include "features/auth/application/code_entry_state.h"
#include "features/auth/domain/auth_model.h"
#include "features/cloud/domain/cloud_status.h"
#include "shared/widgets/tv_timer.h"

class AppLocalizations;

class CloudCardState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // TvMessenger (or any object with plain(text)).
  Q_PROPERTY(QObject* messenger READ messenger WRITE setMessenger NOTIFY changed)
  Q_PROPERTY(QString interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage NOTIFY changed)
  Q_PROPERTY(bool linked READ linked NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  // The linked view's head: the failure's message, or empty while the link works.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // "Dernière synchro 04/03/2025 10:00  ·  2 en attente", or the pending count alone.
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // The automatic link gave up: the banner's text, else empty.
  Q_PROPERTY(QString stoppedText READ stoppedText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The code dialog's state, while it is wanted.
  Q_PROPERTY(QObject* codeEntry READ codeEntryObject NOTIFY codeChanged)
  Q_PROPERTY(QString codeError READ codeErrorText NOTIFY codeChanged)
  Q_PROPERTY(bool verifying READ verifying NOTIFY codeChanged)

 public:
  struct Services {
    std::function<std::optional<AuthUser>()> user;
    std::function<CloudStatus()> status;
    std::function<void()> syncNow;
    std::function<QCoro::Task<void>(QString password, std::optional<QString> proof)> link;
    std::function<QCoro::Task<std::optional<QString>>(QString key)> readSetting;
    std::function<QCoro::Task<bool>(QString userId, QString password)> verifyPassword;
    std::function<QCoro::Task<bool>(QString channel, QString target, QString lang)> requestCode;
    std::function<QCoro::Task<CodeVerification>(QString channel, QString target, QString code)> verifyCode;
    std::function<QCoro::Task<std::vector<Json>>()> devices;
    std::function<QCoro::Task<void>(QString id)> revoke;
    TvTimerFactory timers;
  };

  explicit CloudCardState(QObject* parent = nullptr);
  ~CloudCardState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  void attach(Services services);
  QObject* messenger() const { return messenger_; }
  void setMessenger(QObject* messenger);
  const QString& interfaceLanguage() const { return language_; }
  void setInterfaceLanguage(const QString& language);

  bool linked() const { return status_.linked; }
  bool syncing() const { return status_.syncing; }
  QString errorText() const;
  QString subtitle() const;
  QString stoppedText() const;
  bool busy() const { return busy_; }
  CodeEntryState* codeEntry() const { return codeEntry_; }
  QObject* codeEntryObject() const { return codeEntry_; }
  const QString& codeErrorText() const { return codeError_; }
  bool verifying() const { return verifying_; }

  // The status changed: the card follows it, and reads "cloud.autoLink" again.
  void statusChanged();
  QCoro::Task<void> readAutoLink();

  Q_INVOKABLE void syncNow();
  // The password dialog's answer.
  Q_INVOKABLE void linkWithPassword(const QString& password);
  QCoro::Task<void> linking(QString password);
  Q_INVOKABLE void linkWithCode();
  QCoro::Task<void> askingCode();
  // A completed code in the code dialog.
  Q_INVOKABLE void verify(const QString& code);
  QCoro::Task<void> verifying(QString code);
  Q_INVOKABLE void codeDialogClosed();
  Q_INVOKABLE void showDevices();
  QCoro::Task<void> listingDevices();
  Q_INVOKABLE void revoke(const QString& id);
  QCoro::Task<void> revoking(QString id);

  // The message of a cloud failure code, and of a failure while asking for or checking a code.
  static QString errorTextOf(const AppLocalizations& l, const QString& code);
  static QString codeErrorOf(const AppLocalizations& l, const QString& code);
  // The sheet's rows: {id, icon ("web", "ios", "android"), title, subtitle, canRevoke}.
  static QVariantList deviceRows(const AppLocalizations& l, const std::vector<Json>& devices, bool owner);

 signals:
  void changed();
  void codeChanged();
  // The code dialog: where the code went ("phone" or "email").
  void codeDialogWanted(const QString& channel, const QString& target);
  void codeDialogDone();
  // The password dialog (the user has neither phone nor e-mail, or asked for it).
  void passwordDialogWanted();
  void devicesWanted(const QVariantList& rows);

 private:
  std::unique_ptr<AppLocalizations> texts() const;
  void setBusy(bool busy);
  QCoro::Task<void> linkWith(QString password, std::optional<QString> proof);
  static void tell(const QPointer<QObject>& messenger, const QString& text);

  QPointer<QObject> services_;
  QPointer<QObject> messenger_;
  std::optional<Services> s_;
  QString language_ = QStringLiteral("fr");
  CloudStatus status_;
  std::optional<QString> autoLink_;
  bool busy_ = false;
  QPointer<CodeEntryState> codeEntry_;
  QString codeError_;
  bool verifying_ = false;
  QString codeChannel_, codeTarget_;
};
