/*
 * Carries a sign-up from the typed form to a created shop. sendCode checks the form and requests a
 * one-time code; the completed code reaches verify, which either ends with a signed-in cloud
 * account or hands a proof to create. When no code can be sent, the page switches to passwords and
 * submit goes to create directly. busy_ keeps these steps from overlapping. The coroutines copy
 * the services they need and watch the page through a QPointer, because the page may be destroyed
 * while they are suspended.
 */
#include "features/auth/application/signup_page_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <array>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "core/format/phone_number.h"
#include "core/money/currencies.h"
#include "core/money/money.h"
#include "core/sync/sync_engine.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/contact_links.h"
#include "features/auth/application/url_launcher.h"

namespace {

// Read by open to fill the field, then overwritten by create and put back if the account cannot be
// made.
const QString kInviteKey = QStringLiteral("invite.code");

// businessType_ is a position in the table of these, and data() turns it back into the enum value:
// index 6 gives cafe. Moving a row therefore changes what a selected index means.
struct Kind {
  BusinessType type;
  const char* emoji;
  l10n::MessageKey label;
};

// In the order of BusinessType; the last one's label is the catalogue's "other".
const std::array<Kind, 9> kKinds{{
    {BusinessType::grocery, "\U0001F6D2", "businessGrocery"},
    {BusinessType::minimarket, "\U0001F3EA", "businessMinimarket"},
    {BusinessType::cosmetics, "\U0001F484", "businessCosmetics"},
    {BusinessType::clothing, "\U0001F457", "businessClothing"},
    {BusinessType::electronics, "\U0001F4F1", "businessElectronics"},
    {BusinessType::hardware, "\U0001F527", "businessHardware"},
    {BusinessType::cafe, "\u2615", "businessCafe"},
    {BusinessType::parapharmacy, "\U0001F48A", "businessParapharmacy"},
    {BusinessType::other, "\u2728", "expenseOther"},
}};

}  // namespace

// s_ is declared first in the class and so is ready when the timer and the code entry take their
// factory from it; the parameter itself has been moved from by then. The code entry belongs to
// this object as a QObject child.
SignupPageState::SignupPageState(Services services, QObject* parent)
    : QObject(parent),
      s_(std::move(services)),
      country_(pickedCountryCode()),
      inviteTimer_(s_.timers()),
      codeEntry_(new CodeEntryState(s_.timers, this)) {
  setCountry(country_, false);
  // A slot cannot await, so the verification runs detached; verify itself turns away a code that
  // arrives while the page is busy.
  connect(codeEntry_, &CodeEntryState::completed, this, [this](const QString& code) { runDetached(verify(code)); });
  codeEntry_->setResend([this] { return resend(); });
}

SignupPageState::~SignupPageState() = default;

QCoro::Task<void> SignupPageState::open() {
  QPointer<SignupPageState> self(this);
  auto read = s_.database->readSetting(kInviteKey);
  const std::optional<QString> stored = co_await read;
  // Nothing stored leaves the invitation field hidden. The page may also have gone during the
  // read, so self is tested before a member is touched.
  if (!stored || !self) co_return;
  // Assigned directly instead of through setInvite, which would start the quiet delay; the stored
  // code is checked right away below.
  invite_ = *stored;
  inviteShown_ = true;
  emit textsChanged();
  emit changed();
  auto check = checkInvite();
  co_await check;
}

// Both contact texts are kept, so switching back loses nothing. The message is dropped because it
// may concern the other contact.
void SignupPageState::setByEmail(bool byEmail) {
  if (byEmail == byEmail_) return;
  byEmail_ = byEmail;
  error_ = {};
  emit changed();
}

QString SignupPageState::countryFlag() const { return PhoneNumber::country(country_).flag; }

QString SignupPageState::countryNameKey() const { return PhoneNumber::country(country_).nameKey.toString(); }

QVariantList SignupPageState::countries() const {
  QVariantList out;
  for (const PhoneCountry& c : PhoneNumber::countries())
    out << QVariantMap{{QStringLiteral("code"), c.code},
                       {QStringLiteral("flag"), c.flag},
                       {QStringLiteral("nameKey"), c.nameKey.toString()}};
  return out;
}

