/*
 * Holds the editable fields of the catalogue page between the view and the catalogue controller.
 * Controller changes arrive in stateChanged, where fill copies settings into the fields and held_
 * unless typed work would be lost; the setters clean what the view sends and announce it. A
 * changed name goes through check, which waits on a timer and then asks whether it is free,
 * leaving the answer in free_. Saving checks the name, asks the permission, sends next() and
 * refills the fields from the result. attach must have filled s_ before the controller can be
 * reached.
 */
#include "features/catalogue/application/catalogue_pages/catalogue_page_state.h"

#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/format/phone_number.h"
#include "core/text/text.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/url_launcher.h"
#include "features/catalogue/application/catalogue_controller.h"
#include "features/catalogue/application/catalogue_pages/catalogue_products_state.h"
#include "features/catalogue/application/online_orders.h"
#include "features/employees/application/current_employee.h"
#include "features/stock/application/product_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/message_keys.h"

namespace {

QString withoutScheme(const QString& url) { return url.startsWith(QLatin1String("https://")) ? url.mid(8) : url; }

}  // namespace

CataloguePageState::CataloguePageState(QObject* parent) : QObject(parent) {}

// A PIN asked for while the page goes is answered no by the prompt: nothing is saved.
CataloguePageState::~CataloguePageState() = default;

// Attaching happens once: when s_ is filled, a later services object is stored but the page stays
// with its first container.
void CataloguePageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !s_) attach(*ref);
  emit changed();
}

// Called after the container's pieces are in and before the page attaches, so an override can add
// to them or replace them. Left as it is, launcher and copyText stay null and the link buttons do
// nothing.
void CataloguePageState::desk(Services&, ServiceContainer&) {}

// The permission check keeps a plain pointer to the container, which therefore has to outlive the
// page.
void CataloguePageState::attach(ServiceContainer& ref) {
  auto auth = ref.read(authControllerProvider);
  ServiceContainer* c = &ref;
  Services s;
  s.catalogue = ref.read(catalogueProvider);
  s.orders = ref.read(onlineOrdersProvider);
  s.products = ref.read(allProductsProvider);
  s.user = [auth] { return signedInUser(*auth); };
  s.permission = [c](Permission p) { return permissionAnswer(*c, p); };
  s.timers = qtTvTimers();
  desk(s, ref);
  attach(std::move(s));
}

// s_ is set first because stateChanged reads it. Calling that directly fills the fields from
// settings the controller already has, without waiting for its next signal. catalogue must not be
// null; orders and products may be.
void CataloguePageState::attach(Services services) {
  s_ = std::move(services);
  // The providers are kept for the run; the page goes first.
  connect(s_->catalogue.get(), &CatalogueController::stateChanged, this, &CataloguePageState::stateChanged);
  if (s_->orders) connect(s_->orders.get(), &OnlineOrdersController::stateChanged, this, &CataloguePageState::changed);
  if (s_->products) connect(s_->products.get(), &SignedInWatchBase::changed, this, &CataloguePageState::changed);
  stateChanged();
  // Once, after the page has been made.
  QPointer<CataloguePageState> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->refresh();
  });
}

void CataloguePageState::setLanguage(const QString& language) {
  if (language == language_) return;
  language_ = language;
  emit changed();
}

// The fields are filled before either signal, so the view reads the new values. Both signals are
// needed: view is announced by changed, while showsBottomBar depends on the controller's state too
// but is announced by fieldsChanged.
void CataloguePageState::stateChanged() {
  if (const auto& settings = s_->catalogue->state().settings) fill(*settings);
  emit changed();
  emit fieldsChanged();
}

// The order decides: a missing link wins even over known settings, and known settings win over an
// error, so a failed refresh does not take the page away. "offline" is left for an error with
// nothing to show.
QString CataloguePageState::view() const {
  if (!s_) return QStringLiteral("loading");
  const CatalogueState& state = s_->catalogue->state();
  if (!state.linked) return QStringLiteral("needsCloud");
  if (!state.settings) return state.error ? QStringLiteral("offline") : QStringLiteral("loading");
  return state.settings->slug ? QStringLiteral("manage") : QStringLiteral("create");
}

