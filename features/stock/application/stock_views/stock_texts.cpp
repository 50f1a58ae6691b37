#include "features/stock/application/stock_views/stock_texts.h"

#include "core/money/qty.h"
#include "l10n/app_localizations.h"

namespace {

QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

QString formatDateTime(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return two(d.day()) + QLatin1Char('/') + two(d.month()) + QLatin1Char('/') + QString::number(d.year()) +
         QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':') + two(t.minute());
}

namespace ProductUnitL10n {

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
  return {};
}

QString format(ProductUnit unit, qint64 qtyMilli) {
  const QString tail = suffix(unit);
  const QString number = Qty::format(qtyMilli);
  return tail.isEmpty() ? number : number + QChar(0x00A0) + tail;
}

QString labelKey(ProductUnit unit) {
  switch (unit) {
    case ProductUnit::piece:
      return QStringLiteral("unitPiece");
    case ProductUnit::kg:
      return QStringLiteral("unitKg");
    case ProductUnit::g:
      return QStringLiteral("unitG");
    case ProductUnit::l:
      return QStringLiteral("unitL");
    case ProductUnit::ml:
      return QStringLiteral("unitMl");
    case ProductUnit::m:
      return QStringLiteral("unitM");
    case ProductUnit::box:
      return QStringLiteral("unitBox");
    case ProductUnit::pack:
      return QStringLiteral("unitPack");
  }
  return {};
}

QString label(ProductUnit unit, const AppLocalizations& l10n) {
  switch (unit) {
    case ProductUnit::piece:
      return l10n.unitPiece();
    case ProductUnit::kg:
      return l10n.unitKg();
    case ProductUnit::g:
      return l10n.unitG();
    case ProductUnit::l:
      return l10n.unitL();
    case ProductUnit::ml:
      return l10n.unitMl();
    case ProductUnit::m:
      return l10n.unitM();
    case ProductUnit::box:
      return l10n.unitBox();
    case ProductUnit::pack:
      return l10n.unitPack();
  }
  return {};
}

}  // namespace ProductUnitL10n

namespace StockDocTypeL10n {

QString titleKey(StockDocType type) {
  switch (type) {
    case StockDocType::entry:
      return QStringLiteral("docEntry");
    case StockDocType::exit:
      return QStringLiteral("docExit");
    case StockDocType::delivery:
      return QStringLiteral("docDelivery");
    case StockDocType::transfer:
      return QStringLiteral("docTransfer");
  }
  return {};
}

QString title(StockDocType type, const AppLocalizations& l10n) {
  switch (type) {
    case StockDocType::entry:
      return l10n.docEntry();
    case StockDocType::exit:
      return l10n.docExit();
    case StockDocType::delivery:
      return l10n.docDelivery();
    case StockDocType::transfer:
      return l10n.docTransfer();
  }
  return {};
}

}  // namespace StockDocTypeL10n

namespace MovementKindL10n {

QString labelKey(MovementKind kind) {
  switch (kind) {
    case MovementKind::entry:
      return QStringLiteral("moveEntry");
    case MovementKind::exit:
      return QStringLiteral("moveExit");
    case MovementKind::delivery:
      return QStringLiteral("moveDelivery");
    case MovementKind::transferIn:
      return QStringLiteral("moveTransferIn");
    case MovementKind::transferOut:
      return QStringLiteral("moveTransferOut");
    case MovementKind::sale:
      return QStringLiteral("moveSale");
    case MovementKind::saleReturn:
      return QStringLiteral("moveSaleReturn");
    case MovementKind::cancellation:
      return QStringLiteral("moveCancellation");
  }
  return {};
}

QString label(MovementKind kind, const AppLocalizations& l10n) {
  switch (kind) {
    case MovementKind::entry:
      return l10n.moveEntry();
    case MovementKind::exit:
      return l10n.moveExit();
    case MovementKind::delivery:
      return l10n.moveDelivery();
    case MovementKind::transferIn:
      return l10n.moveTransferIn();
    case MovementKind::transferOut:
      return l10n.moveTransferOut();
    case MovementKind::sale:
      return l10n.moveSale();
    case MovementKind::saleReturn:
      return l10n.moveSaleReturn();
    case MovementKind::cancellation:
      return l10n.moveCancellation();
  }
  return {};
}

}  // namespace MovementKindL10n

namespace StockReasonL10n {

QString labelKey(StockReason reason) {
  switch (reason) {
    case StockReason::purchase:
      return QStringLiteral("reasonPurchase");
    case StockReason::opening:
      return QStringLiteral("reasonOpening");
    case StockReason::customerReturn:
      return QStringLiteral("reasonCustomerReturn");
    case StockReason::loss:
      return QStringLiteral("reasonLoss");
    case StockReason::damage:
      return QStringLiteral("reasonDamage");
    case StockReason::expired:
      return QStringLiteral("reasonExpired");
    case StockReason::internalUse:
      return QStringLiteral("reasonInternalUse");
    case StockReason::sample:
      return QStringLiteral("reasonSample");
    case StockReason::other:
      return QStringLiteral("reasonOther");
  }
  return {};
}

QString label(StockReason reason, const AppLocalizations& l10n) {
  switch (reason) {
    case StockReason::purchase:
      return l10n.reasonPurchase();
    case StockReason::opening:
      return l10n.reasonOpening();
    case StockReason::customerReturn:
      return l10n.reasonCustomerReturn();
    case StockReason::loss:
      return l10n.reasonLoss();
    case StockReason::damage:
      return l10n.reasonDamage();
    case StockReason::expired:
      return l10n.reasonExpired();
    case StockReason::internalUse:
      return l10n.reasonInternalUse();
    case StockReason::sample:
      return l10n.reasonSample();
    case StockReason::other:
      return l10n.reasonOther();
  }
  return {};
}

}  // namespace StockReasonL10n

namespace StockDocStatusL10n {

QString labelKey(StockDocStatus status) {
  switch (status) {
    case StockDocStatus::draft:
      return QStringLiteral("statusDraft");
    case StockDocStatus::validated:
      return QStringLiteral("statusValidated");
    case StockDocStatus::cancelled:
      return QStringLiteral("statusCancelled");
  }
  return {};
}

QString label(StockDocStatus status, const AppLocalizations& l10n) {
  switch (status) {
    case StockDocStatus::draft:
      return l10n.statusDraft();
    case StockDocStatus::validated:
      return l10n.statusValidated();
    case StockDocStatus::cancelled:
      return l10n.statusCancelled();
  }
  return {};
}

}  // namespace StockDocStatusL10n

namespace StockExceptionL10n {

QString message(const StockException& e, const AppLocalizations& l10n, const std::optional<QString>& productName,
                ProductUnit unit) {
  switch (e.code()) {
    case StockErrorCode::insufficientStock:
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
  return {};
}

}  // namespace StockExceptionL10n
