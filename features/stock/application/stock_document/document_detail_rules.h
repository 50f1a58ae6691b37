#pragma once

// What the stock document detail offers per status, and the notice of a failed action.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>

#include "features/stock/data/stock_queries.h"

class AppLocalizations;

namespace DocumentDetailRules {

// "validate", "edit", "delete" for a draft; "cancel" for a validated document; none after.
QStringList actions(StockDocStatus status);

// The problem notice of an action that failed: a stock failure names the line's product;
// anything else is errorUnknown, never silence.
QString failureText(std::exception_ptr error, const DocumentView& view, const AppLocalizations& l10n);

}  // namespace DocumentDetailRules
