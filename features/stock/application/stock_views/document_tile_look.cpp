/*
 * Turns a stored stock document into the plain values that a list row draws. documentTileLook()
 * chooses icon, title and description by type, and documentTileMap() passes that result to QML as
 * a map, adding the route that opens the document. Titles and reasons leave here as message keys,
 * not as translated text.
 */
#include "features/stock/application/stock_views/document_tile_look.h"

#include "core/router/routes.h"
#include "features/stock/application/stock_views/stock_texts.h"

namespace {

// A present but empty text counts as missing, so the row does not end up with a blank description
// when the depot has a name.
QString orDepot(const std::optional<QString>& text, const QString& depot) {
  return text && !text->isEmpty() ? *text : depot;
}

}  // namespace

QString stockDocTypeIcon(StockDocType type) {
  switch (type) {
    case StockDocType::entry:
      return QStringLiteral("move_to_inbox");
    case StockDocType::exit:
      return QStringLiteral("outbox");
    case StockDocType::delivery:
      return QStringLiteral("local_shipping");
    case StockDocType::transfer:
      return QStringLiteral("swap_horiz");
  }
  // Reached only with a value outside the enum. Having no default label lets a compiler warn when
  // a new type is not handled above.
  return {};
}

DocumentTileLook documentTileLook(const DocumentListItem& item) {
  const StockDocument& d = item.document;
  const StockDocType type = item.type();
  const StockDocStatus status = item.status();
  DocumentTileLook look;
  look.id = d.id;
  look.type = stockDocTypeName(type);
  look.status = stockDocStatusName(status);
  look.icon = stockDocTypeIcon(type);
  look.number = d.number.value_or(QString());
  look.titleKey = StockDocTypeL10n::titleKey(type);
  look.cancelled = status == StockDocStatus::cancelled;
  switch (type) {
    case StockDocType::transfer:
      // A target that is missing or has an empty name becomes a dash, so the text still reads as a
      // move from one place to another.
      look.description = item.depotName + QStringLiteral(" → ") +
                         (item.targetName && !item.targetName->isEmpty() ? *item.targetName : QStringLiteral("—"));
      break;
    case StockDocType::exit:
      // An exit fills one of the two fields: reasonKey when the stored reason can be parsed,
      // otherwise the description with the depot's name.
      if (const std::optional<StockReason> reason = parseStockReason(d.reason))
        look.reasonKey = StockReasonL10n::labelKey(*reason);
      else
        look.description = item.depotName;
      break;
    case StockDocType::entry:
    case StockDocType::delivery:
      look.description = orDepot(d.partyName, item.depotName);
      break;
  }
  look.lineCount = item.lineCount;
  // The validation time wins over the creation time, even when it is the earlier of the two.
  const QString when = formatDateTime(d.validatedAt ? *d.validatedAt : d.createdAt);
  // Keeps what stands before the first space, which cuts off the time. Without a space indexOf()
  // gives -1, and left(-1) returns the whole text.
  look.date = when.left(when.indexOf(QLatin1Char(' ')));
  return look;
}

QVariantMap documentTileMap(const DocumentListItem& item) {
  const DocumentTileLook l = documentTileLook(item);
  // Message keys are turned into strings, and the line count into a double, the number type of
  // JavaScript, which holds whole numbers exactly up to 2^53.
  return {
      {QStringLiteral("id"), l.id},
      {QStringLiteral("route"), Routes::documentDetail(l.id)},
      {QStringLiteral("type"), l.type},
      {QStringLiteral("status"), l.status},
      {QStringLiteral("icon"), l.icon},
      {QStringLiteral("number"), l.number},
      {QStringLiteral("titleKey"), l.titleKey.toString()},
      {QStringLiteral("cancelled"), l.cancelled},
      {QStringLiteral("reasonKey"), l.reasonKey.toString()},
      {QStringLiteral("description"), l.description},
      {QStringLiteral("lineCount"), double(l.lineCount)},
      {QStringLiteral("date"), l.date},
  };
}
