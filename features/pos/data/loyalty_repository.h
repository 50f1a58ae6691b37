#pragma once

// LoyaltyRepository: reads a customer's ledger of loyalty points (balance and moves), expires
// points whose validity has ended, records manual adjustments, and measures a customer's
// spend over the last 365 days. Earning and redeeming belong to checkout, the points given
// back to refunds and cancellations; checkout calls the in-transaction forms below inside its
// own transaction.
//
// Moves are never changed or deleted here. Times written are the clock's local time.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/sales_tables.h"
#include "features/auth/domain/auth_model.h"
#include "features/pos/domain/loyalty_models.h"

class Clock;

class LoyaltyRepository {
 public:
  // How far back the spend that decides the tier goes: 365 days.
  static constexpr qint64 spendWindowSeconds = 31'536'000;
  // How far ahead expiringSoon looks: 30 days of 24 hours.
  static constexpr qint64 soonSeconds = 30 * 86'400;
  // The most moves watchMoves gives.
  static constexpr int movesLimit = 200;

  LoyaltyRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The sum of the customer's moves.
  std::unique_ptr<LiveQuery<qint64>> watchBalance(QString customerId) const;
  // The customer's moves, newest first, at most movesLimit.
  std::unique_ptr<LiveQuery<std::vector<LoyaltyMove>>> watchMoves(QString customerId) const;
  // The points earned by that sale (its "earn" moves only).
  std::unique_ptr<LiveQuery<qint64>> watchSalePoints(QString saleId) const;

  // All of the customer's moves as expiry sees them, in no particular order.
  static std::vector<PointsAt> moves(Db& db, const QString& customerId);

  // Expires what has run out by the cutoff of now (nothing when expiryMonths is 0 or less) as
  // one "expire" move with the day's fixed id "exp-<customer>-YYYYMMDD", so that a customer
  // gets at most one a day, on any device. Answers the points taken: 0 when nothing expired or
  // the day's move was already there.
  qint64 expire(Tx& tx, const AuthUser& user, const QString& customerId, const LoyaltyRules& rules) const;
  QCoro::Task<qint64> expire(AuthUser user, QString customerId, LoyaltyRules rules) const;

  // The points that will expire within the next 30 days, and the day the earliest points
  // still valid expire; none when nothing does or expiry is off.
  QCoro::Task<std::optional<ExpiringPoints>> expiringSoon(QString customerId, LoyaltyRules rules) const;

  // A manual "adjust" move of the signed points for a customer of the user's tenant
  // (CustomerNotFoundError otherwise), the note trimmed; 0 points write nothing. No balance
  // test: a balance may go below 0.
  QCoro::Task<void> adjust(AuthUser user, QString customerId, qint64 points, QString note) const;

  // The totals of the customer's completed sales of the last 365 days less the refunds made in
  // that time on any of its sales; never below 0.
  qint64 spentLastYear(Db& db, const QString& customerId) const;
  QCoro::Task<qint64> spentLastYear(QString customerId) const;
  // spentLastYear again after every change of the sales or their refunds.
  std::unique_ptr<LiveQuery<qint64>> watchSpentLastYear(QString customerId) const;

 private:
  static qint64 expireAt(Tx& tx, const AuthUser& user, const QString& customerId, const LoyaltyRules& rules,
                         const QDateTime& now);
  static qint64 spentSince(Db& db, const QString& customerId, qint64 sinceSeconds);

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<LoyaltyRepository> loyaltyRepositoryProvider;