// Works letter by letter: "Café Atlas 2" becomes "caf-atlas-2", the é being dropped and each space
// turned into a dash. A real change starts a new availability check.
void CataloguePageState::setSlugText(const QString& text) {
  QString out;
  for (QChar ch : text.toLower()) {
    if (ch.isSpace()) ch = u'-';
    if ((ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'-') out += ch;
    // Counts the characters kept, so refused ones do not use up the 40.
    if (out.size() == kSlugMax) break;
  }
  if (out == slug_) {
    // The field may hold what the rules refused: it is told to show the kept text again.
    if (out != text) emit fieldsChanged();
    return;
  }
  slug_ = out;
  emit fieldsChanged();
  check();
}

// A 301st character is cut off and leaves the kept text equal to intro_; the signal is still sent
// so that the field drops it.
void CataloguePageState::setIntroText(const QString& text) {
  const QString kept = text.left(kIntroMax);
  if (kept == intro_) {
    if (kept != text) emit fieldsChanged();
    return;
  }
  intro_ = kept;
  emit fieldsChanged();
}

// "+212 6-00" is kept as "+212 600". The number is put in its normal form only when saving.
void CataloguePageState::setPhoneText(const QString& text) {
  QString out;
  for (QChar ch : text) {
    if ((ch >= u'0' && ch <= u'9') || ch == u'+' || ch == u' ') out += ch;
    if (out.size() == kPhoneMax) break;
  }
  if (out == phone_) {
    if (out != text) emit fieldsChanged();
    return;
  }
  phone_ = out;
  emit fieldsChanged();
}

void CataloguePageState::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  emit fieldsChanged();
}

void CataloguePageState::setOrders(bool on) {
  if (on == orders_) return;
  // The stored delivery value stays as it is and is sent unchanged.
  orders_ = on;
  emit fieldsChanged();
}

// Signals even when nothing changes, so that a switch the user has flipped while orders are off
// goes back to deliveryShown.
void CataloguePageState::setDelivery(bool on) {
  if (!orders_ || on == delivery_) {
    emit fieldsChanged();
    return;
  }
  delivery_ = on;
  emit fieldsChanged();
}

// Empty covers a name not yet asked about, a check under way and an answer that could not be had.
QString CataloguePageState::availability() const {
  if (!free_) return QString();
  return *free_ ? QStringLiteral("free") : QStringLiteral("taken");
}

QString CataloguePageState::addressPreview() const {
  QString base = CatalogueSettings::defaultBase();
  if (held_)
    base = held_->base;
  else if (s_ && s_->catalogue->state().settings)
    base = s_->catalogue->state().settings->base;
  const QString name = trimWhiteSpace(slug_);
  return withoutScheme(base) + (name.isEmpty() ? QStringLiteral("\u2026") : name);
}

// The first match wins. An empty free_ equals neither true nor false, so an unknown answer falls
// through. For a catalogue that already has a name, a different one shows the change warning even
// when it is free; the "free" text is thus for a first name.
QString CataloguePageState::nameStatusKey() const {
  const QString name = trimWhiteSpace(slug_);
  if (!CatalogueSettings::validSlug(name)) return l10n::MessageKey("catalogueNameHint").toString();
  if (free_ == false) return l10n::MessageKey("catalogueNameTaken").toString();
  if (savedSlug() && *savedSlug() != name) return l10n::MessageKey("catalogueNameChange").toString();
  if (free_ == true) return l10n::MessageKey("catalogueNameFree").toString();
  return l10n::MessageKey("catalogueNameHint").toString();
}

// Makes the same tests in the same order as nameStatusKey; the two must change together or text
// and colour disagree.
QString CataloguePageState::nameStatusTone() const {
  const QString name = trimWhiteSpace(slug_);
  if (!CatalogueSettings::validSlug(name)) return QStringLiteral("muted");
  if (free_ == false) return QStringLiteral("danger");
  if (savedSlug() && *savedSlug() != name) return QStringLiteral("danger");
  if (free_ == true) return QStringLiteral("success");
  return QStringLiteral("muted");
}

// Without a saved name the bar stays up, since the catalogue is still to be created; afterwards it
// appears with unsaved changes.
bool CataloguePageState::showsBottomBar() const {
  if (!s_) return false;
  const CatalogueState& state = s_->catalogue->state();
  if (!state.linked || !state.settings) return false;
  return !state.settings->slug || hasChanges();
}

bool CataloguePageState::linkOn() const { return held_ && held_->enabled; }

