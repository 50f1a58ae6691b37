/*
 * Hands out consecutive numbers with a read and an upsert on one Tx, so a rollback of that
 * transaction takes the number back as well.
 */
#include "core/db/document_sequence.h"

#include "core/db/db.h"
#include "core/db/tables/core_tables.h"

qint64 takeNextSequenceNumber(Tx& tx, const QString& storeId, const QString& docType, int year) {
  auto row = tx.selectOne(QStringLiteral("SELECT \"last_number\" FROM \"document_sequences\" "
                                         "WHERE \"store_id\" = ? AND \"doc_type\" = ? AND \"year\" = ?"),
                          {storeId, docType, qint64(year)});
  // Without a row this gives 1; a stored 41 gives 42.
  const qint64 next = (row ? row->integerOr(QStringLiteral("last_number")) : 0) + 1;
  tx.insertOrUpdate<DocumentSequencesTable>(DocumentSequencesCompanion::insert(storeId, docType, year, next));
  return next;
}
