#pragma once

// What the till, the payment sheet, the receipt and the customer screens read of the loyalty
// scheme: the rules in force (stored in the setting "loyalty.rules"), a customer's balance,
// moves, spend and tier, the points about to expire, and the points a sale earned.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/data/loyalty_repository.h"
#include "features/pos/domain/loyalty_models.h"

// The loyalty rules of the shop: the defaults from the start, the stored rules as soon as the
// setting has been read. A missing or unreadable setting leaves the defaults in force.
class LoyaltyRulesController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)

 public:
  static const QString settingKey;  // "loyalty.rules"

  explicit LoyaltyRulesController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  const LoyaltyRules& value() const { return value_; }
  bool enabled() const { return value_.enabled; }
  // True once the stored rules have been read (or found missing or unreadable), or a save made
  // them the rules in force: what a form may be filled from.
  bool loaded() const { return loaded_; }

  // Reads the setting; run once by the provider. A save made meanwhile is not undone by it.
  QCoro::Task<void> load();
  // Shows the rules at once, then stores them; a failed write fails the task and the rules
  // stay in force for this run.
  QCoro::Task<void> save(LoyaltyRules rules);

 signals:
  void changed();

 private:
  void apply(const LoyaltyRules& rules);

  std::shared_ptr<AppDatabase> db_;
  QCoro::Task<void> readStored();

  LoyaltyRules value_;
  bool loaded_ = false;
  // Counts the saves: a read that started before one must not replace what it stored.
  quint64 saves_ = 0;
};

// The tier a customer's spend over the last year reaches, while the rules in force are on and
// have tiers; none otherwise. The spend is the last one read (0 before the first).
class CustomerTier : public QObject {
  Q_OBJECT

 public:
  CustomerTier(std::shared_ptr<LoyaltyRulesController> rules, std::unique_ptr<LiveQuery<qint64>> spent,
               QObject* parent = nullptr);

  const std::optional<LoyaltyTier>& value() const { return value_; }

 signals:
  void changed();

 private:
  void update();

  std::shared_ptr<LoyaltyRulesController> rules_;
  std::unique_ptr<LiveQuery<qint64>> spent_;
  qint64 lastSpent_ = 0;
  std::optional<LoyaltyTier> value_;
};

// A customer's points that expire within 30 days, worked out again whenever the rules in
// force or the customer's moves change. While a user is signed in, what has already run out
// is expired first, in that user's name.
class LoyaltyExpiring : public QObject {
  Q_OBJECT

 public:
  LoyaltyExpiring(std::shared_ptr<AuthController> auth, std::shared_ptr<LoyaltyRulesController> rules,
                  std::shared_ptr<LoyaltyRepository> repository, QString customerId, QObject* parent = nullptr);

  // True until the first answer (or failure).
  bool loading() const { return loading_; }
  const std::optional<ExpiringPoints>& value() const { return value_; }
  // The last work's failure; empty when it succeeded. A failure keeps the last value.
  const QString& error() const { return error_; }

 signals:
  void changed();

 private:
  void recompute();
  QCoro::Task<void> compute(quint64 generation);

  std::shared_ptr<AuthController> auth_;
  std::shared_ptr<LoyaltyRulesController> rules_;
  std::shared_ptr<LoyaltyRepository> repository_;
  QString customerId_;
  std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> moves_;
  // Only the latest piece of work may set the value.
  quint64 generation_ = 0;
  bool loading_ = true;
  std::optional<ExpiringPoints> value_;
  QString error_;
};

// Members kept for the whole run, one per key, made on first use.
template <class T>
class KeptFamily {
 public:
  using Make = std::function<std::shared_ptr<T>(const QString& key)>;
  explicit KeptFamily(Make make) : make_(std::move(make)) {}

  std::shared_ptr<T> get(const QString& key) {
    std::shared_ptr<T>& member = members_[key];
    if (!member) member = make_(key);
    return member;
  }

 private:
  Make make_;
  std::map<QString, std::shared_ptr<T>> members_;
};

extern const Provider<LoyaltyRulesController> loyaltyRulesProvider;
// The rules in force: those of loyaltyRulesProvider, changing whenever they do.
extern const Provider<LoyaltyRulesController> loyaltyProvider;
extern const Provider<KeptFamily<CustomerTier>> customerTierFamilyProvider;
extern const Provider<KeptFamily<LoyaltyExpiring>> loyaltyExpiringFamilyProvider;

// Readers made per call, kept current for as long as the caller holds them.
std::unique_ptr<LiveQuery<qint64>> loyaltyBalanceProvider(ServiceContainer& c, QString customerId);
std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> loyaltyMovesProvider(ServiceContainer& c, QString customerId);
std::unique_ptr<LiveQuery<qint64>> customerSpentProvider(ServiceContainer& c, QString customerId);
std::unique_ptr<LiveQuery<qint64>> saleLoyaltyPointsProvider(ServiceContainer& c, QString saleId);

// Kept for the whole run, one per customer.
std::shared_ptr<CustomerTier> customerTierProvider(ServiceContainer& c, QString customerId);
std::shared_ptr<LoyaltyExpiring> loyaltyExpiringProvider(ServiceContainer& c, QString customerId);