QString CataloguePageState::linkUrl() const { return held_ ? held_->url().value_or(QString()) : QString(); }

QString CataloguePageState::linkText() const { return withoutScheme(linkUrl()); }

int CataloguePageState::newOrderCount() const { return s_ && s_->orders ? int(s_->orders->newOrders()) : 0; }

int CataloguePageState::shownProducts() const {
  return s_ && s_->products ? catalogueProductCounts(s_->products->value()).shown : 0;
}

int CataloguePageState::totalProducts() const {
  return s_ && s_->products ? catalogueProductCounts(s_->products->value()).total : 0;
}

// Texts are compared trimmed, as next() sends them, so a trailing space is no change. Before the
// catalogue has a name this is false whatever was typed, which is why fill guards that case
// separately.
bool CataloguePageState::hasChanges() const {
  if (!held_ || !held_->slug) return false;
  return trimWhiteSpace(slug_) != *held_->slug || trimWhiteSpace(intro_) != held_->intro ||
         trimWhiteSpace(phone_) != held_->phone || enabled_ != held_->enabled || orders_ != held_->orders ||
         delivery_ != held_->delivery;
}

// Starts from held_ so that values the page does not edit go back as they came. Delivery is sent
// as stored even while orders are off.
CatalogueSettings CataloguePageState::next() const {
  CatalogueSettings base;
  base.base = CatalogueSettings::defaultBase();
  if (held_) base = *held_;
  return base.copyWith(delivery_, enabled_, trimWhiteSpace(intro_), orders_, trimWhiteSpace(phone_),
                       trimWhiteSpace(slug_));
}

// When the settings are turned away here, held_ keeps the older ones too, so hasChanges goes on
// comparing with what the fields were filled from. An empty held_ passes both guards.
void CataloguePageState::fill(const CatalogueSettings& settings) {
  if (held_ && *held_ == settings) return;
  // What the user typed is never overwritten, and an uncreated catalogue keeps its suggestion.
  if (held_ && (hasChanges() || (!held_->slug && !settings.slug))) return;
  held_ = settings;
  const std::optional<AuthUser> user = s_->user ? s_->user() : std::nullopt;
  if (settings.slug) {
    slug_ = *settings.slug;
    phone_ = settings.phone;
    enabled_ = settings.enabled;
  } else {
    // Before creation the name and number are proposals from the signed-in user, and the catalogue
    // starts open whatever settings.enabled says.
    slug_ = CatalogueSettings::suggest(user ? user->storeName : QString());
    phone_ = user && user->phone ? *user->phone : QString();
    enabled_ = true;
  }
  intro_ = settings.intro;
  orders_ = settings.orders;
  delivery_ = settings.delivery;
  emit fieldsChanged();
  // A suggested name is checked as soon as the page shows it.
  if (!settings.slug) check();
}

// Forgets the last answer at once, since it was for another name, and restarts the delay: keys at
// 0 and 300 ms lead to one question, at 750 ms.
void CataloguePageState::check() {
  if (checkTimer_) checkTimer_->stop();
  checkDue_ = false;
  free_.reset();
  emit fieldsChanged();
  const QString text = trimWhiteSpace(slug_);
  // The catalogue's own name needs no check.
  if (savedSlug() == text) return;
  // An invalid name leaves free_ empty, so canSave stays true and it is saving() that refuses the
  // name.
  if (!CatalogueSettings::validSlug(text) || !s_) return;
  if (!checkTimer_) checkTimer_ = s_->timers();
  checkDue_ = true;
  QPointer<CataloguePageState> self(this);
  checkTimer_->start(kCheckDelayMs, [self, text] {
    if (!self) return;
    self->checkDue_ = false;
    runDetached(self->checking(text));
  });
}

// The text is taken by value because the coroutine needs its own copy across the wait. If "atlas"
// is asked and "atlas-2" typed meanwhile, the late answer finds another name and is dropped.
QCoro::Task<void> CataloguePageState::checking(QString text) {
  QPointer<CataloguePageState> self(this);
  auto asked = s_->catalogue->isFree(text);
  const std::optional<bool> answer = co_await asked;
  // Answers for an older text are dropped.
  if (!self || trimWhiteSpace(self->slug_) != text) co_return;
  self->free_ = answer;
  emit self->fieldsChanged();
}

// Nothing is returned here: the outcome comes back through stateChanged.
void CataloguePageState::refresh() {
  if (!s_) return;
  runDetached(s_->catalogue->refresh());
}

