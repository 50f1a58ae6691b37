#pragma once

// What a sale receipt shows: a logo, a header and a footer text, which of the usual blocks
// appear, the language of its texts and its style. Stored as JSON under "ticket.layout" (a
// setting shared between the shop's devices); while that key is absent, the older
// "ticket.footer" and "ticket.barcode" make the layout in force.

#include <QtCore/QString>

#include <optional>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "shared/printing/stored_setting.h"

enum class TicketStyle { classic, table };

QString ticketStyleName(TicketStyle style);

class TicketLayout {
 public:
  struct Changes {
    std::optional<QString> logo = std::nullopt;
    std::optional<QString> header = std::nullopt;
    std::optional<QString> footer = std::nullopt;
    std::optional<bool> showStoreName = std::nullopt;
    std::optional<bool> showNumber = std::nullopt;
    std::optional<bool> showDate = std::nullopt;
    std::optional<bool> showSeller = std::nullopt;
    std::optional<bool> showCustomer = std::nullopt;
    std::optional<bool> showUnitPrice = std::nullopt;
    std::optional<bool> showPayments = std::nullopt;
    std::optional<bool> showBarcode = std::nullopt;
    std::optional<QString> language = std::nullopt;
    std::optional<TicketStyle> style = std::nullopt;
  };

  // The logo's file name in the photo folder; empty for none.
  QString logo;
  QString header;
  QString footer;
  bool showStoreName = true;
  bool showNumber = true;
  bool showDate = true;
  bool showSeller = true;
  bool showCustomer = true;
  bool showUnitPrice = true;
  bool showPayments = true;
  bool showBarcode = true;
  // The receipt's language code; empty means the application's language.
  QString language;
  TicketStyle style = TicketStyle::classic;

  TicketLayout copyWith(const Changes& changes) const;

  // "table" gives table; any other value (another case included), a missing key and null give
  // classic.
  static TicketStyle styleOf(const Json& value);
  // The thirteen keys in their order; a text or truth-value key of another JSON type throws
  // StoredSettingError.
  static TicketLayout fromJson(const Json& object);
  Json toJson() const;
  QString toJsonText() const;

  bool operator==(const TicketLayout&) const = default;
};

class TicketLayoutController : public StoredSettingController {
  Q_OBJECT

 public:
  explicit TicketLayoutController(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);

  const TicketLayout& value() const { return value_; }

  QCoro::Task<void> load() override;
  QCoro::Task<void> save(TicketLayout layout);

 private:
  TicketLayout value_;
};

// Kept for the run; the cloud sync invalidates it when shared settings arrive.
extern const Provider<TicketLayoutController> ticketLayoutProvider;

// The layout in force once it has been read (printing right after start).
QCoro::Task<TicketLayout> loadedTicketLayout(std::shared_ptr<TicketLayoutController> controller);

// The file of the layout's logo in the photo folder, or an empty path when the layout has none,
// the folder is not known, or the name is not a bare file name inside it.
QString ticketLogoFile(const QString& photoFolder, const TicketLayout& layout);
