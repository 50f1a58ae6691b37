#pragma once

// The stock's shared vocabulary: the enumerations whose names the stock tables store, the
// one exception of stock and catalogue operations, the inputs of a stock document, and the
// small records the movement engine passes around. Nothing here reads storage.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>
#include <vector>

#include "core/diagnostics/stack_trace.h"

enum class StockDocType { entry, exit, delivery, transfer };
enum class StockDocStatus { draft, validated, cancelled };
enum class StockReason { purchase, opening, customerReturn, loss, damage, expired, internalUse, sample, other };
enum class MovementKind { entry, exit, delivery, transferIn, transferOut, sale, saleReturn, cancellation };
enum class StockErrorCode {
  notDraft,
  notValidated,
  depotRequired,
  sameDepot,
  invalidQuantity,
  emptyDocument,
  reasonRequired,
  insufficientStock,
  duplicateBarcode,
  defaultDepot,
  depotNotEmpty,
};

// The stored names ("transferOut").
QString stockDocTypeName(StockDocType type);
QString stockDocStatusName(StockDocStatus status);
QString stockReasonName(StockReason reason);
QString movementKindName(MovementKind kind);
QString stockErrorCodeName(StockErrorCode code);

// Text forms: "StockDocType.entry", "MovementKind.saleReturn", …
QString toString(StockDocType type);
QString toString(StockDocStatus status);
QString toString(StockReason reason);
QString toString(MovementKind kind);
QString toString(StockErrorCode code);

// The two-letter prefix of the type's document numbers ("BE", "BS", "BL", "BT").
QString code(StockDocType type);
// Exits, deliveries and transfers take stock out of the document's depot.
bool removesStock(StockDocType type);

// The member of exactly that name; std::invalid_argument for any other text (a code such as
// "BE" is no name).
StockDocType parseStockDocType(QStringView name);
StockDocStatus parseStockDocStatus(QStringView name);
// Nothing for none and for a text that names no member.
std::optional<StockReason> parseStockReason(const std::optional<QString>& name);
// Unknown names read as entry: movements from other versions still show.
MovementKind parseMovementKind(QStringView name);

// The one exception of stock and catalogue operations. productId and availableMilli are set
// with insufficientStock only.
class StockException : public CodedException<StockErrorCode> {
 public:
  explicit StockException(StockErrorCode code, std::optional<QString> productId = std::nullopt,
                          std::optional<qint64> availableMilli = std::nullopt);
  const std::optional<QString>& productId() const { return productId_; }
  const std::optional<qint64>& availableMilli() const { return availableMilli_; }
  // "StockException(StockErrorCode.insufficientStock, p1, 1500)", "null" for an unset field.
  QString toString() const;

 private:
  std::optional<QString> productId_;
  std::optional<qint64> availableMilli_;
};

// A row that a stock operation needs is not there (or not within the caller's store).
class StockRowMissingError : public TracedError {
 public:
  StockRowMissingError(const QString& table, const QString& id);
};

struct StockLineInput {
  QString productId{};
  qint64 qtyMilli = 0;                      // at least 1
  std::optional<qint64> unitCost{};         // centimes; entries
  std::optional<qint64> unitPrice{};        // centimes; deliveries
  std::optional<QString> lotNumber{};       // entries of lot-tracked products
  std::optional<QDateTime> lotExpiresOn{};  // only its calendar day counts

  bool operator==(const StockLineInput&) const = default;
};

struct StockDocInput {
  StockDocType type = StockDocType::entry;
  QString depotId{};                       // the source of a transfer
  std::optional<QString> targetDepotId{};  // kept for a transfer only
  std::optional<QString> supplierId{};     // kept for an entry only
  std::optional<QString> partyName{};
  std::optional<QString> partyPhone{};
  std::optional<QString> deliveryAddress{};
  std::optional<StockReason> reason{};  // an exit needs one to be validated
  std::optional<QString> note{};
  std::vector<StockLineInput> lines{};

  bool operator==(const StockDocInput&) const = default;
};

// Who moves stock: the stock document, sale or refund written into each movement's
// document_id, and the store and tenant of the movements and levels.
struct MovementRef {
  QString documentId{};
  QString storeId{};
  QString tenantId{};

  bool operator==(const MovementRef&) const = default;
};

// One product and quantity that a sale line really moves.
struct StockPart {
  QString productId{};
  qint64 qtyMilli = 0;

  bool operator==(const StockPart&) const = default;
};

// A quantity taken from one lot, or from stock without a lot (no lotId).
struct LotShare {
  std::optional<QString> lotId{};
  qint64 qty = 0;

  bool operator==(const LotShare&) const = default;
};

// A lot share with the cost value that left with it.
struct MovedShare {
  std::optional<QString> lotId{};
  qint64 qty = 0;
  qint64 value = 0;

  bool operator==(const MovedShare&) const = default;
};