void CataloguePageState::save() {
  if (!s_ || busy_) return;
  runDetached(saving());
}

QCoro::Task<void> CataloguePageState::saving() {
  QPointer<CataloguePageState> self(this);
  const std::unique_ptr<AppLocalizations> l = texts();
  // Checked before the permission, so nobody is asked for a PIN over a name that cannot be saved.
  if (!CatalogueSettings::validSlug(trimWhiteSpace(slug_))) {
    tell(l->catalogueNameHint(), "problem");
    co_return;
  }
  auto asking = allowed();
  const bool ok = co_await asking;
  // self is tested first: after a wait the page may be gone, and its members with it.
  if (!self || !ok) co_return;
  busy_ = true;
  emit changed();
  // A number that cannot be normalised is no obstacle: it is sent as typed.
  if (const std::optional<QString> number = PhoneNumber::normalize(trimWhiteSpace(phone_))) {
    phone_ = *number;
    emit fieldsChanged();
  }
  const CatalogueSettings sent = next();
  // This copy keeps the controller alive until the save ends, even if the page and its s_ go
  // first.
  const std::shared_ptr<CatalogueController> catalogue = s_->catalogue;
  auto saved = catalogue->save(sent);
  const std::optional<QString> code = co_await saved;
  if (!self) co_return;
  busy_ = false;
  if (!code) {
    // Without this, fill would see the fields differ from the old settings and take them for
    // unsaved typing.
    held_.reset();
    fill(catalogue->state().settings.value_or(sent));
    tell(l->catalogueSaved(), "done");
  } else if (*code == QLatin1String("taken")) {
    // Turns canSave off until the name is edited, when check clears the answer.
    free_ = false;
    tell(l->catalogueNameTaken(), "problem");
  } else if (*code == QLatin1String("slug")) {
    tell(l->catalogueNameHint(), "problem");
  } else {
    // Any other code ends here, "not_linked" included.
    tell(l->catalogueOffline(), "problem");
  }
  emit changed();
  emit fieldsChanged();
}

void CataloguePageState::share() {
  const QString url = linkUrl();
  if (!s_ || url.isEmpty() || !s_->copyText) return;
  const std::optional<AuthUser> user = s_->user ? s_->user() : std::nullopt;
  const std::unique_ptr<AppLocalizations> l = texts();
  // A desktop has no share sheet: the text goes to the clipboard, ready for a message.
  s_->copyText(l->catalogueShareText(user ? user->storeName : QString()) + u'\n' + url);
  tell(l->shareAppCopied(), "done");
}

void CataloguePageState::copyLink() {
  const QString url = linkUrl();
  if (!s_ || url.isEmpty() || !s_->copyText) return;
  s_->copyText(url);
  tell(texts()->catalogueCopied(), "done");
}

void CataloguePageState::viewLink() {
  const QString url = linkUrl();
  // The address comes from the service: only an https link reaches the browser.
  if (!s_ || !s_->launcher || !openable(url)) return;
  // Parsed in the same strict mode as in openable, so the address opened is the one that was
  // checked.
  s_->launcher->open(QUrl(url, QUrl::StrictMode));
}

// QUrl lowers the scheme, so "HTTPS" passes too. A user part is refused because text before an "@"
// can pass for the host while the browser goes to what follows it.
bool CataloguePageState::openable(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  return u.isValid() && u.scheme() == QLatin1String("https") && !u.host().isEmpty() && u.userInfo().isEmpty();
}

void CataloguePageState::answerPermission(bool allowed) { prompt_.answer(allowed); }

// Not a coroutine itself: it hands on the prompt's task. When the view has to ask,
// permissionWanted goes out and answerPermission brings the reply.
QCoro::Task<bool> CataloguePageState::allowed() {
  QPointer<CataloguePageState> self(this);
  return prompt_.ask(s_->permission, Permission::catalogue, [self](const QString& name) {
    if (self) emit self->permissionWanted(name);
  });
}

// Built anew at each call, so a change of language applies from the next message on.
std::unique_ptr<AppLocalizations> CataloguePageState::texts() const {
  return lookupAppLocalizations(QLocale(language_));
}

void CataloguePageState::tell(const QString& text, const char* tone) {
  emit notice(QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("tone"), QString::fromLatin1(tone)}});
}
