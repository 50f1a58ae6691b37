/*
 * Drafts, validates, cancels and deletes stock documents, and moves stock for sales and refunds.
 * Saving a draft moves no stock; validation rechecks the stored lines, runs them through moveIn
 * and moveOutParts, then numbers the document. Those two methods keep a running level per product
 * and depot, with quantity and value, and add signed rows to a movement journal. Average cost and
 * availability come from the levels, lot balances from the journal, so both must change in one
 * transaction. Cancelling adds opposite movements and keeps the old ones. Coroutine methods open
 * the transaction; Tx overloads join the caller's.
 */
#include "features/stock/data/stock_service.h"

#include <QtCore/QSet>

#include <algorithm>
#include <stdexcept>

#include "core/db/audit_log.h"
#include "core/db/document_sequence.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "core/money/qty.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/stock/domain/product_models.h"

namespace {

const QString kDraft = QStringLiteral("draft");

// Typed texts are stored trimmed, and blank as NULL.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text) {
  // No text, and text made only of white space, both end as nullopt, so callers have a single
  // empty case to handle.
  if (!text) return std::nullopt;
  const QString trimmed = trimWhiteSpace(*text);
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Cuts a time down to the start of its local day: 14:30 becomes the first moment of that date.
// Lots are matched by equality on this value, so two entries made at different hours of one day
// must give the same result. An invalid date counts as none.
std::optional<QDateTime> dayOf(const std::optional<QDateTime>& at) {
  if (!at || !at->isValid()) return std::nullopt;
  return at->toLocalTime().date().startOfDay();
}

// Sums and differences of levels: a result beyond 64 bits is an error, never a wrapped level.
qint64 plus(qint64 a, qint64 b) { return narrowToInt64(WideInt(a) + b); }
// Negation is written minus(0, x) in this code, because the lowest 64-bit value has no positive
// counterpart and a plain minus sign would overflow on it.
qint64 minus(qint64 a, qint64 b) { return narrowToInt64(WideInt(a) - b); }

// Applies the rules that need no database. With full false it accepts an unfinished draft, which
// may have no lines and no exit reason yet; validation passes true. The lines a draft does have
// must already hold a quantity of at least 1 and no negative amount.
void checkInput(const StockDocInput& input, bool full) {
  if (input.depotId.isEmpty()) throw StockException(StockErrorCode::depotRequired);
  if (input.type == StockDocType::transfer) {
    if (!input.targetDepotId || input.targetDepotId->isEmpty()) throw StockException(StockErrorCode::depotRequired);
    if (*input.targetDepotId == input.depotId) throw StockException(StockErrorCode::sameDepot);
  }
  // A unit cost or price is an amount: below zero it would value stock, or a delivery, negatively.
  for (const StockLineInput& line : input.lines)
    if (line.qtyMilli < 1 || line.unitCost.value_or(0) < 0 || line.unitPrice.value_or(0) < 0)
      throw StockException(StockErrorCode::invalidQuantity);
  if (!full) return;
  if (input.lines.empty()) throw StockException(StockErrorCode::emptyDocument);
  if (input.type == StockDocType::exit && !input.reason) throw StockException(StockErrorCode::reasonRequired);
}

// Searches by id alone, without the account. Document lines have their account checked earlier, by
// requireProducts.
Product productRow(Db& db, const QString& productId) {
  auto product = db.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {productId});
  if (!product) throw StockRowMissingError(QStringLiteral("products"), productId);
  return *product;
}

// Adds a quantity to the entry of its key, keeping the keys in order of first appearance.
void addTo(std::vector<std::pair<QString, qint64>>& sums, const QString& key, qint64 qty) {
  // A plain scan keeps the order of the document, which decides the product checkAvailable names
  // first when several are short. Lines of 2000 and 3000 for one product become a single entry of
  // 5000.
  for (auto& entry : sums) {
    if (entry.first == key) {
      entry.second = plus(entry.second, qty);
      return;
    }
  }
  sums.emplace_back(key, qty);
}

AuditActor actorOf(const AuthUser& user) { return AuditActor{user.tenantId, user.id}; }

}  // namespace

StockService::StockService(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock)
    : db_(std::move(db)), clock_(std::move(clock)) {}

// --- Screens ---

QCoro::Task<QString> StockService::saveDraft(AuthUser user, StockDocInput input,
                                             std::optional<QString> documentId) const {
  // A refused input never waits for the database.
  checkInput(input, false);
  // The lambda takes copies of the service and the arguments, so it does not depend on this object
  // or the caller's variables while the coroutine is suspended. Copying the service is cheap: the
  // copy shares the same database and clock pointers.
  const StockService self = *this;
  auto task = db_->transaction<QString>([=](Tx& tx) { return self.saveDraft(tx, user, input, documentId); });
  co_return co_await task;
}

