#pragma once

// The schema of the local database: its tables and indexes in their fixed order (the order
// of creation in a new file and of deletion when every row is erased), and the steps that
// create it. The sync outbox and its triggers (core/sync/sync_schema.h) are not entities of
// the schema: the before-open step installs them at every opening.

#include <QtCore/QString>

#include <vector>

#include "core/db/index_info.h"
#include "core/db/table.h"

class Tx;
struct MigrationStrategy;

struct SchemaEntity {
  const TableInfo* table = nullptr;  // exactly one of the two is set
  const IndexInfo* index = nullptr;
};

const std::vector<SchemaEntity>& allSchemaEntities();
// The tables of allSchemaEntities, in the same order.
const std::vector<const TableInfo*>& allTables();

// The declared table with this SQL name, or nullptr. Any table name put into SQL text is
// looked up here first, so that only declared names ever reach SQL.
const TableInfo* declaredTable(const QString& sqlName);
const TableInfo& requireDeclaredTable(const QString& sqlName);

// "CREATE [UNIQUE] INDEX x …" -> "CREATE [UNIQUE] INDEX IF NOT EXISTS x …" (letter case of
// the keywords ignored).
QString withIfNotExists(const QString& indexStatement);

// Every table's and index's statement in order, each ended by ";", as one text.
QString schemaScript();
// Creates every table and index in order (a new file).
void createSchema(Tx& tx);

// The application's own create, upgrade (schema_upgrade.h) and before-open steps.
MigrationStrategy applicationMigration();
