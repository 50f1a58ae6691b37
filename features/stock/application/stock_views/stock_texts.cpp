/*
 * Turns stock values into the texts shown on screen. Enumeration names take two steps: a switch
 * picks the message key, then a thin wrapper looks that key up in the localizations it is given,
 * so C++ and a reader of the key end at the same message. Unit suffixes and the date text skip the
 * localizations and are fixed here. The message of an exception calls the localizations directly
 * and borrows the quantity format for the available stock. Nothing here keeps state between calls.
 */
#include "features/stock/application/stock_views/stock_texts.h"

#include "core/money/qty.h"
#include "l10n/app_localizations.h"

namespace {

// Pads with zeros to two digits: 7 gives "07". The width is a minimum, so a longer number is kept
// whole.
QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

// Day, month, hour and minute are padded but the year is not: the year 987 stays "987". Seconds
// are cut, not rounded, so 23:59:59 reads 23:59.
QString formatDateTime(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return two(d.day()) + QLatin1Char('/') + two(d.month()) + QLatin1Char('/') + QString::number(d.year()) +
         QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':') + two(t.minute());
}

namespace ProductUnitL10n {

// The suffixes are fixed texts and need not resemble the enumerator: a box is "ctn" and a pack
// "pqt". The switch has no default, which lets a compiler warn when a new unit has no case.
QString suffix(ProductUnit unit) {
  switch (unit) {
    case ProductUnit::piece:
      return {};
    case ProductUnit::kg:
      return QStringLiteral("kg");
    case ProductUnit::g:
      return QStringLiteral("g");
    case ProductUnit::l:
      return QStringLiteral("L");
    case ProductUnit::ml:
      return QStringLiteral("mL");
    case ProductUnit::m:
      return QStringLiteral("m");
    case ProductUnit::box:
      return QStringLiteral("ctn");
    case ProductUnit::pack:
      return QStringLiteral("pqt");
  }
  // Reached just for a value outside the enumerators; the quantity is then written without a unit,
  // as for a piece.
  return {};
}

// 1500 thousandths in kg become "1,5", a no-break space and "kg"; 2000 pieces become plain "2".
// The no-break space stops a line from ending between number and unit.
QString format(ProductUnit unit, qint64 qtyMilli) {
  const QString tail = suffix(unit);
  const QString number = Qty::format(qtyMilli);
  return tail.isEmpty() ? number : number + QChar(0x00A0) + tail;
}

// The full name of a unit, unlike suffix, depends on the language, so a key is returned rather
// than a text. Each key is "unit" plus the unit's stored name with a capital, a pattern the tests
// check.
l10n::MessageKey labelKey(ProductUnit unit) {
  switch (unit) {
    case ProductUnit::piece:
      return l10n::MessageKey("unitPiece");
    case ProductUnit::kg:
      return l10n::MessageKey("unitKg");
    case ProductUnit::g:
      return l10n::MessageKey("unitG");
    case ProductUnit::l:
      return l10n::MessageKey("unitL");
    case ProductUnit::ml:
      return l10n::MessageKey("unitMl");
    case ProductUnit::m:
      return l10n::MessageKey("unitM");
    case ProductUnit::box:
      return l10n::MessageKey("unitBox");
    case ProductUnit::pack:
      return l10n::MessageKey("unitPack");
  }
  // A value outside the enumerators gives a default-constructed key.
  return {};
}

QString label(ProductUnit unit, const AppLocalizations& l10n) { return l10n.text(labelKey(unit)); }

}  // namespace ProductUnitL10n

namespace StockDocTypeL10n {

// A transfer is one type of document, though its movements have two kinds, transferIn and
// transferOut, with keys of their own below.
l10n::MessageKey titleKey(StockDocType type) {
  switch (type) {
    case StockDocType::entry:
      return l10n::MessageKey("docEntry");
    case StockDocType::exit:
      return l10n::MessageKey("docExit");
    case StockDocType::delivery:
      return l10n::MessageKey("docDelivery");
    case StockDocType::transfer:
      return l10n::MessageKey("docTransfer");
  }
  return {};
}

// Help keys are the title keys with "Help" added, but they are written out in full, so a new type
// needs a case in both switches.
l10n::MessageKey helpKey(StockDocType type) {
  switch (type) {
    case StockDocType::entry:
      return l10n::MessageKey("docEntryHelp");
    case StockDocType::exit:
      return l10n::MessageKey("docExitHelp");
    case StockDocType::delivery:
      return l10n::MessageKey("docDeliveryHelp");
    case StockDocType::transfer:
      return l10n::MessageKey("docTransferHelp");
  }
  return {};
}

QString title(StockDocType type, const AppLocalizations& l10n) { return l10n.text(titleKey(type)); }

}  // namespace StockDocTypeL10n

