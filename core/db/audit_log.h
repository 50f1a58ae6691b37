#pragma once

// The audit log: an append-only journal of sensitive actions. Every writer builds its row
// the same way, and writes it in the same transaction as the change it records.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

#include "core/db/tables/core_tables.h"
#include "core/json/json.h"

class Tx;

struct AuditActor {
  // The signed-in user's tenant and id; both empty when nobody is signed in.
  std::optional<QString> tenantId;
  std::optional<QString> userId;
};

// A row with a new version-7 id; details is written as compact JSON with its keys in the
// order the writer put them ("{}" for an empty object).
AuditLogsCompanion auditRow(const QString& action, const Json& details, const AuditActor& actor,
                            const QDateTime& occurredAt);

void writeAudit(Tx& tx, const QString& action, const Json& details, const AuditActor& actor,
                const QDateTime& occurredAt);