// Gives back the document number, whereas saveDraft gives back the document id.
QCoro::Task<QString> StockService::validate(AuthUser user, QString documentId) const {
  const StockService self = *this;
  auto task = db_->transaction<QString>([=](Tx& tx) { return self.validate(tx, user, documentId); });
  co_return co_await task;
}

QCoro::Task<void> StockService::cancel(AuthUser user, QString documentId, std::optional<QString> reason) const {
  const StockService self = *this;
  auto task = db_->transaction<void>([=](Tx& tx) { self.cancel(tx, user, documentId, reason); });
  co_await task;
}

QCoro::Task<void> StockService::deleteDraft(AuthUser user, QString documentId) const {
  const StockService self = *this;
  auto task = db_->transaction<void>([=](Tx& tx) { self.deleteDraft(tx, user, documentId); });
  co_await task;
}

// --- Documents ---

StockDocument StockService::document(Db& db, const AuthUser& user, const QString& documentId) const {
  // One device database may hold several accounts: an id of another store is no document.
  auto row = db.selectFirst<StockDocumentsTable>(QStringLiteral("WHERE id = ? AND store_id = ? AND tenant_id = ?"),
                                                 {documentId, user.storeId, user.tenantId});
  if (!row) throw StockRowMissingError(QStringLiteral("stock_documents"), documentId);
  return *row;
}

// Throws for the first line whose product is not in the given account. A document without lines
// passes, since an empty draft is allowed.
void StockService::requireProducts(Db& db, const QString& tenantId, const StockDocInput& input) const {
  // The product reference only proves the row exists; a line naming another account's product
  // is no line of this account, and would reach its stock and purchase price.
  QSet<QString> checked;
  for (const StockLineInput& line : input.lines) {
    // A product repeated over several lines costs one query.
    if (checked.contains(line.productId)) continue;
    if (!db.selectOne(QStringLiteral("SELECT 1 AS found FROM products WHERE id = ? AND tenant_id = ?"),
                      {line.productId, tenantId}))
      throw StockRowMissingError(QStringLiteral("products"), line.productId);
    checked.insert(line.productId);
  }
}

void StockService::requireDepots(Db& db, const QString& storeId, const QString& tenantId,
                                 const StockDocInput& input) const {
  // The depot reference only proves the row exists; stock must stay within the store's own,
  // active depots.
  const auto usable = [&](const QString& depotId) {
    // The three conditions sit in one query, so a depot that is unknown, inactive or in another
    // store gives the same depotRequired error.
    return db
        .selectOne(QStringLiteral("SELECT 1 AS found FROM depots WHERE id = ? AND store_id = ? AND tenant_id = ? AND "
                                  "is_active = 1"),
                   {depotId, storeId, tenantId})
        .has_value();
  };
  if (!usable(input.depotId)) throw StockException(StockErrorCode::depotRequired);
  // The target is looked at for transfers only; other types may carry a leftover target, which
  // saveDraft does not store.
  if (input.type == StockDocType::transfer && !usable(input.targetDepotId.value_or(QString())))
    throw StockException(StockErrorCode::depotRequired);
}

