#pragma once

// What a kitchen ticket holds and how the kitchen display is set up: the items of a ticket
// (stored as JSON in kitchen_tickets.items), the preparation steps a ticket walks through and
// the shared setting "kds.settings". Nothing here touches the database.

#include <QtCore/QString>

#include <optional>
#include <vector>

#include "core/db/tables/sales_tables.h"

class AppLocalizations;

// One line of a ticket; a negative quantity is what was taken off the order.
struct KdsItem {
  std::optional<QString> categoryId{};
  QString name{};
  std::optional<QString> note{};
  qint64 qtyMilli = 0;

  bool operator==(const KdsItem&) const = default;
};

// A ticket row with its items decoded (its history is not kept: nothing reads it back).
struct KdsTicket {
  KitchenTicket row{};
  std::vector<KdsItem> items{};

  // Items are read in order up to the first that does not read (text that is not a JSON
  // array, an element that is not an object, a value of the wrong kind): those before it stay.
  static KdsTicket of(KitchenTicket row);
  // [{"n", "q", "c" when known, "note" when not empty}, …]
  static QString encodeItems(const std::vector<KdsItem>& items);

  bool operator==(const KdsTicket&) const = default;
};

struct KdsStep {
  QString id{};
  QString name{};
  bool board = true;  // tickets at this step show on the customer display's board

  bool operator==(const KdsStep&) const = default;
};

struct KdsSettings {
  bool enabled = false;   // the kitchen display is in use
  bool printToo = false;  // kitchen tickets are printed all the same
  std::vector<KdsStep> steps{};

  KdsSettings copyWith(std::optional<bool> enabled, std::optional<bool> printToo = std::nullopt,
                       std::optional<std::vector<KdsStep>> steps = std::nullopt) const;
  // {"enabled", "printToo", "steps": [{"id", "name", "board"}]}.
  QString encode() const;
  // No text or an empty one, or any text that does not read whole: the default settings.
  static KdsSettings decode(const std::optional<QString>& text);
  // Received, Preparing, Ready in the language given.
  static std::vector<KdsStep> defaultSteps(const AppLocalizations& messages);

  bool operator==(const KdsSettings&) const = default;
};

// The steps in force: the stored ones, else the three default steps; never empty.
std::vector<KdsStep> kdsSteps(const KdsSettings& settings, const AppLocalizations& messages);