QVariantList SignupPageState::businessTypes() const {
  QVariantList out;
  for (const Kind& k : kKinds)
    out << QVariantMap{{QStringLiteral("emoji"), QString::fromUtf8(k.emoji)},
                       {QStringLiteral("key"), k.label.toString()}};
  return out;
}

void SignupPageState::setBusinessType(int type) {
  // Out-of-range indexes are ignored, which keeps businessType_ a valid position (0 to 8) for
  // data().
  if (type < 0 || type >= int(kKinds.size()) || type == businessType_) return;
  businessType_ = type;
  emit changed();
}

void SignupPageState::setTermsAccepted(bool accepted) {
  if (accepted == termsAccepted_) return;
  termsAccepted_ = accepted;
  // Accepting clears the complaint at once; withdrawing the acceptance raises none until readyToGo
  // runs again.
  if (accepted) termsError_ = false;
  emit changed();
}

// Unchanged text returns early, so a two-way binding does not echo back and forth. Texts have a
// signal of their own, which keeps typing from re-evaluating the properties tied to changed.
#define TV_SIGNUP_TEXT(setter, member)                \
  void SignupPageState::setter(const QString& text) { \
    if (text == member) return;                       \
    member = text;                                    \
    emit textsChanged();                              \
  }
TV_SIGNUP_TEXT(setShopName, shopName_)
TV_SIGNUP_TEXT(setFullName, fullName_)
TV_SIGNUP_TEXT(setPhone, phone_)
TV_SIGNUP_TEXT(setEmail, email_)
TV_SIGNUP_TEXT(setPassword, password_)
TV_SIGNUP_TEXT(setConfirmation, confirmation_)
#undef TV_SIGNUP_TEXT

void SignupPageState::setInvite(const QString& text) {
  if (text == invite_) return;
  invite_ = text;
  emit textsChanged();
  // The old verdict goes with the old text: a refused code stops blocking as soon as it is edited,
  // unless the new text cannot be a code at all.
  inviteTimer_->stop();
  inviteDiscount_.reset();
  inviteRejected_ = false;
  // A check under way is for a text that is gone: its answer will be dropped.
  inviteChecking_ = false;
  emit changed();
  // Stopped above and started anew on each edit, so a burst of typing leads to one check of the
  // final text.
  inviteTimer_->start(kInviteQuietMs, [this] { runDetached(checkInvite()); });
}

QString SignupPageState::shopNameError(const QString& text) const {
  return validationKey(Validators::required(text)).toString();
}

QString SignupPageState::fullNameError(const QString& text) const {
  return validationKey(Validators::required(text)).toString();
}

QString SignupPageState::phoneError(const QString& text) const { return requiredPhoneKey(text).toString(); }

QString SignupPageState::emailError(const QString& text) const { return requiredEmailKey(text).toString(); }

QString SignupPageState::passwordError(const QString& text) const {
  return validationKey(Validators::newPassword(text)).toString();
}

// Compares with the password currently stored, so a later change of the password can invalidate a
// confirmation that had passed.
QString SignupPageState::confirmationError(const QString& text) const {
  return validationKey(Validators::confirmPassword(text, password_)).toString();
}

bool SignupPageState::inviteOk() const {
  // The invitation is optional: blank text passes.
  if (trimWhiteSpace(invite_).isEmpty()) return true;
  // Tested on the text itself, so a malformed code blocks the form even before the delayed check
  // has run.
  if (!Invite::clean(invite_)) return false;
  // A check under way, or one that failed for lack of a connection, lets the form pass.
  return !inviteRejected_;
}

QString SignupPageState::inviteError() const {
  return inviteOk() ? QString() : l10n::MessageKey("inviteUnknown").toString();
}