QString StockService::saveDraft(Tx& tx, const AuthUser& user, const StockDocInput& input,
                                const std::optional<QString>& documentId) const {
  // Checks the input under the type it was sent with. For an existing draft it is checked again
  // below under the stored type, which may differ: an input sent as an entry needs no target
  // depot, but the draft being updated may be a transfer.
  checkInput(input, false);
  const QDateTime now = clock_->now();

  // A draft keeps the type it was created with; its rules are the ones that apply.
  StockDocInput kept = input;
  if (documentId) {
    const StockDocument existing = document(tx, user, *documentId);
    // Only a draft may be rewritten. The lines of a validated document have already moved stock,
    // and replacing them would leave the journal describing other quantities.
    if (existing.status != kDraft) throw StockException(StockErrorCode::notDraft);
    kept.type = parseStockDocType(existing.type);
    checkInput(kept, false);
  }
  requireDepots(tx, user.storeId, user.tenantId, kept);
  requireProducts(tx, user.tenantId, kept);

  // The id is made here rather than by the database, so the lines can refer to the document before
  // anything is inserted.
  const QString id = documentId ? *documentId : newUuidV7();
  StockDocumentsCompanion changes;
  changes.updatedAt = now;
  changes.depotId = kept.depotId;
  // Fields that belong to another type are emptied: only a transfer keeps a target depot and only
  // an entry keeps a supplier.
  changes.targetDepotId = kept.type == StockDocType::transfer ? kept.targetDepotId : std::nullopt;
  changes.supplierId = kept.type == StockDocType::entry ? kept.supplierId : std::nullopt;
  changes.partyName = trimmedOrNone(kept.partyName);
  changes.partyPhone = trimmedOrNone(kept.partyPhone);
  changes.deliveryAddress = trimmedOrNone(kept.deliveryAddress);
  changes.reason = kept.reason ? std::optional<QString>(stockReasonName(*kept.reason)) : std::nullopt;
  changes.note = trimmedOrNone(kept.note);

  if (documentId) {
    tx.update<StockDocumentsTable>(changes, QStringLiteral("id = ?"), {id});
    // Lines are replaced as a whole instead of being compared. The new rows get new ids and
    // numbers from 1, so nothing should hold on to a draft line's id.
    tx.execute(QStringLiteral("DELETE FROM stock_document_lines WHERE document_id = ?"), {id});
  } else {
    StockDocumentsCompanion created = changes;
    created.id = id;
    created.createdAt = now;
    created.createdBy = user.id;
    // Status, type, store, account and creator are set on creation only; a later save leaves them
    // as they are.
    created.status = kDraft;
    created.storeId = user.storeId;
    created.tenantId = user.tenantId;
    created.type = stockDocTypeName(kept.type);
    tx.insert<StockDocumentsTable>(created);
  }

  qint64 lineNo = 0;
  for (const StockLineInput& line : kept.lines) {
    // Numbers follow the order of the input, starting at 1. Validation reads the lines back in
    // this order.
    StockDocumentLinesCompanion row =
        StockDocumentLinesCompanion::insert(newUuidV7(), id, ++lineNo, line.productId, line.qtyMilli);
    row.unitCost = line.unitCost;
    row.unitPrice = line.unitPrice;
    row.lotNumber = trimmedOrNone(line.lotNumber);
    row.lotExpiresOn = dayOf(line.lotExpiresOn);
    tx.insert<StockDocumentLinesTable>(row);
  }
  return id;
}

// Turns a draft into stock movements. All checks come before the first movement, and the number
// and new status come after the last one, so a refused document has used no number. It must run in
// one transaction, as levels, journal and document have to agree.
QString StockService::validate(Tx& tx, const AuthUser& user, const QString& documentId) const {
  const StockDocument doc = document(tx, user, documentId);
  // This also stops a second validation, which would move the same stock twice.
  if (parseStockDocStatus(doc.status) != StockDocStatus::draft) throw StockException(StockErrorCode::notDraft);
  const StockDocType type = parseStockDocType(doc.type);
  // The order matters: when two lines name one product, the first changes the level and lots that
  // the second then finds.
  const std::vector<StockDocumentLine> lines =
      tx.selectAll<StockDocumentLinesTable>(QStringLiteral("WHERE document_id = ? ORDER BY line_no"), {doc.id});

  // The stored lines are put back into an input so that the draft rules apply here too. Lot number
  // and date are left out because none of these checks read them.
  StockDocInput stored;
  stored.type = type;
  stored.depotId = doc.depotId;
  stored.targetDepotId = doc.targetDepotId;
  stored.reason = parseStockReason(doc.reason);
  for (const StockDocumentLine& line : lines)
    stored.lines.push_back(StockLineInput{.productId = line.productId,
                                          .qtyMilli = line.qtyMilli,
                                          .unitCost = line.unitCost,
                                          .unitPrice = line.unitPrice});
  checkInput(stored, true);
  // Checked again because a depot may have been deactivated between saving the draft and
  // validating it.
  requireDepots(tx, doc.storeId, doc.tenantId, stored);
  requireProducts(tx, doc.tenantId, stored);

  if (removesStock(type)) {
    // Packs are checked as themselves: a document moves the product it names.
    std::vector<std::pair<QString, qint64>> required;
    // Quantities are summed per product before the check. With 5000 in stock, two lines of 3000
    // would each pass alone, but together they need 6000 and are refused.
    for (const StockDocumentLine& line : lines) addTo(required, line.productId, line.qtyMilli);
    checkAvailable(tx, doc.depotId, required);
  }

  const QDateTime now = clock_->now();
  const MovementRef ref{doc.id, doc.storeId, doc.tenantId};
  for (const StockDocumentLine& line : lines) {
    switch (type) {
      case StockDocType::entry: {
        // The lot has to exist before the movement that refers to it, so it is found or created
        // first.
        const std::optional<QString> lot =
            lotFor(tx, doc.tenantId, line.productId, line.lotNumber, line.lotExpiresOn, now);
        const qint64 value = Qty::value(line.qtyMilli, line.unitCost.value_or(0));
        moveIn(tx, ref, doc.depotId, line.productId, line.qtyMilli, value, MovementKind::entry, user.id, now, lot);
        // An entry with no cost, or a cost of zero, leaves the known purchase price alone. If
        // several lines give a cost for the same product, the last one stays.
        if (line.unitCost.value_or(0) > 0) {
          ProductsCompanion price;
          price.purchasePrice = *line.unitCost;
          price.updatedAt = now;
          tx.update<ProductsTable>(price, QStringLiteral("id = ?"), {line.productId});
        }
        break;
      }
      case StockDocType::exit:
      case StockDocType::delivery:
        moveOut(tx, ref, doc.depotId, line.productId, line.qtyMilli,
                type == StockDocType::exit ? MovementKind::exit : MovementKind::delivery, user.id, now);
        break;
      case StockDocType::transfer: {
        // The target receives the very shares that left, with their lots and values. A transfer
        // taking 1000 from one lot and 500 from another adds two incoming movements, and the total
        // value across both depots stays the same.
        const std::vector<MovedShare> shares =
            moveOutParts(tx, ref, doc.depotId, line.productId, line.qtyMilli, MovementKind::transferOut, user.id, now);
        for (const MovedShare& share : shares)
          moveIn(tx, ref, *doc.targetDepotId, line.productId, share.qty, share.value, MovementKind::transferIn, user.id,
                 now, share.lotId);
        break;
      }
    }
  }

  // The year is that of the validation, so a draft started in December and validated in January is
  // numbered in the new year.
  const QString number = nextNumber(tx, doc.storeId, stockDocTypeName(type), code(type), now.date().year());
  StockDocumentsCompanion done;
  done.status = stockDocStatusName(StockDocStatus::validated);
  done.number = number;
  done.validatedBy = user.id;
  done.validatedAt = now;
  done.updatedAt = now;
  tx.update<StockDocumentsTable>(done, QStringLiteral("id = ?"), {doc.id});

  Json details = Json::object();
  details["documentId"] = doc.id;
  details["number"] = number;
  writeAudit(tx, QStringLiteral("stock.validate"), details, actorOf(user), now);
  return number;
}

