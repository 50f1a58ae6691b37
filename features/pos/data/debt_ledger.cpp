#include "features/pos/data/debt_ledger.h"

#include "core/db/audit_log.h"
#include "core/ids/uuid.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "features/pos/domain/pos_models.h"

namespace {

std::optional<QString> blankAsNone(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

DebtLedger::DebtLedger(std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock, DebtBook book)
    : db_(std::move(db)), clock_(std::move(clock)), book_(std::move(book)) {}

QCoro::Task<void> DebtLedger::pay(AuthUser user, qint64 amount, PaymentMethod method, QString partyId,
                                  QString note) const {
  DebtMove move;
  move.id = newUuidV7();
  move.at = clock_->now();
  move.tenantId = user.tenantId;
  move.storeId = user.storeId;
  move.partyId = partyId;
  move.amount = amount;
  move.methodId = method.id;
  move.methodName = method.name;
  // A known kind only: a method row's text never makes a payment read as an adjustment.
  move.kind = paymentKindName(parsePaymentKind(method.kind));
  move.note = blankAsNone(trimWhiteSpace(note));
  move.userId = user.id;
  auto write = db_->transaction<void>([book = book_, move](Tx& tx) {
    // Read in the transaction of the write: two payments at once cannot both pass.
    const qint64 debt = book.debtOf(tx, move.tenantId, move.partyId).value_or(0);
    if (move.amount < 1 || move.amount > debt) throw SaleException(SaleErrorCode::insufficientPayment);
    book.insert(tx, move);
    Json details = Json::object();
    details["paymentId"] = move.id;
    details[book.partyKey] = move.partyId;
    details["amount"] = move.amount;
    writeAudit(tx, book.paymentAction, details, AuditActor{move.tenantId, move.userId}, move.at);
  });
  co_await write;
}

QCoro::Task<void> DebtLedger::adjust(AuthUser user, std::optional<QString> employeeName, qint64 delta, QString note,
                                     QString partyId) const {
  const QString reason = trimWhiteSpace(note);
  DebtMove move;
  move.id = newUuidV7();
  move.at = clock_->now();
  move.tenantId = user.tenantId;
  move.storeId = user.storeId;
  move.partyId = partyId;
  move.kind = QStringLiteral("adjust");
  move.note = blankAsNone(reason);
  move.userId = user.id;
  auto write = db_->transaction<void>([book = book_, move, delta, reason, employeeName](Tx& tx) mutable {
    const std::optional<qint64> debt = book.debtOf(tx, move.tenantId, move.partyId);
    // On 128 bits: a change near the 64-bit limits is judged, not wrapped.
    if (delta == 0 || WideInt(debt.value_or(0)) + WideInt(delta) < 0)
      throw SaleException(SaleErrorCode::insufficientPayment);
    // A change that passes still needs a party of the account to carry it.
    if (!debt) book.notFound(move.partyId);
    // The stored amount lowers the debt by what it holds, so a raise is stored negative.
    move.amount = narrowToInt64(-WideInt(delta));
    book.insert(tx, move);
    Json details = Json::object();
    details["paymentId"] = move.id;
    details[book.partyKey] = move.partyId;
    details["delta"] = delta;
    details["note"] = reason;
    if (employeeName) details["employee"] = *employeeName;
    writeAudit(tx, book.adjustAction, details, AuditActor{move.tenantId, move.userId}, move.at);
  });
  co_await write;
}