// Only the chosen contact counts, and the passwords count only on the password road; otherwise
// fields the user is not asked for would hold the form back.
bool SignupPageState::formValid() const {
  bool ok = shopNameError(shopName_).isEmpty() && fullNameError(fullName_).isEmpty();
  ok = ok && (byEmail_ ? emailError(email_).isEmpty() : phoneError(phone_).isEmpty());
  if (passwordRoad_) ok = ok && passwordError(password_).isEmpty() && confirmationError(confirmation_).isEmpty();
  if (inviteShown_) ok = ok && inviteOk();
  return ok;
}

void SignupPageState::showInvite() {
  if (inviteShown_) return;
  inviteShown_ = true;
  emit changed();
}

void SignupPageState::setCountry(const QString& code, bool save) {
  // Set before changed is emitted, because phone numbers are normalised against this shared code:
  // listeners that check the phone again must already see the new country.
  setPickedCountryCode(code);
  if (code != country_) {
    country_ = code;
    emit changed();
  }
  if (save) runDetached(s_.database->writeSetting(QStringLiteral("phone.country.picked"), code));
}

QString SignupPageState::channel() const { return byEmail_ ? QStringLiteral("email") : QStringLiteral("phone"); }

void SignupPageState::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  // The boxes are locked along with the page, so no further code is typed while a request is
  // running.
  codeEntry_->setEnabled(!busy);
  emit changed();
}

void SignupPageState::setError(PageMessage message) {
  if (message == error_) return;
  error_ = std::move(message);
  emit changed();
}

// Only the contact in use is filled in; text left in the other field does not reach the account.
// The password is a parameter because the code road passes an empty one.
SignupData SignupPageState::data(const QString& password) const {
  SignupData d;
  d.shopName = shopName_;
  d.businessType = kKinds.at(size_t(businessType_)).type;
  d.city = QString();
  d.fullName = fullName_;
  if (byEmail_)
    d.email = email_;
  else
    d.phone = phone_;
  d.password = password;
  return d;
}

void SignupPageState::primary() { runDetached(passwordRoad_ ? submit() : sendCode()); }

// Only the step and the message are reset, so the form comes back as it was filled in.
bool SignupPageState::back() {
  if (step_ == 0) return false;
  step_ = 0;
  error_ = {};
  emit changed();
  return true;
}

void SignupPageState::openTerms() {
  if (s_.launcher) s_.launcher->open(legalUrl(s_.site, s_.language(), false));
}

bool SignupPageState::readyToGo() {
  // Sent even when the form is valid: it is the view's cue to show its field errors.
  emit checkFields();
  const bool termsMissing = !termsAccepted_;
  if (termsError_ != termsMissing) {
    termsError_ = termsMissing;
    emit changed();
  }
  // inviteOk is asked again because formValid looks at the invitation only while its field is
  // shown.
  return formValid() && termsAccepted_ && inviteOk();
}

QCoro::Task<void> SignupPageState::checkInvite() {
  if (trimWhiteSpace(invite_).isEmpty()) co_return;
  // Text that cannot be a code is refused here without asking the service.
  const std::optional<QString> code = Invite::clean(invite_);
  if (!code) {
    inviteRejected_ = true;
    emit changed();
    co_return;
  }
  QPointer<SignupPageState> self(this);
  // This copy keeps the engine alive through the request even if the page goes away.
  const std::shared_ptr<SyncEngine> sync = s_.sync;
  inviteChecking_ = true;
  emit changed();
  std::optional<qint64> discount;
  bool answered = false;
  try {
    auto ask = sync->checkInvite(*code);
    discount = co_await ask;
    answered = true;
  } catch (const CloudException&) {
    // Unreachable or refused: no answer, nothing said; the form may pass.
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("invite check: ") + QString::fromUtf8(e.what());
  }
  // The answer counts only while the field still holds the code that was asked about. If AB12 was
  // sent and the field now reads ZZZZ, the answer is dropped and inviteChecking_ is left alone,
  // since it now describes the newer text.
  if (!self || Invite::clean(self->invite_) != code) co_return;
  inviteChecking_ = false;
  // An answer without a discount means an unknown code and rejects it; a discount of 0 is still a
  // known code. A failed request leaves both fields untouched.
  if (answered) {
    inviteDiscount_ = discount;
    inviteRejected_ = !discount.has_value();
  }
  emit changed();
}