// Both steps share the caller's transaction. The result is the document id; the number is stored
// on the document and not returned.
QString StockService::createAndValidate(Tx& tx, const AuthUser& user, const StockDocInput& input) const {
  const QString id = saveDraft(tx, user, input);
  validate(tx, user, id);
  return id;
}

// Undoes a validated document with opposite movements. Stock that left comes back at its recorded
// value, while stock that came in leaves at the level's present average, which other movements may
// have changed since. The document keeps its number.
void StockService::cancel(Tx& tx, const AuthUser& user, const QString& documentId,
                          const std::optional<QString>& reason) const {
  const StockDocument doc = document(tx, user, documentId);
  if (parseStockDocStatus(doc.status) != StockDocStatus::validated) throw StockException(StockErrorCode::notValidated);
  // Cancellation rows are left out so that only the document's own movements are reversed.
  const std::vector<StockMovement> movements = tx.selectAll<StockMovementsTable>(
      QStringLiteral("WHERE document_id = ? AND kind <> 'cancellation' ORDER BY rowid"), {doc.id});

  // What the document brought in must still be there to be taken out again.
  std::vector<std::pair<QString, std::vector<std::pair<QString, qint64>>>> broughtIn;
  for (const StockMovement& m : movements) {
    // Rows that took stock out need no check, as reversing them only adds stock.
    if (m.qtyMilli <= 0) continue;
    // Needs are grouped by depot because a level belongs to one depot: stock of the same product
    // elsewhere cannot cover the shortage.
    auto depot = std::find_if(broughtIn.begin(), broughtIn.end(), [&](const auto& d) { return d.first == m.depotId; });
    if (depot == broughtIn.end()) {
      broughtIn.emplace_back(m.depotId, std::vector<std::pair<QString, qint64>>{});
      // The iterator is taken again because emplace_back may move the vector's storage and leave
      // the old one invalid.
      depot = std::prev(broughtIn.end());
    }
    addTo(depot->second, m.productId, m.qtyMilli);
  }
  // The check is made for the whole document before the first reversal is written.
  for (const auto& [depotId, required] : broughtIn) checkAvailable(tx, depotId, required);

  const QDateTime now = clock_->now();
  const MovementRef ref{doc.id, doc.storeId, doc.tenantId};
  for (const StockMovement& m : movements) {
    // Outgoing rows hold negative quantity and value, so both are negated: a row of -2000 worth
    // -900 comes back as 2000 worth 900. The lot is passed along so that its balance is restored
    // too.
    if (m.qtyMilli <= 0)
      moveIn(tx, ref, m.depotId, m.productId, minus(0, m.qtyMilli), minus(0, m.valueCentimes),
             MovementKind::cancellation, user.id, now, m.lotId);
    else
      moveOut(tx, ref, m.depotId, m.productId, m.qtyMilli, MovementKind::cancellation, user.id, now, m.lotId);
  }

  StockDocumentsCompanion done;
  done.status = stockDocStatusName(StockDocStatus::cancelled);
  done.cancelledBy = user.id;
  done.cancelledAt = now;
  done.cancelReason = trimmedOrNone(reason);
  done.updatedAt = now;
  tx.update<StockDocumentsTable>(done, QStringLiteral("id = ?"), {doc.id});

  Json details = Json::object();
  details["documentId"] = doc.id;
  details["number"] = doc.number ? Json(*doc.number) : Json(nullptr);
  details["reason"] = reason ? Json(*reason) : Json(nullptr);
  writeAudit(tx, QStringLiteral("stock.cancel"), details, actorOf(user), now);
}

