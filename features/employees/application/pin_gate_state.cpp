/*
 * Turns the till's lock on and off from outside events and works out whether the lock screen
 * shows. Handlers connected in the constructor react to sign-in, settings, the employee list, the
 * lock and the application's pauses. A PIN, the owner's password or the owner's return after
 * signing out here opens the till; these paths set the current employee before they unlock, so
 * whoever hears the unlock finds the new value. The two coroutines check after their wait that
 * this object still exists and that the same account is signed in.
 */
#include "features/employees/application/pin_gate_state.h"

#include <algorithm>

#include "core/async/detached.h"
#include "core/time/clock.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/local_auth_repository.h"
#include "features/employees/application/app_lifecycle.h"
#include "features/employees/application/current_employee.h"
#include "features/employees/application/employees_list.h"
#include "features/employees/application/pin_attempt_guard.h"
#include "features/employees/application/pin_lock.h"
#include "features/employees/application/pointer_press_filter.h"

namespace {

constexpr qint64 kMinuteMs = 60'000;

// The seconds of a lock-out as the sign-in page shows them: whole seconds, 30 when the time
// is not known, held between 1 and 3600.
int lockoutSeconds(const std::optional<qint64>& retryAfterMs) {
  // The division drops the rest: 29,999 ms gives 29 and 400 ms gives 0, which the clamp raises to
  // 1. checkPassword reads 0 as no lock-out, so a real one must not come out as 0.
  const qint64 seconds = retryAfterMs ? *retryAfterMs / 1000 : 30;
  return int(std::clamp<qint64>(seconds, 1, 3600));
}

std::optional<Employee> ownerIn(const std::vector<Employee>& employees) {
  for (const Employee& e : employees)
    if (e.role == QLatin1String("owner")) return e;
  return std::nullopt;
}

}  // namespace

PinGateState::PinGateState(Services services, QObject* parent)
    : QObject(parent),
      s_(std::move(services)),
      pad_(new PinPadState(s_.guard, s_.timers, this)),
      idle_(s_.timers()),
      presses_(new PointerPressFilter(this)) {
  pad_->setSubmit([this](QString pin) { return unlock(std::move(pin)); });
  connect(s_.auth.get(), &AuthController::changed, this, &PinGateState::authChanged);
  connect(s_.settings.get(), &PinSettingsController::changed, this, &PinGateState::settingsChanged);
  connect(s_.list.get(), &EmployeesList::changed, this, &PinGateState::listChanged);
  connect(s_.lock.get(), &PinLock::changed, this, &PinGateState::updateShown);
  connect(s_.inUse.get(), &PinInUse::changed, this, &PinGateState::updateShown);
  connect(s_.lifecycle.get(), &AppLifecycle::paused, this, &PinGateState::paused);
  connect(s_.lifecycle.get(), &AppLifecycle::resumed, this, &PinGateState::resumed);
  connect(presses_, &PointerPressFilter::pressed, this, &PinGateState::touch);

  const std::optional<AuthUser> now = user();
  // Noted at the start, so that a later change signal for a user already signed in is not taken
  // for a sign-in.
  hadUser_ = now.has_value();
  pad_->setAccount(now ? now->tenantId : QString());
  // Settings already loaded count as loaded now: the start locks all the same.
  settingsChanged();
  updateShown();
}

PinGateState::~PinGateState() {
  idle_->stop();
  // watched_ is a QPointer and turns null when the window is destroyed first.
  if (watched_) watched_->removeEventFilter(presses_);
}

std::optional<AuthUser> PinGateState::user() const { return signedInUser(*s_.auth); }

QString PinGateState::storeName() const {
  const std::optional<AuthUser> u = user();
  return u ? u->storeName : QString();
}

bool PinGateState::passwordOffered() const {
  const std::optional<AuthUser> u = user();
  return u && u->role == UserRole::owner;
}

void PinGateState::updateShown() {
  // The lock can be on while the screen is hidden, for instance with nobody signed in; shown_
  // follows all three conditions and signals only when their result changes.
  const bool shown = s_.lock->locked() && user().has_value() && s_.inUse->value();
  if (shown == shown_) return;
  shown_ = shown;
  emit changed();
}