QCoro::Task<void> SignupPageState::sendCode() {
  if (busy_) co_return;
  if (!readyToGo()) co_return;
  // Computed once and kept: the same normalised target is later used for verifying and resending,
  // whatever the form says by then.
  const QString target = byEmail_ ? emailTarget(email_) : PhoneNumber::normalize(phone_).value_or(QString());
  if (target.isEmpty()) {
    setError({l10n::MessageKey("errorPhoneOrEmailRequired")});
    co_return;
  }
  QPointer<SignupPageState> self(this);
  const Services s = s_;
  const QString via = channel();
  setBusy(true);
  setError({});
  bool exists = false;
  try {
    auto request = s.auth->requestCode(via, s.language(), target);
    exists = co_await request;
  } catch (const AuthException& e) {
    if (!self) co_return;
    // The message is set before the road changes, so the user reads why passwords are now asked
    // for.
    setError(failureMessage(e));
    // No code can be sent: the account is made here with a password.
    if (e.code() == AuthFailureCode::codeUnavailable || e.code() == AuthFailureCode::offline) {
      // Nothing in this class sets it back, so from here on primary() submits instead of
      // requesting a code.
      passwordRoad_ = true;
      emit changed();
    }
    setBusy(false);
    co_return;
  } catch (...) {
    // An unexpected error still frees the page before it travels on; otherwise the form would stay
    // locked.
    if (self) setBusy(false);
    throw;
  }
  if (!self) co_return;
  // Set before the code step opens, because verify and resend do nothing while the target is
  // empty.
  codeTarget_ = target;
  codeAccountExists_ = exists;
  step_ = 1;
  codeEntry_->restart();
  emit changed();
  setBusy(false);
}

// Asks again for the stored target without marking the page busy. A success clears the previous
// message and a failure replaces it; the step stays the same either way.
QCoro::Task<void> SignupPageState::resend() {
  if (codeTarget_.isEmpty()) co_return;
  QPointer<SignupPageState> self(this);
  const Services s = s_;
  const QString via = channel();
  const QString target = codeTarget_;
  try {
    auto request = s.auth->requestCode(via, s.language(), target);
    co_await request;
    if (self) setError({});
  } catch (const AuthException& e) {
    if (self) setError(failureMessage(e));
  }
}

QCoro::Task<void> SignupPageState::verify(QString code) {
  // The busy test also drops a second complete code that arrives while the first is being checked
  // or the shop is being created.
  if (busy_ || codeTarget_.isEmpty()) co_return;
  QPointer<SignupPageState> self(this);
  const Services s = s_;
  const QString via = channel();
  const QString target = codeTarget_;
  setBusy(true);
  setError({});
  std::optional<QString> proof;
  try {
    auto check = s.auth->verifyCode(via, code, target);
    proof = co_await check;
  } catch (const AuthException& e) {
    if (!self) co_return;
    setError(failureMessage(e));
    setBusy(false);
    // The refused digits are removed so that another code can be typed on the same step.
    codeEntry_->clear();
    co_return;
  } catch (...) {
    if (self) setBusy(false);
    throw;
  }
  if (!self) co_return;
  if (!proof) {
    // The contact already had a cloud account: it is signed in now, no shop to create.
    setBusy(false);
    co_return;
  }
  // The password is empty because the proof stands in for it.
  const SignupData form = data(QString());
  const std::shared_ptr<AuthController> auth = s.auth;
  // The closure owns its copies, since create runs it only after the pause, when the page may be
  // gone. busy_ is still set here and stays so through the creation.
  auto make = create([auth, form, proof = *proof, via] { return auth->signupWithProof(form, proof, via); });
  co_await make;
}