void StockService::deleteDraft(Tx& tx, const AuthUser& user, const QString& documentId) const {
  const StockDocument doc = document(tx, user, documentId);
  // A validated document has movements that refer to it, so it can be cancelled but not deleted.
  if (doc.status != kDraft) throw StockException(StockErrorCode::notDraft);
  // Lines go before the document, so that no line ever points to a missing one.
  tx.execute(QStringLiteral("DELETE FROM stock_document_lines WHERE document_id = ?"), {doc.id});
  tx.execute(QStringLiteral("DELETE FROM stock_documents WHERE id = ?"), {doc.id});
}

// Builds prefix, year, device code if set, and a counter padded to six digits. With prefix P, year
// 2030, device D1 and counter 42 the result is P-2030-D1-000042, or P-2030-000042 without a device
// code. A counter above 999999 is written in full. The device code keeps numbers from differently
// coded devices apart.
QString StockService::nextNumber(Tx& tx, const QString& storeId, const QString& sequenceName, const QString& prefix,
                                 int year) {
  const qint64 n = takeNextSequenceNumber(tx, storeId, sequenceName, year);
  const QString device = tx.readSetting(QStringLiteral("cloud.deviceCode")).value_or(QString());
  return prefix + u'-' + QString::number(year) + u'-' + (device.isEmpty() ? QString() : device + u'-') +
         QString::number(n).rightJustified(6, u'0');
}

// --- Sales hooks ---

qint64 StockService::saleOut(Tx& tx, const MovementRef& ref, const QString& depotId, const QDateTime& at,
                             const QString& productId, qint64 qtyMilli, const QString& userId) const {
  qint64 cost = 0;
  // No availability check is made here, so a sale may take a level below zero. The returned cost
  // is the sum over the parts, each priced from its own level.
  for (const StockPart& part : stockParts(tx, productId, qtyMilli)) {
    // A pack component that rounds to nothing moves nothing and costs nothing.
    if (part.qtyMilli == 0) continue;
    cost = plus(cost, moveOut(tx, ref, depotId, part.productId, part.qtyMilli, MovementKind::sale, userId, at));
  }
  return cost;
}

// Splits a pack into its components; any other product is its own single part. Selling 2000 of a
// pack that holds 500 of a component gives a part of 1000. Only one level is opened: a component
// that is itself a pack moves as itself.
std::vector<StockPart> StockService::stockParts(Db& db, const QString& productId, qint64 qtyMilli) const {
  const auto product = db.selectFirst<ProductsTable>(QStringLiteral("WHERE id = ?"), {productId});
  const std::vector<PackItem> items = product ? PackItem::parse(product->packItems) : std::vector<PackItem>{};
  // An unknown product also ends here as its own part, and moving it out then fails in productRow.
  if (items.empty()) return {StockPart{productId, qtyMilli}};

  QString placeholders;
  SqlParams ids;
  for (const PackItem& item : items) {
    // The marks and the ids grow together, one per item, because the query binds them by position.
    placeholders += ids.empty() ? QStringLiteral("?") : QStringLiteral(", ?");
    ids.emplace_back(item.productId);
  }
  QSet<QString> existing;
  for (const SqlRow& row :
       db.select(QStringLiteral("SELECT id FROM products WHERE id IN (") + placeholders + u')', ids))
    existing.insert(row.textOr(QStringLiteral("id")));

  // Components whose product no longer exists are dropped. If none remain, the list is empty and
  // the sale or refund moves nothing.
  std::vector<StockPart> parts;
  for (const PackItem& item : items)
    if (existing.contains(item.productId))
      parts.push_back(StockPart{item.productId, Qty::value(qtyMilli, item.qtyMilli)});
  return parts;
}

