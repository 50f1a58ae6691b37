/*
 * Turns the stock enumerations into their stored names and back, through one name table per
 * enumeration, indexed by the enumerator's value. The text forms and the exception's message are
 * built from the same tables, so changing an entry changes what is stored, shown and parsed
 * together. Reading back is strict or lenient by type: document types and statuses throw on an
 * unknown name, a reason becomes empty, and a movement kind falls back to entry.
 */
#include "features/stock/domain/stock_models.h"

#include <array>
#include <stdexcept>

namespace {

// E takes no part in the array type, so the compiler cannot deduce it from a table, nor refuse the
// table of another enumeration. Callers therefore name E themselves.
template <class E, std::size_t N>
using Names = std::array<const char*, N>;

// The entries of these tables must stand in the order of the enumerators in the header:
// MovementKind::transferOut has the value 4 and is read from kKinds[4]. Inserting or moving an
// enumerator needs the same change here, and the size.
constexpr Names<StockDocType, 4> kDocTypes{"entry", "exit", "delivery", "transfer"};
constexpr Names<StockDocStatus, 3> kDocStatuses{"draft", "validated", "cancelled"};
constexpr Names<StockReason, 9> kReasons{"purchase", "opening",     "customerReturn", "loss", "damage",
                                         "expired",  "internalUse", "sample",         "other"};
constexpr Names<MovementKind, 8> kKinds{"entry",       "exit", "delivery",   "transferIn",
                                        "transferOut", "sale", "saleReturn", "cancellation"};
constexpr Names<StockErrorCode, 11> kErrorCodes{
    "notDraft",       "notValidated",      "depotRequired",    "sameDepot",    "invalidQuantity", "emptyDocument",
    "reasonRequired", "insufficientStock", "duplicateBarcode", "defaultDepot", "depotNotEmpty"};

template <class E, std::size_t N>
QString nameOf(const Names<E, N>& names, E member) {
  // at() throws std::out_of_range for a value beyond the table instead of reading past its end.
  return QString::fromLatin1(names.at(static_cast<std::size_t>(member)));
}

template <class E, std::size_t N>
std::optional<E> memberNamed(const Names<E, N>& names, QStringView name) {
  // The comparison is exact, case included, and the index found becomes the enumerator: "exit"
  // matches at 1, which is StockDocType::exit.
  for (std::size_t i = 0; i < N; ++i)
    if (name == QLatin1String(names[i])) return static_cast<E>(i);
  return std::nullopt;
}

QString show(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }
QString show(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("null"); }

QString exceptionText(StockErrorCode code, const std::optional<QString>& productId,
                      const std::optional<qint64>& availableMilli) {
  return QStringLiteral("StockException(") + toString(code) + QStringLiteral(", ") + show(productId) +
         QStringLiteral(", ") + show(availableMilli) + QLatin1Char(')');
}

}  // namespace

QString stockDocTypeName(StockDocType type) { return nameOf<StockDocType>(kDocTypes, type); }
QString stockDocStatusName(StockDocStatus status) { return nameOf<StockDocStatus>(kDocStatuses, status); }
QString stockReasonName(StockReason reason) { return nameOf<StockReason>(kReasons, reason); }
QString movementKindName(MovementKind kind) { return nameOf<MovementKind>(kKinds, kind); }
QString stockErrorCodeName(StockErrorCode code) { return nameOf<StockErrorCode>(kErrorCodes, code); }

QString toString(StockDocType type) { return QStringLiteral("StockDocType.") + stockDocTypeName(type); }
QString toString(StockDocStatus status) { return QStringLiteral("StockDocStatus.") + stockDocStatusName(status); }
QString toString(StockReason reason) { return QStringLiteral("StockReason.") + stockReasonName(reason); }
QString toString(MovementKind kind) { return QStringLiteral("MovementKind.") + movementKindName(kind); }
QString toString(StockErrorCode code) { return QStringLiteral("StockErrorCode.") + stockErrorCodeName(code); }

QString code(StockDocType type) {
  switch (type) {
    case StockDocType::entry:
      return QStringLiteral("BE");
    case StockDocType::exit:
      return QStringLiteral("BS");
    case StockDocType::delivery:
      return QStringLiteral("BL");
    case StockDocType::transfer:
      return QStringLiteral("BT");
  }
  // Reached only by a value that is no enumerator. The switch has no default, so compilers can
  // warn when a new type lacks its prefix.
  return {};
}

// Defined by exclusion: a type added later counts as removing stock unless it is excepted here.
bool removesStock(StockDocType type) { return type != StockDocType::entry; }

StockDocType parseStockDocType(QStringView name) {
  if (auto member = memberNamed<StockDocType>(kDocTypes, name)) return *member;
  throw std::invalid_argument("no stock document type has the name " + name.toString().toStdString());
}

StockDocStatus parseStockDocStatus(QStringView name) {
  if (auto member = memberNamed<StockDocStatus>(kDocStatuses, name)) return *member;
  throw std::invalid_argument("no stock document status has the name " + name.toString().toStdString());
}

std::optional<StockReason> parseStockReason(const std::optional<QString>& name) {
  if (!name) return std::nullopt;
  return memberNamed<StockReason>(kReasons, QStringView(*name));
}

MovementKind parseMovementKind(QStringView name) {
  return memberNamed<MovementKind>(kKinds, name).value_or(MovementKind::entry);
}

// The base is initialised before the members, so the message is built while productId still holds
// its text; the move comes after.
StockException::StockException(StockErrorCode code, std::optional<QString> productId,
                               std::optional<qint64> availableMilli)
    : CodedException(code, exceptionText(code, productId, availableMilli).toStdString()),
      productId_(std::move(productId)),
      availableMilli_(availableMilli) {}

QString StockException::toString() const { return exceptionText(code(), productId_, availableMilli_); }

StockRowMissingError::StockRowMissingError(const QString& table, const QString& id)
    : TracedError(QStringLiteral("no %1 row has the id %2").arg(table, id)) {}