QCoro::Task<void> SignupPageState::submit() {
  if (busy_) co_return;
  if (!readyToGo()) co_return;
  const SignupData form = data(password_);
  const std::shared_ptr<AuthController> auth = s_.auth;
  // As on the code road, the action keeps the controller and the form data itself.
  auto make = create([auth, form] { return auth->signup(form); });
  co_await make;
}

QCoro::Task<void> SignupPageState::create(std::function<QCoro::Task<void>()> action) {
  // The page is only tested after the work is done, so closing it during the pause does not cancel
  // the creation.
  QPointer<SignupPageState> self(this);
  const Services s = s_;
  const QString language = s.language();
  const QString country = country_;
  const std::optional<QString> invite = Invite::clean(invite_);
  setBusy(true);
  setError({});
  creating_ = true;
  emit changed();

  auto pause = waitFor(s.timers, kCreatingMs);
  co_await pause;

  std::optional<PageMessage> failure;
  bool inviteWritten = false;
  std::optional<QString> previousInvite;
  try {
    // The shop's currency follows its country when none is set yet; it stays even when the
    // account cannot be made.
    auto currency = currencyFromCountry(s.database, pickedCountryCode(), language);
    co_await currency;
    // The previous value is read before it is overwritten, so that a failed sign-up can restore
    // it.
    auto before = s.database->readSetting(kInviteKey);
    previousInvite = co_await before;
    auto keep = s.database->writeSetting(kInviteKey, invite);
    co_await keep;
    // Set only once the write has succeeded; a failure before this point leaves nothing to
    // restore.
    inviteWritten = true;
    // Asked before the account action, so the question is already pending when the sign-in
    // happens; done() withdraws it on failure.
    s.languageStep->ask(country);
    auto make = action();
    co_await make;
  } catch (const AuthException& e) {
    failure = failureMessage(e);
  } catch (...) {
    failure = PageMessage{l10n::MessageKey("errorUnknown")};
  }

  if (!failure) {
    // Only a shop that exists gets its PIN lock set: the shops already on the device keep
    // theirs when the sign-up fails.
    try {
      // In a try of its own, so that a PIN setting that fails is logged and not reported as a
      // failed sign-up.
      auto pin = s.pinModeNever();
      co_await pin;
    } catch (...) {
      qWarning().noquote() << QStringLiteral("the PIN lock of the new shop could not be set");
    }
    // creating_ stays true on success, so the creation view does not give way to the form again.
    if (self) self->setBusy(false);
    co_return;
  }

  s.languageStep->done();
  if (inviteWritten) {
    // A failed sign-up leaves the stored invitation as it was.
    try {
      auto restore = s.database->writeSetting(kInviteKey, previousInvite);
      co_await restore;
    } catch (...) {
      qWarning().noquote() << QStringLiteral("the stored invitation could not be put back");
    }
  }
  if (!self) co_return;
  // Cleared before the calls below, which may emit changed, so their listeners already see the
  // creation view as over.
  creating_ = false;
  setError(*failure);
  setBusy(false);
  emit changed();
}

// The arguments are taken by value because they must outlast the suspensions.
QCoro::Task<void> currencyFromCountry(std::shared_ptr<AppDatabase> database, QString dialCode, QString language) {
  auto read = database->readSetting(QStringLiteral("currency.code"));
  const std::optional<QString> current = co_await read;
  // A stored currency wins: with TND stored, dialling code 213 changes nothing. Without one, 213
  // gives DZD.
  if (current) co_return;
  const std::optional<Currency> currency = Currencies::byCode(Currencies::forPhoneCode(dialCode));
  if (!currency) co_return;
  auto code = database->writeSetting(QStringLiteral("currency.code"), currency->code);
  co_await code;
  // The dirham keeps the formatter's own symbol.
  if (currency->code == QLatin1String("MAD")) co_return;
  const QString symbol = language == QLatin1String("ar") ? currency->symbolAr : currency->symbolFr;
  // Set in memory before the write, so amounts formatted meanwhile already use the new symbol.
  setCurrentCurrencySymbol(symbol);
  auto write = database->writeSetting(QStringLiteral("currency.symbol"), symbol);
  co_await write;
}
