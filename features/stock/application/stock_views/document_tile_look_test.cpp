/*
 * Checks what a document row shows by comparing complete DocumentTileLook values, so a change in a
 * field that a case is not about fails as well. A helper builds a document with a fixed id, depot,
 * creation date and line count, and each case then changes the few fields it needs. A second test
 * reads the route from the QML map.
 */
#include "features/stock/application/stock_views/document_tile_look.h"

#include <gtest/gtest.h>

namespace {

// Party, reason, validation time and target are left unset, so a document used as built takes the
// fallbacks: the depot's name, the creation date and, for a transfer, the dash.
DocumentListItem document(const char* type, const char* status, std::optional<QString> number = std::nullopt) {
  DocumentListItem item;
  item.document.id = QStringLiteral("doc1");
  item.document.type = QString::fromLatin1(type);
  item.document.status = QString::fromLatin1(status);
  item.document.number = std::move(number);
  // Day and month differ, so swapping them would give 03/05/2026 and fail. The time of day must
  // not appear in the expected text.
  item.document.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 41));
  item.depotName = QStringLiteral("Dépôt principal");
  item.lineCount = 2;
  return item;
}

TEST(DocumentTileLook, TitleStatusDescriptionAndDate) {
  DocumentListItem draftEntry = document("entry", "draft");
  draftEntry.document.partyName = QStringLiteral("Atlas Distribution");

  DocumentListItem cancelledExit = document("exit", "cancelled", QStringLiteral("BS-2026-0004"));
  cancelledExit.document.reason = QStringLiteral("damage");
  // A different day from the creation date, 5 March, so the expected 28/02/2026 can come only from
  // validatedAt.
  cancelledExit.document.validatedAt = QDateTime(QDate(2026, 2, 28), QTime(18, 5));

  // With no reason set, reasonKey has to stay empty and the depot moves into the description.
  DocumentListItem exitWithoutReason = document("exit", "draft");

  DocumentListItem transfer = document("transfer", "validated", QStringLiteral("BT-2026-0001"));
  transfer.targetName = QStringLiteral("Réserve");
  DocumentListItem transferWithoutTarget = document("transfer", "draft");

  DocumentListItem delivery = document("delivery", "validated", QStringLiteral("BL-2026-0012"));
  // Set but empty, not missing: this reaches the isEmpty() check in orDepot(), which an unset name
  // would skip.
  delivery.document.partyName = QString();

  // The expected looks are filled by position, in the order in which DocumentTileLook declares its
  // fields. Adding or moving a field there means changing each row here; two neighbouring strings
  // that trade places would still compile.
  const struct {
    const char* what;
    DocumentListItem item;
    DocumentTileLook look;
  } cases[] = {
      {"a draft entry without number, with a supplier",
       draftEntry,
       {"doc1", "entry", "draft", "move_to_inbox", "", "docEntry", false, {}, "Atlas Distribution", 2, "05/03/2026"}},
      {"a cancelled exit: its number struck through, the reason, the day of validation",
       cancelledExit,
       {"doc1", "exit", "cancelled", "outbox", "BS-2026-0004", "docExit", true, "reasonDamage", "", 2, "28/02/2026"}},
      {"an exit without reason: its depot",
       exitWithoutReason,
       {"doc1", "exit", "draft", "outbox", "", "docExit", false, {}, "Dépôt principal", 2, "05/03/2026"}},
      {"a transfer: both depots",
       transfer,
       {"doc1",
        "transfer",
        "validated",
        "swap_horiz",
        "BT-2026-0001",
        "docTransfer",
        false,
        {},
        "Dépôt principal → Réserve",
        2,
        "05/03/2026"}},
      {"a transfer whose target has no name",
       transferWithoutTarget,
       {"doc1",
        "transfer",
        "draft",
        "swap_horiz",
        "",
        "docTransfer",
        false,
        {},
        "Dépôt principal → —",
        2,
        "05/03/2026"}},
      {"a delivery with an empty party: its depot",
       delivery,
       {"doc1",
        "delivery",
        "validated",
        "local_shipping",
        "BL-2026-0012",
        "docDelivery",
        false,
        {},
        "Dépôt principal",
        2,
        "05/03/2026"}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the text in what tells which case failed.
  for (const auto& c : cases) EXPECT_EQ(documentTileLook(c.item), c.look) << c.what;
}

}  // namespace

namespace {

// A tile opens its document by a route whose id is encoded (ids can come from the cloud).
TEST(DocumentTileLook, TheTileOpensItsDocumentByItsEncodedRoute) {
  DocumentListItem item = document("entry", "draft");
  // Left as they are, the slash would split the path and the question mark would begin a query.
  // Encoded as %2F and %3F, they keep the id in a single path segment.
  item.document.id = QStringLiteral("d/1?x");
  EXPECT_EQ(documentTileMap(item).value(QStringLiteral("route")).toString(), "/bon/d%2F1%3Fx");
}

}  // namespace