void PinGateState::settingsChanged() {
  const PinSettings& settings = s_.settings->value();
  // Only the step from not loaded to loaded locks. Choosing another mode later leaves the lock as
  // it is, so the person at the settings page is not shut out by the choice.
  const bool loadedNow = settings.loaded && !settingsLoaded_;
  settingsLoaded_ = settings.loaded;
  if (loadedNow && settings.mode != PinMode::never) s_.lock->lock();
}

void PinGateState::authChanged() {
  const std::optional<AuthUser> now = user();
  // A sign-in is the step from no user to a user; a change of details while someone is signed in
  // does not lock.
  const bool signedIn = now.has_value() && !hadUser_;
  hadUser_ = now.has_value();
  pad_->setAccount(now ? now->tenantId : QString());
  if (signedIn) {
    ownerOpening_.reset();
    const bool afterLockScreen = signedOutHere_;
    signedOutHere_ = false;
    if (afterLockScreen && now->role == UserRole::owner) {
      // Closed until the owner employee is known, so that nobody works unidentified.
      s_.lock->lock();
      // Set before openForOwner, which does nothing without it. If the list of this account is
      // already there the till opens at once, otherwise listChanged tries again when it arrives.
      ownerOpening_ = now->tenantId;
      openForOwner();
    } else if (s_.settings->value().mode != PinMode::never) {
      s_.lock->lock();
    }
  }
  // A sign-out drops the pending opening, so a list that arrives late cannot open the till.
  if (!now) ownerOpening_.reset();
  emit changed();
  updateShown();
}

void PinGateState::listChanged() { openForOwner(); }

void PinGateState::openForOwner() {
  const EmployeesList& list = *s_.list;
  // The account is compared because the list may still be the one of the account signed in before.
  if (!ownerOpening_ || list.loading() || list.tenantId() != *ownerOpening_) return;
  // Cleared before the checks below, so the first finished list decides and a later change of the
  // list cannot open the till.
  ownerOpening_.reset();
  // Without the list (it failed) or without an owner employee the till stays locked.
  if (!list.error().isEmpty()) return;
  const std::optional<Employee> owner = ownerIn(list.employees());
  const std::optional<AuthUser> u = user();
  if (!owner || !u) return;
  s_.current->set(owner);
  s_.lock->unlock();
  // Detached: the till opens without waiting for the switch to be recorded.
  runDetached(s_.employees->recordSwitch(*u, *owner));
}

QCoro::Task<bool> PinGateState::unlock(QString pin) {
  QPointer<PinGateState> self(this);
  const std::optional<AuthUser> u = user();
  if (!u) co_return false;
  // Held by the coroutine's own frame, so the repository lives through the wait even if the gate
  // is destroyed meanwhile.
  const std::shared_ptr<EmployeeRepository> repository = s_.employees;
  auto find = repository->findByPin(u->tenantId, pin);
  const std::optional<Employee> employee = co_await find;
  if (!self || !employee) co_return false;
  // Another account signed in meanwhile: its till does not open with this one's code.
  if (!sameAccount(user(), u)) co_return false;
  s_.current->set(employee);
  s_.lock->unlock();
  runDetached(repository->recordSwitch(*u, *employee));
  // Comes after the unlock, because touch() starts no idle timer while the lock is on.
  touch();
  co_return true;
}

void PinGateState::showPasswordView() {
  if (!passwordOffered() || passwordView_) return;
  passwordView_ = true;
  emit changed();
}

void PinGateState::backToPad() {
  // Goes on when either the view is open or some text is left, so a typed password is wiped even
  // if the view was already closed.
  if (!passwordView_ && password_.isEmpty()) return;
  passwordView_ = false;
  password_.clear();
  passwordWrong_ = false;
  passwordRetrySeconds_ = 0;
  passwordFailed_ = false;
  emit changed();
}

void PinGateState::setPassword(const QString& password) {
  if (password == password_) return;
  password_ = password;
  passwordWrong_ = false;
  passwordRetrySeconds_ = 0;
  passwordFailed_ = false;
  emit changed();
}

void PinGateState::submitPassword() {
  const std::optional<AuthUser> u = user();
  // passwordView() also asks for the owner role, so a view left open by the owner does not serve
  // another account. The busy flag keeps a second press from starting a second check.
  if (!u || passwordBusy_ || !passwordView()) return;
  passwordBusy_ = true;
  passwordWrong_ = false;
  passwordRetrySeconds_ = 0;
  passwordFailed_ = false;
  emit changed();
  runDetached(checkPassword(*u, password_));
}

