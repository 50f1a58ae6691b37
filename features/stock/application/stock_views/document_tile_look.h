#pragma once

// What one row of the stock documents list shows: the type's icon, the number (or the type's
// title while there is none) struck through when cancelled, the status, a description, the
// line count and the day of validation (or creation).

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include "features/stock/data/stock_queries.h"
#include "l10n/message_keys.h"

struct DocumentTileLook {
  QString id;
  QString type;  // stored names
  QString status;
  QString icon;               // a Material icon name
  QString number;             // empty while the document has none
  l10n::MessageKey titleKey;  // the type's title, shown while there is no number
  bool cancelled = false;
  // An exit with a reason describes itself by the reason's label (reasonKey); every other
  // document by this text.
  l10n::MessageKey reasonKey;
  QString description;
  qint64 lineCount = 0;
  QString date;  // "05/03/2024"

  bool operator==(const DocumentTileLook&) const = default;
};

// The icon of a document type, the same on every stock screen.
QString stockDocTypeIcon(StockDocType type);

// std::invalid_argument for a stored type or status this version does not know.
DocumentTileLook documentTileLook(const DocumentListItem& item);
QVariantMap documentTileMap(const DocumentListItem& item);
