#pragma once

// The outbox of the cloud sync. Triggers on every synced table record the key of each
// inserted, updated or deleted row in sync_outbox, inside the transaction that wrote the
// row, so that no change is lost however long the device stays offline. The sync engine
// reads the outbox in rowid order (the queue), sends the rows as they are then, and
// empties it; while it writes rows pulled from the cloud it sets the flag `applying` to 1
// so that those writes are not queued again.
//
// The synced tables, their key columns and the shared settings keys below are the one
// list the sync engine works from too.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

struct TableInfo;
class Db;
class Tx;

namespace SyncSchema {

// The 30 synced tables in their fixed order: the order of the triggers, of applying pulled
// rows and of queueing everything again when a device is linked.
const std::vector<const TableInfo*>& syncedTables();

// The synced table with this SQL name, or nullptr. A table name that comes from outside
// (a pulled row) is looked up here before it goes anywhere near SQL.
const TableInfo* syncedTable(const QString& sqlName);

// The key column of a synced table: "key" for app_settings, "id" for every other one.
QString keyOf(const QString& table);

// The settings keys that are shared with the shop's other devices, in their fixed order.
// Every other setting (the cloud link, device settings, preferences, the signed-in user)
// stays on the device.
const QStringList& sharedKeys();

// The shared keys as SQL text: each key between single quotes, joined by ", ".
QString sharedList();

// Every statement install() runs, in order: the three tables, the flag row, then the
// insert, update and delete triggers of each synced table.
QStringList statements();

// Whether the three tables, every trigger (by name) and the flag row are there.
bool installed(Db& db);

// Creates whatever of the above is missing; existing tables, triggers and the flag's value
// are left as they are, so it runs at every opening. An opening that finds everything there
// (installed) runs none of the statements.
void install(Tx& tx);

}  // namespace SyncSchema
