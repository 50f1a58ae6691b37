#pragma once

// DepotRepository: the depots of a store (its stock locations). Every store keeps exactly one
// active default depot: the repository moves the flag and refuses to deactivate the default.
// Every change appends an audit row in the same transaction; a change names the depot by id
// and only ever touches a depot of the user's own store.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/stock_tables.h"
#include "features/auth/application/signed_in.h"
#include "features/auth/domain/auth_model.h"

class Clock;

// One line of the depots screen: productCount is the number of products whose level in the
// depot is above zero, stockValue the sum of the values of all its levels, in centimes.
struct DepotSummary {
  Depot depot;
  qint64 productCount = 0;
  qint64 stockValue = 0;

  bool operator==(const DepotSummary&) const = default;
};

// The store has no active default depot, or more than one.
class DefaultDepotLookupError : public TracedError {
 public:
  DefaultDepotLookupError(const QString& storeId, qint64 found);
};

class DepotRepository {
 public:
  DepotRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // The store's active depots, the default first, then by name in character-code order.
  std::unique_ptr<LiveQuery<std::vector<Depot>>> watchDepots(QString storeId) const;
  // The same depots with their stock, the default first, then by name without regard to case;
  // read again after every change of depots or stock levels.
  std::unique_ptr<LiveQuery<std::vector<DepotSummary>>> watchSummaries(QString storeId) const;

  // A new depot of the user's store under the trimmed name; answers its id. The table refuses
  // a trimmed name outside 1 to 80 characters (InvalidDataException); nothing is written then.
  QCoro::Task<QString> create(AuthUser user, QString name) const;
  // Stores the trimmed name; the audit row keeps the name as given. StockRowMissingError when
  // the user's store has no depot of that id.
  QCoro::Task<void> rename(AuthUser user, QString depotId, QString name) const;
  // Makes that depot the store's only default. StockRowMissingError, and nothing written, when
  // it is not an active depot of the user's store.
  QCoro::Task<void> setDefault(AuthUser user, QString depotId) const;
  // StockException defaultDepot for the default depot, depotNotEmpty while any of its levels is
  // not zero; StockRowMissingError when the user's store has no depot of that id.
  QCoro::Task<void> deactivate(AuthUser user, QString depotId) const;

  // The store's active default depot; DefaultDepotLookupError unless there is exactly one.
  QCoro::Task<Depot> defaultDepot(QString storeId) const;

 private:
  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

// A new depot of the user's store under the trimmed name, with its "depot.create" audit row,
// inside the caller's transaction (so that a depot made for something else is never left
// alone); answers its id.
QString createDepotIn(Tx& tx, const AuthUser& user, const QString& name, const QDateTime& now);

// The depot to preselect in a list: the first default one, else the first; none for none or
// an empty list.
std::optional<Depot> defaultDepotOf(const std::optional<std::vector<Depot>>& depots);

extern const Provider<DepotRepository> depotRepositoryProvider;
// watchDepots and watchSummaries of the signed-in user's store; empty while nobody is signed
// in, started again when the signed-in user changes.
extern const Provider<SignedInList<Depot>> depotsProvider;
extern const Provider<SignedInList<DepotSummary>> depotSummariesProvider;
