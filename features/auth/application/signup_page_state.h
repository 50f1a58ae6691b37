#pragma once

// The sign-up page: the shop's name and kind, the owner's name and one contact (phone or
// e-mail), an optional invitation code checked with the cloud service, the terms. The contact
// is proved by a one-time code when the service can send one (the code road), else the page
// asks for a password (the password road). Then the shop is created behind a 2.4 s animation:
// its first settings, the language question and the account.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

#include "features/auth/application/code_entry_state.h"
#include "features/auth/application/page_support.h"

class AppDatabase;
class AuthController;
class LanguageStep;
class SyncEngine;
class UrlLauncher;

class SignupPageState : public QObject {
  Q_OBJECT
  // 0 the form, 1 the code.
  Q_PROPERTY(int step READ step NOTIFY changed)
  Q_PROPERTY(bool byEmail READ byEmail WRITE setByEmail NOTIFY changed)
  Q_PROPERTY(bool passwordRoad READ passwordRoad NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The creation view is on screen.
  Q_PROPERTY(bool creating READ creating NOTIFY changed)
  // The page's message: a plain message's key, or the sign-in lock's seconds (no key then).
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(QString errorKey READ errorKey NOTIFY changed)
  Q_PROPERTY(int errorSeconds READ errorSeconds NOTIFY changed)
  Q_PROPERTY(QString codeTarget READ codeTarget NOTIFY changed)
  Q_PROPERTY(bool codeAccountExists READ codeAccountExists NOTIFY changed)
  Q_PROPERTY(QString country READ country NOTIFY changed)
  Q_PROPERTY(QString countryFlag READ countryFlag NOTIFY changed)
  // The catalogue key of the country's name: the view names it in the interface language.
  Q_PROPERTY(QString countryNameKey READ countryNameKey NOTIFY changed)
  // { code, flag, nameKey } of the twenty countries, in the pickers' order.
  Q_PROPERTY(QVariantList countries READ countries CONSTANT)
  // { emoji, key } per kind of shop, in order; key is the label's catalogue key.
  Q_PROPERTY(QVariantList businessTypes READ businessTypes CONSTANT)
  Q_PROPERTY(int businessType READ businessType WRITE setBusinessType NOTIFY changed)
  Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY changed)
  Q_PROPERTY(bool termsError READ termsError NOTIFY changed)
  Q_PROPERTY(bool inviteShown READ inviteShown NOTIFY changed)
  Q_PROPERTY(bool inviteChecking READ inviteChecking NOTIFY changed)
  // The discount of the checked code, -1 without an answer.
  Q_PROPERTY(int inviteDiscount READ inviteDiscount NOTIFY changed)
  Q_PROPERTY(bool inviteRejected READ inviteRejected NOTIFY changed)
  Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY textsChanged)
  Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY textsChanged)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY textsChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY textsChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY textsChanged)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY textsChanged)
  Q_PROPERTY(QString invite READ invite WRITE setInvite NOTIFY textsChanged)
  Q_PROPERTY(CodeEntryState* codeEntry READ codeEntry CONSTANT)

 public:
  static constexpr int kCreatingMs = 2400;
  static constexpr int kInviteQuietMs = 500;

  struct Services {
    std::shared_ptr<AuthController> auth;
    std::shared_ptr<LanguageStep> languageStep;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncEngine> sync;
    // Sets the PIN lock to never (the new shop has no PINs yet).
    std::function<QCoro::Task<void>()> pinModeNever;
    std::function<QString()> language;
    TvTimerFactory timers;
    std::shared_ptr<UrlLauncher> launcher;
    // The maker's web site, for the terms.
    QString site;
  };

  explicit SignupPageState(Services services, QObject* parent = nullptr);
  ~SignupPageState() override;

  // Reads the stored invitation code and checks it at once; run once when the page opens.
  QCoro::Task<void> open();

  int step() const { return step_; }
  bool byEmail() const { return byEmail_; }
  void setByEmail(bool byEmail);
  bool passwordRoad() const { return passwordRoad_; }
  bool busy() const { return busy_; }
  bool creating() const { return creating_; }
  const PageMessage& error() const { return error_; }
  bool hasError() const { return !error_.isEmpty(); }
  QString errorKey() const { return error_.key.toString(); }
  int errorSeconds() const { return int(error_.seconds); }
  QString codeTarget() const { return codeTarget_; }
  bool codeAccountExists() const { return codeAccountExists_; }
  QString country() const { return country_; }
  QString countryFlag() const;
  QString countryNameKey() const;
  QVariantList countries() const;
  QVariantList businessTypes() const;
  int businessType() const { return businessType_; }
  void setBusinessType(int type);
  bool termsAccepted() const { return termsAccepted_; }
  void setTermsAccepted(bool accepted);
  bool termsError() const { return termsError_; }
  bool inviteShown() const { return inviteShown_; }
  bool inviteChecking() const { return inviteChecking_; }
  int inviteDiscount() const { return inviteDiscount_ ? int(*inviteDiscount_) : -1; }
  bool inviteRejected() const { return inviteRejected_; }
  QString shopName() const { return shopName_; }
  void setShopName(const QString& text);
  QString fullName() const { return fullName_; }
  void setFullName(const QString& text);
  QString phone() const { return phone_; }
  void setPhone(const QString& text);
  QString email() const { return email_; }
  void setEmail(const QString& text);
  QString password() const { return password_; }
  void setPassword(const QString& text);
  QString confirmation() const { return confirmation_; }
  void setConfirmation(const QString& text);
  QString invite() const { return invite_; }
  // Every change waits 500 ms of quiet before the code is checked.
  void setInvite(const QString& text);
  CodeEntryState* codeEntry() const { return codeEntry_; }

  // The field checks, as catalogue keys (empty when fine).
  Q_INVOKABLE QString shopNameError(const QString& text) const;
  Q_INVOKABLE QString fullNameError(const QString& text) const;
  Q_INVOKABLE QString phoneError(const QString& text) const;
  Q_INVOKABLE QString emailError(const QString& text) const;
  Q_INVOKABLE QString passwordError(const QString& text) const;
  Q_INVOKABLE QString confirmationError(const QString& text) const;
  Q_INVOKABLE QString inviteError() const;
  bool inviteOk() const;
  bool formValid() const;

  // Shows the invitation field for good.
  Q_INVOKABLE void showInvite();
  // The country of national numbers; saved as "phone.country.picked" unless save is false.
  Q_INVOKABLE void setCountry(const QString& code, bool save = true);
  // The main button: the code request on the code road, the creation on the password road.
  Q_INVOKABLE void primary();
  // The code step goes back to the form (true); on the form the page is to be left (false).
  Q_INVOKABLE bool back();
  Q_INVOKABLE void openTerms();

  QCoro::Task<void> sendCode();
  QCoro::Task<void> resend();
  QCoro::Task<void> verify(QString code);
  QCoro::Task<void> submit();
  QCoro::Task<void> checkInvite();

  // The form as the sign-in state takes it.
  SignupData data(const QString& password) const;

 signals:
  void changed();
  void textsChanged();
  void checkFields();

 private:
  QString channel() const;
  void setBusy(bool busy);
  void setError(PageMessage message);
  // Creates the shop with the account action, behind the creation view.
  QCoro::Task<void> create(std::function<QCoro::Task<void>()> action);
  // Whether the form may go on; shows the terms error when they are not accepted.
  bool readyToGo();

  Services s_;
  int step_ = 0;
  bool byEmail_ = false;
  bool passwordRoad_ = false;
  bool busy_ = false;
  bool creating_ = false;
  PageMessage error_;
  QString codeTarget_;
  bool codeAccountExists_ = false;
  QString country_;
  int businessType_ = 0;
  bool termsAccepted_ = false;
  bool termsError_ = false;
  bool inviteShown_ = false;
  bool inviteChecking_ = false;
  std::optional<qint64> inviteDiscount_;
  bool inviteRejected_ = false;
  std::unique_ptr<TvTimer> inviteTimer_;
  QString shopName_, fullName_, phone_, email_, password_, confirmation_, invite_;
  CodeEntryState* codeEntry_;
};

// The first currency of a shop: only while "currency.code" is unset, the currency of the
// dialling code; a currency other than the dirham also sets its symbol (Arabic or French by the
// interface language), in the formatter at once and as "currency.symbol".
QCoro::Task<void> currencyFromCountry(std::shared_ptr<AppDatabase> database, QString dialCode, QString language);
