#pragma once

// The local side of deleting an account. A device may hold several shops (anyone can create
// one on a signed-out device), so the account's data is erased alone whenever another shop's
// data is there; only a device that holds nothing else is wiped whole.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>

class AppDatabase;
class Tx;

struct AccountErasure {
  // Every row of every table went (AppDatabase::eraseAll): the photo folder may be emptied.
  bool wholeDevice = false;
  // Otherwise: the picture files the erased rows named that no remaining row names.
  QStringList photoNames;
};

// Erases everything when no row of any table belongs to another tenant; otherwise, in one
// transaction, the tenant's rows: those of every table with a tenant column, the rows that
// belong to them (sale and refund lines, payments of a sale, stock document lines), the
// document numbers of its stores, the audit rows of the tenant and of its users, and the
// settings of the account: "session.userId", and "cloud.pendingProof" and "invite.code",
// which belong to the shop being created. The device's other settings stay. The erased rows are neither
// queued for the cloud service nor left in its queue.
QCoro::Task<AccountErasure> eraseAccountData(std::shared_ptr<AppDatabase> database, QString tenantId);

// The transaction's work, for callers already on the database worker.
QStringList eraseTenantRows(Tx& tx, const QString& tenantId);