namespace MovementKindL10n {

// Covers more than the stock documents: sales, returns from sales and cancellations have movements
// too.
l10n::MessageKey labelKey(MovementKind kind) {
  switch (kind) {
    case MovementKind::entry:
      return l10n::MessageKey("moveEntry");
    case MovementKind::exit:
      return l10n::MessageKey("moveExit");
    case MovementKind::delivery:
      return l10n::MessageKey("moveDelivery");
    case MovementKind::transferIn:
      return l10n::MessageKey("moveTransferIn");
    case MovementKind::transferOut:
      return l10n::MessageKey("moveTransferOut");
    case MovementKind::sale:
      return l10n::MessageKey("moveSale");
    case MovementKind::saleReturn:
      return l10n::MessageKey("moveSaleReturn");
    case MovementKind::cancellation:
      return l10n::MessageKey("moveCancellation");
  }
  return {};
}

QString label(MovementKind kind, const AppLocalizations& l10n) { return l10n.text(labelKey(kind)); }

}  // namespace MovementKindL10n

namespace StockReasonL10n {

// One switch serves the reasons for stock coming in, such as purchase, and going out, such as
// loss.
l10n::MessageKey labelKey(StockReason reason) {
  switch (reason) {
    case StockReason::purchase:
      return l10n::MessageKey("reasonPurchase");
    case StockReason::opening:
      return l10n::MessageKey("reasonOpening");
    case StockReason::customerReturn:
      return l10n::MessageKey("reasonCustomerReturn");
    case StockReason::loss:
      return l10n::MessageKey("reasonLoss");
    case StockReason::damage:
      return l10n::MessageKey("reasonDamage");
    case StockReason::expired:
      return l10n::MessageKey("reasonExpired");
    case StockReason::internalUse:
      return l10n::MessageKey("reasonInternalUse");
    case StockReason::sample:
      return l10n::MessageKey("reasonSample");
    case StockReason::other:
      return l10n::MessageKey("reasonOther");
  }
  return {};
}

QString label(StockReason reason, const AppLocalizations& l10n) { return l10n.text(labelKey(reason)); }

}  // namespace StockReasonL10n

namespace StockDocStatusL10n {

l10n::MessageKey labelKey(StockDocStatus status) {
  switch (status) {
    case StockDocStatus::draft:
      return l10n::MessageKey("statusDraft");
    case StockDocStatus::validated:
      return l10n::MessageKey("statusValidated");
    case StockDocStatus::cancelled:
      return l10n::MessageKey("statusCancelled");
  }
  return {};
}

QString label(StockDocStatus status, const AppLocalizations& l10n) { return l10n.text(labelKey(status)); }

}  // namespace StockDocStatusL10n

namespace StockExceptionL10n {

// The product name and the unit matter to insufficientStock alone; the other codes ignore both, so
// callers can leave the defaults there.
QString message(const StockException& e, const AppLocalizations& l10n, const std::optional<QString>& productName,
                ProductUnit unit) {
  switch (e.code()) {
    case StockErrorCode::insufficientStock:
      // The name comes from the caller, not from the exception. Without it the sentence is still
      // built, around an empty name, and a missing quantity counts as 0, so in kg it reads "0", a
      // no-break space and "kg".
      return l10n.errorInsufficientStock(productName.value_or(QString()),
                                         ProductUnitL10n::format(unit, e.availableMilli().value_or(0)));
    case StockErrorCode::emptyDocument:
      return l10n.errorEmptyDocument();
    case StockErrorCode::invalidQuantity:
      return l10n.errorQuantity();
    case StockErrorCode::sameDepot:
      return l10n.errorSameDepot();
    case StockErrorCode::depotRequired:
      return l10n.errorDepotRequired();
    case StockErrorCode::reasonRequired:
      return l10n.errorReasonRequired();
    case StockErrorCode::duplicateBarcode:
      return l10n.errorDuplicateBarcode();
    case StockErrorCode::depotNotEmpty:
      return l10n.errorDepotNotEmpty();
    case StockErrorCode::defaultDepot:
      return l10n.errorDefaultDepot();
    case StockErrorCode::notDraft:
    case StockErrorCode::notValidated:
      return l10n.errorNotDraft();
  }
  // A code outside the enumerators gives an empty message.
  return {};
}

}  // namespace StockExceptionL10n