QCoro::Task<void> PinGateState::checkPassword(AuthUser user, QString password) {
  QPointer<PinGateState> self(this);
  const std::shared_ptr<LocalAuthRepository> accounts = s_.accounts;
  // The outcome is gathered in locals, because members may be touched only after the self check
  // that follows the wait.
  bool right = false;
  int retrySeconds = 0;
  bool failed = false;
  try {
    auto check = accounts->verifyOwnerPassword(user.id, password);
    right = co_await check;
  } catch (const AuthException& e) {
    if (e.code() == AuthFailureCode::tooManyAttempts)
      retrySeconds = lockoutSeconds(e.retryAfterMs());
    else
      failed = true;
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  passwordBusy_ = false;
  // A right password whose account is no longer the signed-in one leaves the lock alone and all
  // three messages clear, since right is true and the other two hold their defaults.
  if (!right || !sameAccount(this->user(), user)) {
    passwordWrong_ = !right && retrySeconds == 0 && !failed;
    passwordRetrySeconds_ = retrySeconds;
    passwordFailed_ = failed;
    emit changed();
    co_return;
  }
  const std::optional<Employee> owner = ownerIn(s_.list->employees());
  s_.current->set(owner);
  s_.lock->unlock();
  if (owner) runDetached(s_.employees->recordSwitch(user, *owner));
  passwordView_ = false;
  password_.clear();
  emit changed();
  // The owner may now change the codes.
  if (push_) push_(QStringLiteral("/settings/sellers"));
}

void PinGateState::logout() {
  // Kept until the next sign-in, where authChanged uses it to tell this sign-out from one made
  // elsewhere.
  signedOutHere_ = true;
  runDetached(s_.auth->logout());
}

void PinGateState::touch() {
  // Stopped before the checks, so an earlier countdown ends even when the mode or the lock means
  // that no new one starts.
  idle_->stop();
  const PinSettings& settings = s_.settings->value();
  if (settings.mode != PinMode::afterMinutes || s_.lock->locked()) return;
  // The timer's callback holds the lock itself and not this object. With 5 minutes it fires after
  // 300,000 ms.
  const std::shared_ptr<PinLock> lock = s_.lock;
  idle_->start(int(settings.minutes * kMinuteMs), [lock] { lock->lock(); });
}

void PinGateState::watchPresses(QObject* window) {
  if (!window || window == watched_) return;
  // One window is watched at a time: the filter leaves the former window before it goes to the new
  // one.
  if (watched_) watched_->removeEventFilter(presses_);
  watched_ = window;
  window->installEventFilter(presses_);
}

void PinGateState::paused() { backgroundSinceMs_ = s_.clock->nowMs(); }

void PinGateState::resumed() {
  // Takes the noted time and clears it, so a second return without a new pause finds nothing to
  // measure.
  const std::optional<qint64> since = std::exchange(backgroundSinceMs_, std::nullopt);
  const PinSettings& settings = s_.settings->value();
  if (!since || settings.mode != PinMode::afterMinutes) return;
  // Reaching the limit is enough: with 5 minutes, 300,000 ms away locks and 299,999 ms does not.
  if (s_.clock->nowMs() - *since >= settings.minutes * kMinuteMs) s_.lock->lock();
}

const Provider<TvTimerFactory> gateTimersProvider{
    "gateTimersProvider", [](ServiceContainer&) { return std::make_shared<TvTimerFactory>(qtTvTimers()); }};

const Provider<PinGateState> pinGateProvider{"pinGateProvider", [](ServiceContainer& c) {
                                               PinGateState::Services s;
                                               s.auth = c.read(authControllerProvider);
                                               s.accounts = c.read(authRepositoryProvider);
                                               s.employees = c.read(employeeRepositoryProvider);
                                               s.list = c.read(employeesProvider);
                                               s.current = c.read(currentEmployeeProvider);
                                               s.lock = c.read(pinLockProvider);
                                               s.settings = c.read(pinSettingsProvider);
                                               s.inUse = c.read(pinInUseProvider);
                                               s.guard = c.read(pinAttemptGuardProvider);
                                               s.clock = c.read(clockProvider);
                                               s.lifecycle = c.read(appLifecycleProvider);
                                               s.timers = *c.read(gateTimersProvider);
                                               return std::make_shared<PinGateState>(std::move(s));
                                             }};