// Takes returned goods back, part by part, and returns their total value. A pack is split by its
// present contents, which may differ from those at the time of the sale.
qint64 StockService::refundIn(Tx& tx, const MovementRef& ref, const QString& depotId, const QDateTime& at,
                              const QString& productId, qint64 qtyMilli, const QString& saleId,
                              const QString& userId) const {
  qint64 value = 0;
  for (const StockPart& part : stockParts(tx, productId, qtyMilli)) {
    if (part.qtyMilli == 0) continue;
    value = plus(value, refundInOne(tx, ref, depotId, at, part.productId, part.qtyMilli, saleId, userId));
  }
  return value;
}

qint64 StockService::refundInOne(Tx& tx, const MovementRef& ref, const QString& depotId, const QDateTime& at,
                                 const QString& productId, qint64 qty, const QString& saleId,
                                 const QString& userId) const {
  const std::optional<StockLevel> current = level(tx, productId, depotId);
  // Goods come back at the present average of the level, or at the purchase price when the level
  // is missing or not positive. A level of 3000 worth 1000 gives a unit cost of 333, the fraction
  // being cut. The wide type keeps the multiplication by 1000 from overflowing.
  const qint64 unitCost = current && current->qtyMilli >= 1
                              ? narrowToInt64(WideInt(current->valueCentimes) * 1000 / current->qtyMilli)
                              : productRow(tx, productId).purchasePrice;
  const qint64 value = Qty::value(qty, unitCost);
  // All movements of a sale share its second: the row order tells which lot came first.
  const auto lot =
      tx.selectOne(QStringLiteral("SELECT lot_id FROM stock_movements WHERE document_id = ?1 AND product_id = ?2 AND "
                                  "kind = 'sale' AND lot_id IS NOT NULL ORDER BY occurred_at, rowid LIMIT 1"),
                   {saleId, productId});
  // The whole quantity goes to the first lot the sale took from, even if the sale used several.
  // Without such a lot the stock comes back with none.
  moveIn(tx, ref, depotId, productId, qty, value, MovementKind::saleReturn, userId, at,
         lot ? lot->text(QStringLiteral("lot_id")) : std::nullopt);
  return value;
}

// Puts back what a document moved, at the recorded values and in the recorded lots. Unlike cancel,
// it sends every row through moveIn, even a positive one, which then becomes a negative quantity,
// and it checks no availability. The new id is derived from the reversed movement, so reversing
// the same row twice gives the same id.
void StockService::reverseSale(Tx& tx, const MovementRef& ref, const QString& userId, const QDateTime& at) const {
  const std::vector<StockMovement> movements = tx.selectAll<StockMovementsTable>(
      QStringLiteral("WHERE document_id = ? AND kind <> 'cancellation' ORDER BY rowid"), {ref.documentId});
  for (const StockMovement& m : movements)
    moveIn(tx, ref, m.depotId, m.productId, minus(0, m.qtyMilli), minus(0, m.valueCentimes), MovementKind::cancellation,
           userId, at, m.lotId, QStringLiteral("cx-") + m.id);
}

// --- The movement engine ---

qint64 StockService::moveOut(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId,
                             qint64 qty, MovementKind kind, const QString& userId, const QDateTime& at,
                             const std::optional<QString>& lotId) const {
  // Adds up the lot shares. As they sum exactly to the cost taken off the level, so does this
  // total.
  qint64 total = 0;
  for (const MovedShare& share : moveOutParts(tx, ref, depotId, productId, qty, kind, userId, at, lotId))
    total = plus(total, share.value);
  return total;
}

