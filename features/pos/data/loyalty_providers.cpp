/*
 * Keeps the loyalty rules, a customer's tier and the points about to expire as observable objects,
 * and registers how they are made and shared. Rules come from a stored setting or from a save, and
 * their changed signal makes the tier and expiry objects work again. Those two also follow live
 * queries on the customer's spend and moves. Asynchronous work holds its own copies and a guarded
 * pointer, because the object may be destroyed, or its answer outdated, while the work is
 * suspended.
 */
#include "features/pos/data/loyalty_providers.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/json/json.h"

const QString LoyaltyRulesController::settingKey = QStringLiteral("loyalty.rules");

LoyaltyRulesController::LoyaltyRulesController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : QObject(parent), db_(std::move(db)) {}

// The value is set before the signal because the listeners read it back through value(). Equal
// rules emit nothing, which spares the dependants a needless round of work.
void LoyaltyRulesController::apply(const LoyaltyRules& rules) {
  if (rules == value_) return;
  value_ = rules;
  emit changed();
}

// A failed read is held back until loaded_ is set, so a form waiting for it is not stuck, and is
// then rethrown to whoever awaits the task. When stored rules are applied, listeners hear twice:
// once for the rules, while loaded() is still false, and once here.
QCoro::Task<void> LoyaltyRulesController::load() {
  QPointer<LoyaltyRulesController> self(this);
  std::exception_ptr failure;
  try {
    auto read = readStored();
    co_await read;
  } catch (...) {
    failure = std::current_exception();
  }
  // A save made during the read has already set the flag, so there is nothing left to announce.
  if (self && !self->loaded_) {
    self->loaded_ = true;
    emit self->changed();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> LoyaltyRulesController::readStored() {
  QPointer<LoyaltyRulesController> self(this);
  const std::shared_ptr<AppDatabase> db = db_;
  // If the read starts at 0 saves and one save happens before it returns, the counter is 1 and the
  // older stored text is dropped.
  const quint64 savesBefore = saves_;
  auto read = db->readSetting(settingKey);
  const std::optional<QString> stored = co_await read;
  // The pointer must be tested first, as saves_ belongs to an object that may be gone.
  if (!self || saves_ != savesBefore || !stored) co_return;
  const std::optional<Json> json = parseJson(*stored);
  if (!json) co_return;
  const std::optional<LoyaltyRules> rules = LoyaltyRules::fromJson(*json);
  if (rules) apply(*rules);
}

// A QCoro task runs at once up to its first suspension, so the new rules are in force before the
// caller gets the task back. The counter and the flag are set before apply() so that listeners see
// loaded() as true. Nothing of the object is touched after the wait.
QCoro::Task<void> LoyaltyRulesController::save(LoyaltyRules rules) {
  ++saves_;
  loaded_ = true;
  apply(rules);
  const std::shared_ptr<AppDatabase> db = db_;
  auto write = db->writeSetting(settingKey, writeJson(rules.toJson()));
  co_await write;
}

CustomerTier::CustomerTier(std::shared_ptr<LoyaltyRulesController> rules, std::unique_ptr<LiveQuery<qint64>> spent,
                           QObject* parent)
    : QObject(parent), rules_(std::move(rules)), spent_(std::move(spent)) {
  connect(rules_.get(), &LoyaltyRulesController::changed, this, &CustomerTier::update);
  connect(spent_.get(), &LiveQueryBase::updated, this, [this] {
    // A failed read keeps the spend last known.
    if (spent_->error().isEmpty() && spent_->value()) lastSpent_ = *spent_->value();
    update();
  });
  // Gives a tier for a spend of 0 straight away, without waiting for the first read.
  update();
}

void CustomerTier::update() {
  const LoyaltyRules& rules = rules_->value();
  std::optional<LoyaltyTier> tier;
  // Both conditions come before the lookup, so tierFor is never called here with an empty list of
  // tiers.
  if (rules.enabled && !rules.tiers.empty()) tier = rules.tierFor(lastSpent_);
  // Spend that moves within one tier emits nothing.
  if (tier == value_) return;
  value_ = std::move(tier);
  emit changed();
}

LoyaltyExpiring::LoyaltyExpiring(std::shared_ptr<AuthController> auth, std::shared_ptr<LoyaltyRulesController> rules,
                                 std::shared_ptr<LoyaltyRepository> repository, QString customerId, QObject* parent)
    : QObject(parent),
      auth_(std::move(auth)),
      rules_(std::move(rules)),
      repository_(std::move(repository)),
      customerId_(std::move(customerId)) {
  connect(rules_.get(), &LoyaltyRulesController::changed, this, &LoyaltyExpiring::recompute);
  // The first result of the moves starts the first piece of work.
  moves_ = repository_->watchMoves(customerId_);
  connect(moves_.get(), &LiveQueryBase::updated, this, &LoyaltyExpiring::recompute);
}

// Raising the number first outdates any work still suspended: if round 1 is waiting when the rules
// change, round 2 starts and round 1's answer is dropped at the generation check.
void LoyaltyExpiring::recompute() { runDetached(compute(++generation_)); }

QCoro::Task<void> LoyaltyExpiring::compute(quint64 generation) {
  // Everything needed across the waits is copied here. It also means expiry and the reading after
  // it use the same rules, even if they change in between.
  QPointer<LoyaltyExpiring> self(this);
  const std::shared_ptr<LoyaltyRepository> repository = repository_;
  const std::optional<AuthUser> user = auth_->currentUser();
  const LoyaltyRules rules = rules_->value();
  const QString customerId = customerId_;
  std::optional<ExpiringPoints> soon;
  QString failure;
  try {
    // Its own move changes the moves, which brings one more round that finds nothing more.
    if (user) {
      auto expire = repository->expire(*user, customerId, rules);
      co_await expire;
    }
    auto read = repository->expiringSoon(customerId, rules);
    soon = co_await read;
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  // An outdated round stops here without publishing, though the expiry it wrote stays in the
  // database.
  if (!self || generation != generation_) co_return;
  const bool wasLoading = loading_;
  loading_ = false;
  if (!failure.isEmpty()) {
    // The same failure twice in a row is announced once. The first answer is always announced,
    // because loading() changes with it.
    if (!wasLoading && failure == error_) co_return;
    error_ = failure;
    emit changed();
    co_return;
  }
  // After a failure even an unchanged value is announced, since the error text goes away.
  if (!wasLoading && error_.isEmpty() && soon == value_) co_return;
  error_.clear();
  value_ = soon;
  emit changed();
}

const Provider<LoyaltyRulesController> loyaltyRulesProvider{
    "loyaltyRulesProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<LoyaltyRulesController>(c.read(appDatabaseProvider));
      // The controller is returned without waiting for the read, so early readers may see the
      // defaults and then get the changed signal.
      runDetached(controller->load());
      return controller;
    }};

// Hands out the same controller object, not a second one, so a save through either provider
// reaches everybody.
const Provider<LoyaltyRulesController> loyaltyProvider{
    "loyaltyProvider", [](ServiceContainer& c) { return c.read(loyaltyRulesProvider); }};

const Provider<KeptFamily<CustomerTier>> customerTierFamilyProvider{
    "customerTierFamilyProvider", [](ServiceContainer& c) {
      std::shared_ptr<LoyaltyRulesController> rules = c.read(loyaltyProvider);
      std::shared_ptr<LoyaltyRepository> repository = c.read(loyaltyRepositoryProvider);
      // The maker keeps the shared services themselves and not the container reference, because it
      // runs later, when a customer is first asked for.
      return std::make_shared<KeptFamily<CustomerTier>>([rules, repository](const QString& customerId) {
        return std::make_shared<CustomerTier>(rules, repository->watchSpentLastYear(customerId));
      });
    }};

const Provider<KeptFamily<LoyaltyExpiring>> loyaltyExpiringFamilyProvider{
    "loyaltyExpiringFamilyProvider", [](ServiceContainer& c) {
      std::shared_ptr<AuthController> auth = c.read(authControllerProvider);
      std::shared_ptr<LoyaltyRulesController> rules = c.read(loyaltyProvider);
      std::shared_ptr<LoyaltyRepository> repository = c.read(loyaltyRepositoryProvider);
      // One object per customer also means that several screens on the same customer share a
      // single round of expiry work.
      return std::make_shared<KeptFamily<LoyaltyExpiring>>([auth, rules, repository](const QString& customerId) {
        return std::make_shared<LoyaltyExpiring>(auth, rules, repository, customerId);
      });
    }};

std::unique_ptr<LiveQuery<qint64>> loyaltyBalanceProvider(ServiceContainer& c, QString customerId) {
  return c.read(loyaltyRepositoryProvider)->watchBalance(std::move(customerId));
}

std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> loyaltyMovesProvider(ServiceContainer& c, QString customerId) {
  return c.read(loyaltyRepositoryProvider)->watchMoves(std::move(customerId));
}

std::unique_ptr<LiveQuery<qint64>> customerSpentProvider(ServiceContainer& c, QString customerId) {
  return c.read(loyaltyRepositoryProvider)->watchSpentLastYear(std::move(customerId));
}

std::unique_ptr<LiveQuery<qint64>> saleLoyaltyPointsProvider(ServiceContainer& c, QString saleId) {
  return c.read(loyaltyRepositoryProvider)->watchSalePoints(std::move(saleId));
}

// Repeated calls for a customer return the same object, so its tier and last known spend survive
// the closing of a screen.
std::shared_ptr<CustomerTier> customerTierProvider(ServiceContainer& c, QString customerId) {
  return c.read(customerTierFamilyProvider)->get(customerId);
}

std::shared_ptr<LoyaltyExpiring> loyaltyExpiringProvider(ServiceContainer& c, QString customerId) {
  return c.read(loyaltyExpiringFamilyProvider)->get(customerId);
}
