/*
 * Turns an action, its details and its actor into a journal row; writeAudit leaves the commit to
 * the Tx it is given.
 */
#include "core/db/audit_log.h"

#include "core/db/db.h"
#include "core/ids/uuid.h"

AuditLogsCompanion auditRow(const QString& action, const Json& details, const AuditActor& actor,
                            const QDateTime& occurredAt) {
  AuditLogsCompanion row = AuditLogsCompanion::insert(newUuidV7(), action, occurredAt);
  row.tenantId = actor.tenantId;
  row.userId = actor.userId;
  // Null, an array or a scalar is also stored as {}, so the column holds an object.
  row.details = details.is_object() && !details.empty() ? writeJson(details) : QStringLiteral("{}");
  return row;
}

void writeAudit(Tx& tx, const QString& action, const Json& details, const AuditActor& actor,
                const QDateTime& occurredAt) {
  tx.insert<AuditLogsTable>(auditRow(action, details, actor, occurredAt));
}