std::vector<MovedShare> StockService::moveOutParts(Tx& tx, const MovementRef& ref, const QString& depotId,
                                                   const QString& productId, qint64 qty, MovementKind kind,
                                                   const QString& userId, const QDateTime& at,
                                                   const std::optional<QString>& lotId) const {
  // Nothing moves: no level is touched (its value would otherwise be given up) and no empty
  // journal row is written.
  if (qty == 0) return {};
  // A negative quantity would turn the removal into an addition, so it is refused outright.
  if (qty < 0) throw std::invalid_argument("a stock move-out takes a quantity of at least 1");

  const Product product = productRow(tx, productId);
  const std::optional<StockLevel> current = level(tx, productId, depotId);
  const qint64 q = current ? current->qtyMilli : 0;
  const qint64 v = current ? current->valueCentimes : 0;

  // The cost that leaves: a share of the level's value at its average, the whole value when
  // everything leaves, and what no positive level covers at the purchase price.
  qint64 cost = 0;
  // Take a level of 3000 worth 1000. Removing 1000 costs (2 * 1000 * 1000 + 3000) / 6000 = 333,
  // rounded to nearest by the added q. Removing 3000 costs the full 1000, so no rounding remainder
  // stays behind. Removing 4000 costs 1000 plus the missing 1000 at the purchase price. With a
  // level at zero or below, everything is priced that way.
  if (qty > q)
    cost = plus(Qty::value(minus(qty, std::max<qint64>(q, 0)), product.purchasePrice), q > 0 ? v : 0);
  else if (qty == q)
    cost = v;
  else
    cost = narrowToInt64((WideInt(2) * qty * v + q) / (WideInt(2) * q));

  const qint64 left = minus(q, qty);
  // A level left at zero or below holds no value, so the next incoming stock is not averaged with
  // an old remainder.
  writeLevel(tx, ref.tenantId, productId, depotId, left, left > 0 ? minus(v, cost) : 0, at);

  // A lot named by the caller wins, even for a product that tracks no lots. Otherwise fefo
  // chooses, and it must run before the inserts below because it reads balances from the journal.
  std::vector<LotShare> shares;
  if (lotId)
    shares = {LotShare{lotId, qty}};
  else if (!product.tracksLots)
    shares = {LotShare{std::nullopt, qty}};
  else
    shares = fefo(tx, productId, depotId, qty);

  std::vector<MovedShare> moved;
  qint64 handedOut = 0;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const LotShare& share = shares[i];
    // Shares before the last are cut down and the last takes the rest, so the values sum exactly
    // to the cost. A cost of 100 over three shares of 1000 gives 33, 33 and 34.
    const qint64 value =
        i + 1 < shares.size() ? narrowToInt64(WideInt(cost) * share.qty / qty) : minus(cost, handedOut);
    handedOut = plus(handedOut, value);
    insertMovement(tx, ref, depotId, productId, minus(0, share.qty), minus(0, value), kind, userId, at, share.lotId);
    moved.push_back(MovedShare{share.lotId, share.qty, value});
  }
  // Comes after the inserts, since the expiry date is worked out from the journal rows they add.
  if (product.tracksLots) refreshExpiry(tx, productId, at);
  return moved;
}

// Chooses the lots a removal takes from, using balances summed from the journal for this depot
// alone. For 5000 with 1000 held without a lot and 3000 in a dated lot, the shares are 1000, 3000
// and a last 1000 without a lot.
std::vector<LotShare> StockService::fefo(Db& db, const QString& productId, const QString& depotId, qint64 qty) const {
  // Stock without a lot first, then dated lots by date, then undated lots, the older first;
  // the lot id settles the rest so that every device takes the same lots.
  const SqlRows rows = db.select(
      QStringLiteral("SELECT m.lot_id AS lot, SUM(m.qty_milli) AS q FROM stock_movements m LEFT JOIN stock_lots l ON "
                     "l.id = m.lot_id WHERE m.product_id = ?1 AND m.depot_id = ?2 GROUP BY m.lot_id HAVING "
                     "SUM(m.qty_milli) > 0 ORDER BY m.lot_id IS NOT NULL, l.expires_on IS NULL, l.expires_on, "
                     "l.created_at, m.lot_id"),
      {productId, depotId});
  std::vector<LotShare> shares;
  qint64 remaining = qty;
  for (const SqlRow& row : rows) {
    if (remaining < 1) break;
    // Takes no more than the lot holds. The query returns positive balances only, so each step
    // lowers what remains.
    const qint64 take = std::min(row.integerOr(QStringLiteral("q")), remaining);
    shares.push_back(LotShare{row.text(QStringLiteral("lot")), take});
    remaining -= take;
  }
  // What no positive balance covers leaves without a lot.
  if (remaining > 0) shares.push_back(LotShare{std::nullopt, remaining});
  return shares;
}

// Adds quantity and value to the level and writes one journal row. Both may be negative when
// reverseSale undoes an incoming row. The caller supplies the value; no price is looked up here.
void StockService::moveIn(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId, qint64 qty,
                          qint64 value, MovementKind kind, const QString& userId, const QDateTime& at,
                          const std::optional<QString>& lotId, const std::optional<QString>& id) const {
  const std::optional<StockLevel> current = level(tx, productId, depotId);
  const qint64 q = current ? current->qtyMilli : 0;
  const qint64 v = current ? current->valueCentimes : 0;
  // Added as it is, even onto a level at zero or below.
  writeLevel(tx, ref.tenantId, productId, depotId, plus(q, qty), plus(v, value), at);
  insertMovement(tx, ref, depotId, productId, qty, value, kind, userId, at, lotId, id);
  if (lotId) refreshExpiry(tx, productId, at);
}

// Outgoing quantities and values must arrive here already negative. fefo and refreshExpiry sum
// these rows to get lot balances, so a wrong sign would corrupt them.
void StockService::insertMovement(Tx& tx, const MovementRef& ref, const QString& depotId, const QString& productId,
                                  qint64 qty, qint64 value, MovementKind kind, const QString& userId,
                                  const QDateTime& at, const std::optional<QString>& lotId,
                                  const std::optional<QString>& id) const {
  StockMovementsCompanion row =
      StockMovementsCompanion::insert(id ? *id : newUuidV7(), ref.tenantId, ref.storeId, depotId, productId, qty, value,
                                      movementKindName(kind), userId, at);
  row.documentId = std::optional<QString>(ref.documentId);
  row.lotId = lotId;
  tx.insert<StockMovementsTable>(row);
}

