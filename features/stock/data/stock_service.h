#pragma once

// StockService: every change of stock goes through here. Stock documents (entries, exits,
// deliveries, transfers: draft → validated → cancelled), the one numbering service of the
// system, and the hooks of the sales engine.
//
// Stock is an insert-only journal of movements plus one running level per product and depot
// (quantity and the cost value of that quantity, so the weighted average cost follows); lots
// of lot-tracked products leave first-expiry-first-out. The engine never refuses to move
// stock out: a level may go negative. Whether enough is there is decided before moving
// (documents here, sales by the sales engine).
//
// The methods taking a Tx& run inside the caller's transaction and open nothing, so a
// failure anywhere rolls back the stock rows with the caller's own. The others run one
// transaction each, for the screens.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/container/service_container.h"
#include "core/db/app_database.h"
#include "core/db/tables/stock_tables.h"
#include "features/auth/domain/auth_model.h"
#include "features/stock/domain/stock_models.h"

class Clock;

class StockService {
 public:
  StockService(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock);

  // --- Stock documents, for the screens (one transaction each) ---

  // Creates a draft (no documentId) or rewrites the lines and editable fields of the user's
  // draft of that id; answers the document id. The type of an existing draft never changes.
  QCoro::Task<QString> saveDraft(AuthUser user, StockDocInput input, std::optional<QString> documentId = {}) const;
  // Moves the stock, numbers the document and freezes it; answers the number.
  QCoro::Task<QString> validate(AuthUser user, QString documentId) const;
  // A validated document's stock moves back; its number stays.
  QCoro::Task<void> cancel(AuthUser user, QString documentId, std::optional<QString> reason) const;
  QCoro::Task<void> deleteDraft(AuthUser user, QString documentId) const;

  // --- The same inside the caller's transaction ---
  //
  // Documents are reached only within the user's store and tenant: another id fails with
  // StockRowMissingError before anything is written, and so does a line whose product is not
  // the document's tenant's. The depots of a document must be active depots of its store
  // (depotRequired). A line needs a quantity of at least 1 and no negative unit cost or price
  // (invalidQuantity). Failures: StockException (notDraft, notValidated, depotRequired,
  // sameDepot, invalidQuantity, emptyDocument, reasonRequired, insufficientStock).

  QString saveDraft(Tx& tx, const AuthUser& user, const StockDocInput& input,
                    const std::optional<QString>& documentId = std::nullopt) const;
  QString validate(Tx& tx, const AuthUser& user, const QString& documentId) const;
  // A new draft validated at once; answers its id (not its number). The catalogue's opening
  // stock and stock corrections.
  QString createAndValidate(Tx& tx, const AuthUser& user, const StockDocInput& input) const;
  void cancel(Tx& tx, const AuthUser& user, const QString& documentId, const std::optional<QString>& reason) const;
  void deleteDraft(Tx& tx, const AuthUser& user, const QString& documentId) const;

  // The next number of a store's sequence for that year: "<prefix>-<year>-", the setting
  // "cloud.deviceCode" and "-" when it is set and not empty, then the number padded with
  // zeros to six digits ("BE-2026-K2-000002"). A rolled-back caller gives its number back.
  static QString nextNumber(Tx& tx, const QString& storeId, const QString& sequenceName, const QString& prefix,
                            int year);

  // --- Hooks of the sales engine, inside its transaction ---

  // Moves a sale line's stock out of the depot (a pack moves its components); answers the
  // cost value that left, the sale's cost. A part of quantity 0 (a component that rounds to
  // nothing) moves nothing, writes nothing and costs nothing; so with refundIn.
  qint64 saleOut(Tx& tx, const MovementRef& ref, const QString& depotId, const QDateTime& at, const QString& productId,
                 qint64 qtyMilli, const QString& userId) const;
  // What a sale of the product really moves: the product itself, or a pack's existing
  // components at the pack's quantity.
  std::vector<StockPart> stockParts(Db& db, const QString& productId, qint64 qtyMilli) const;
  // Puts a refunded quantity back at today's average cost (else the purchase price), into the
  // first lot the sale took from; answers the value that came back. ref.documentId is the
  // refund.
  qint64 refundIn(Tx& tx, const MovementRef& ref, const QString& depotId, const QDateTime& at, const QString& productId,
                  qint64 qtyMilli, const QString& saleId, const QString& userId) const;
  // Undoes every movement of the sale (ref.documentId) at exactly the value and lot it had;
  // the reversals' ids are "cx-" and the reversed id, so a second reversal fails.
  void reverseSale(Tx& tx, const MovementRef& ref, const QString& userId, const QDateTime& at) const;

 private:
  StockDocument document(Db& db, const AuthUser& user, const QString& documentId) const;
  void requireDepots(Db& db, const QString& storeId, const QString& tenantId, const StockDocInput& input) const;
  void requireProducts(Db& db, const QString& tenantId, const StockDocInput& input) const;

  qint64 moveOut(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId, qint64 qty,
                 MovementKind kind, const QString& userId, const QDateTime& at,
                 const std::optional<QString>& lotId = std::nullopt) const;
  std::vector<MovedShare> moveOutParts(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId,
                                       qint64 qty, MovementKind kind, const QString& userId, const QDateTime& at,
                                       const std::optional<QString>& lotId = std::nullopt) const;
  std::vector<LotShare> fefo(Db& db, const QString& productId, const QString& depotId, qint64 qty) const;
  void moveIn(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId, qint64 qty,
              qint64 value, MovementKind kind, const QString& userId, const QDateTime& at,
              const std::optional<QString>& lotId, const std::optional<QString>& id = std::nullopt) const;
  void insertMovement(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId, qint64 qty,
                      qint64 value, MovementKind kind, const QString& userId, const QDateTime& at,
                      const std::optional<QString>& lotId, const std::optional<QString>& id = std::nullopt) const;
  void writeLevel(Tx& tx, const QString& tenantId, const QString& productId, const QString& depotId, qint64 qty,
                  qint64 value, const QDateTime& at) const;
  std::optional<StockLevel> level(Db& db, const QString& productId, const QString& depotId) const;
  std::optional<QString> lotFor(Tx& tx, const QString& tenantId, const QString& productId,
                                const std::optional<QString>& lotNumber, const std::optional<QDateTime>& expiresOn,
                                const QDateTime& at) const;
  void refreshExpiry(Tx& tx, const QString& productId, const QDateTime& at) const;
  void checkAvailable(Db& db, const QString& depotId, const std::vector<std::pair<QString, qint64>>& required) const;
  qint64 refundInOne(Tx& tx, const MovementRef& ref, const QString& depotId, const QDateTime& at,
                     const QString& productId, qint64 qty, const QString& saleId, const QString& userId) const;

  std::shared_ptr<AppDatabase> db_;
  std::shared_ptr<Clock> clock_;
};

extern const Provider<StockService> stockServiceProvider;
