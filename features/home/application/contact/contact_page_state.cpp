/*
 * Keeps the state of the contact form and sends it as one message. Setting the services resolves
 * the container into three callables, and the signed-in user then prefills the name, phone and
 * e-mail. Edits to those fields and the message are announced by fieldsChanged, other state by
 * changed. send() starts the sending() coroutine, which runs the three field checks, builds the
 * context text, awaits the repository and turns its bool into sent_ and error_.
 */
#include "features/home/application/contact/contact_page_state.h"

#include <QtCore/QLocale>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "features/auth/application/auth_controller.h"
#include "features/employees/application/current_employee.h"
#include "l10n/app_localizations.h"

ContactPageState::ContactPageState(QObject* parent) : QObject(parent) {}

void ContactPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Once s_ is set, a later container is ignored, so it cannot prefill again over text the user
  // has typed.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !s_) attach(*ref);
  emit changed();
}

void ContactPageState::attach(ServiceContainer& ref) {
  auto auth = ref.read(authControllerProvider);
  auto contacts = ref.read(contactRepositoryProvider);
  Services s;
  // The user is looked up at each call, so the context of a message names whoever is signed in
  // when it is sent.
  s.user = [auth] { return signedInUser(*auth); };
  s.version = [] { return QStringLiteral(TALVORIN_VERSION " (" TALVORIN_BUILD_NUMBER ")"); };
  s.send = [contacts](QString n, QString p, QString e, ContactTopic t, QString m, QString c) {
    return contacts->send(std::move(n), std::move(p), std::move(e), t, std::move(m), std::move(c));
  };
  attach(std::move(s));
}

void ContactPageState::attach(Services services) {
  s_ = std::move(services);
  if (const std::optional<AuthUser> user = s_->user ? s_->user() : std::nullopt) {
    name_ = user->fullName;
    phone_ = user->phone.value_or(QString());
    email_ = user->email.value_or(QString());
  }
  emit fieldsChanged();
  emit changed();
}

void ContactPageState::setInterfaceLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

void ContactPageState::setTopic(int topic) {
  // Numbers outside 0 to 3 are dropped before the cast.
  if (topic < 0 || topic > 3 || topic == int(topic_)) return;
  topic_ = ContactTopic(topic);
  emit changed();
}

// Returning on equal text ends the echo of a two-way binding with an input field.
#define TV_CONTACT_SETTER(Setter, member)              \
  void ContactPageState::Setter(const QString& text) { \
    if (text == member) return;                        \
    member = text;                                     \
    emit fieldsChanged();                              \
  }
TV_CONTACT_SETTER(setName, name_)
TV_CONTACT_SETTER(setPhone, phone_)
TV_CONTACT_SETTER(setEmail, email_)
TV_CONTACT_SETTER(setMessage, message_)
#undef TV_CONTACT_SETTER

QString ContactPageState::nameError(const QString& text) const {
  return text.trimmed().isEmpty() ? lookupAppLocalizations(QLocale(language_))->errorRequired() : QString();
}

QString ContactPageState::phoneError(const QString& text) const {
  int digits = 0;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') ++digits;
  // Only the digits 0 to 9 count, so spaces, dashes and the plus sign are free: seven digits fail,
  // eight pass.
  return digits > 7 ? QString() : lookupAppLocalizations(QLocale(language_))->errorRequired();
}

QString ContactPageState::messageError(const QString& text) const {
  return text.trimmed().size() > 4 ? QString() : lookupAppLocalizations(QLocale(language_))->contactMessageTooShort();
}

QString ContactPageState::contextText(const QString& version, const std::optional<AuthUser>& user) {
  QString text = QStringLiteral("TALVORIN Mobile ") + version;
  if (user) {
    text += u'\n' + user->storeName;
    if (!user->storeCity.trimmed().isEmpty()) text += QStringLiteral(" · ") + user->storeCity;
  }
  return text;
}

void ContactPageState::send() {
  // sending() dereferences s_ without testing it, so a caller that awaits it directly must attach
  // first.
  if (!s_ || busy_) return;
  runDetached(sending());
}

QCoro::Task<void> ContactPageState::sending() {
  if (busy_) co_return;
  if (!nameError(name_).isEmpty() || !phoneError(phone_).isEmpty() || !messageError(message_).isEmpty()) co_return;
  QPointer<ContactPageState> self(this);
  // Taken before the await: a failure is worded in the language the sending started with.
  const auto l = lookupAppLocalizations(QLocale(language_));
  const QString context = contextText(s_->version ? s_->version() : QString(), s_->user ? s_->user() : std::nullopt);
  // Set before the first suspension, so a second call meanwhile stops at the busy_ check.
  busy_ = true;
  error_.clear();
  emit changed();
  auto sending = s_->send(name_, phone_, email_, topic_, message_, context);
  const bool ok = co_await sending;
  // The page may be destroyed during the await, and from here on its members are touched.
  if (!self) co_return;
  busy_ = false;
  sent_ = ok;
  error_ = ok ? QString() : l->contactSendError();
  emit changed();
}