// Stores absolute figures, not a difference. The caller has to read the level and write it back in
// the same transaction, or a change made in between would be lost.
void StockService::writeLevel(Tx& tx, const QString& tenantId, const QString& productId, const QString& depotId,
                              qint64 qty, qint64 value, const QDateTime& at) const {
  StockLevelsCompanion row = StockLevelsCompanion::insert(productId, depotId, tenantId, at);
  row.qtyMilli = qty;
  row.valueCentimes = value;
  tx.insertOrUpdate<StockLevelsTable>(row);
}

std::optional<StockLevel> StockService::level(Db& db, const QString& productId, const QString& depotId) const {
  return db.selectFirst<StockLevelsTable>(QStringLiteral("WHERE product_id = ? AND depot_id = ?"),
                                          {productId, depotId});
}

// Finds or creates the lot of an incoming line. There is none when the product does not track lots
// or when both number and date are blank; one of the two is enough. The same number with another
// date is a different lot.
std::optional<QString> StockService::lotFor(Tx& tx, const QString& tenantId, const QString& productId,
                                            const std::optional<QString>& lotNumber,
                                            const std::optional<QDateTime>& expiresOn, const QDateTime& at) const {
  const Product product = productRow(tx, productId);
  const std::optional<QString> number = trimmedOrNone(lotNumber);
  const std::optional<QDateTime> day = dayOf(expiresOn);
  if (!product.tracksLots || (!number && !day)) return std::nullopt;

  // Lots from other devices may repeat a number and date: the oldest one is taken.
  const auto found = tx.selectOne(QStringLiteral("SELECT id FROM stock_lots WHERE product_id = ? AND number IS ? AND "
                                                 "expires_on IS ? ORDER BY created_at, id LIMIT 1"),
                                  {productId, stored::fromText(number), stored::fromDate(day)});
  // The comparison uses IS because NULL never equals NULL in SQL. With an equals sign, a lot
  // lacking a number or a date would not be found, and each entry would create another.
  if (found) return found->textOr(QStringLiteral("id"));

  const QString id = newUuidV7();
  StockLotsCompanion lot = StockLotsCompanion::insert(id, at, at, tenantId, productId);
  lot.number = number;
  lot.expiresOn = day;
  tx.insert<StockLotsTable>(lot);
  return id;
}

// Sets the product's date to the earliest expiry among lots that still have stock, and clears it
// when there are none. Call it after the movement rows are written.
void StockService::refreshExpiry(Tx& tx, const QString& productId, const QDateTime& at) const {
  // A lot's balance counts every depot.
  const auto row = tx.selectOne(
      QStringLiteral(
          "SELECT MIN(l.expires_on) AS d FROM stock_lots l WHERE l.product_id = ?1 AND l.expires_on IS NOT "
          "NULL AND (SELECT COALESCE(SUM(m.qty_milli), 0) FROM stock_movements m WHERE m.lot_id = l.id) > 0"),
      {productId});
  ProductsCompanion changes;
  changes.expiresOn = row ? stored::optDate(*row, {}, "d") : std::nullopt;
  changes.updatedAt = at;
  // The condition on tracks_lots leaves the date of other products untouched, so moveIn can call
  // this without loading the product.
  tx.update<ProductsTable>(changes, QStringLiteral("id = ? AND tracks_lots = 1"), {productId});
}

// Throws at the first product the depot cannot cover, with the quantity it does have, which may be
// negative. Quantities must be summed per product beforehand, as each entry is compared with the
// full level.
void StockService::checkAvailable(Db& db, const QString& depotId,
                                  const std::vector<std::pair<QString, qint64>>& required) const {
  for (const auto& [productId, qty] : required) {
    // Products without stock tracking are not limited here, although their movements and levels
    // are still written.
    if (!productRow(db, productId).trackStock) continue;
    const std::optional<StockLevel> current = level(db, productId, depotId);
    const qint64 available = current ? current->qtyMilli : 0;
    if (available < qty) throw StockException(StockErrorCode::insufficientStock, productId, available);
  }
}

// Builds the service from the container's shared database and clock.
const Provider<StockService> stockServiceProvider{"stockServiceProvider", [](ServiceContainer& c) {
                                                    return std::make_shared<StockService>(c.read(appDatabaseProvider),
                                                                                          c.read(clockProvider));
                                                  }};
