#pragma once

// The texts that every screen shows for stock values: the one date-and-time text, a quantity
// with its unit, and the localized names of the stock enumerations and of StockException.
// Each name also has its message key, so that QML can read the text through
// L10n.messages.text(key) (and follow a change of language).

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

#include "features/stock/domain/product_models.h"
#include "features/stock/domain/stock_models.h"
#include "l10n/message_keys.h"

class AppLocalizations;

// "05/03/2024 07:04": the moment's own calendar fields, no conversion of zone.
QString formatDateTime(const QDateTime& moment);

namespace ProductUnitL10n {
// The short suffix, the same in every language; empty for a piece.
QString suffix(ProductUnit unit);
// Qty::format of the quantity, then a no-break space and the suffix when the unit has one.
QString format(ProductUnit unit, qint64 qtyMilli);
l10n::MessageKey labelKey(ProductUnit unit);
QString label(ProductUnit unit, const AppLocalizations& l10n);
}  // namespace ProductUnitL10n

namespace StockDocTypeL10n {
l10n::MessageKey titleKey(StockDocType type);
// The line under the title in the new-document sheet.
l10n::MessageKey helpKey(StockDocType type);
QString title(StockDocType type, const AppLocalizations& l10n);
}  // namespace StockDocTypeL10n

namespace MovementKindL10n {
l10n::MessageKey labelKey(MovementKind kind);
QString label(MovementKind kind, const AppLocalizations& l10n);
}  // namespace MovementKindL10n

namespace StockReasonL10n {
l10n::MessageKey labelKey(StockReason reason);
QString label(StockReason reason, const AppLocalizations& l10n);
}  // namespace StockReasonL10n

namespace StockDocStatusL10n {
l10n::MessageKey labelKey(StockDocStatus status);
QString label(StockDocStatus status, const AppLocalizations& l10n);
}  // namespace StockDocStatusL10n

namespace StockExceptionL10n {
// The message of a failed stock or catalogue operation. An insufficient stock names the
// product (empty without one) and the available quantity in the unit (0 when the exception
// carries none).
QString message(const StockException& e, const AppLocalizations& l10n,
                const std::optional<QString>& productName = std::nullopt, ProductUnit unit = ProductUnit::piece);
}  // namespace StockExceptionL10n
