/*
 * Converts a receipt layout to and from its stored JSON, and loads and saves it through the
 * settings database. A load reads the stored text, or the older keys when there is none, then sets
 * the value and emits changed; a save sets and announces its value first and writes afterwards.
 * Both share the saves_ counter, by which a load notices a save made during its reads. Printing
 * goes through loadedTicketLayout, which waits for the first load before it takes the value.
 */
#include "shared/printing/ticket_layout.h"

#include <QtCore/QPointer>

#include "core/async/detached.h"
#include "core/db/app_database.h"
#include "shared/printing/ticket_logo.h"

namespace {

const QString kKey = QStringLiteral("ticket.layout");

}  // namespace

QString ticketStyleName(TicketStyle style) {
  // styleOf must recognise the name written here for table; any other text is read back as
  // classic.
  return style == TicketStyle::table ? QStringLiteral("table") : QStringLiteral("classic");
}

// An unset change keeps the field, while a set but empty one clears it: {.footer = QString()}
// removes the footer.
TicketLayout TicketLayout::copyWith(const Changes& c) const {
  TicketLayout copy = *this;
  if (c.logo) copy.logo = *c.logo;
  if (c.header) copy.header = *c.header;
  if (c.footer) copy.footer = *c.footer;
  if (c.showStoreName) copy.showStoreName = *c.showStoreName;
  if (c.showNumber) copy.showNumber = *c.showNumber;
  if (c.showDate) copy.showDate = *c.showDate;
  if (c.showSeller) copy.showSeller = *c.showSeller;
  if (c.showCustomer) copy.showCustomer = *c.showCustomer;
  if (c.showUnitPrice) copy.showUnitPrice = *c.showUnitPrice;
  if (c.showPayments) copy.showPayments = *c.showPayments;
  if (c.showBarcode) copy.showBarcode = *c.showBarcode;
  if (c.language) copy.language = *c.language;
  if (c.style) copy.style = *c.style;
  return copy;
}

TicketStyle TicketLayout::styleOf(const Json& value) {
  // The type is tested before the text is taken, so null or 3 gives classic instead of reaching
  // the conversion.
  return value.is_string() && value.get<std::string>() == "table" ? TicketStyle::table : TicketStyle::classic;
}

TicketLayout TicketLayout::fromJson(const Json& o) {
  TicketLayout l;
  // Each fallback repeats the default of its member in the header, so {} reads as TicketLayout().
  // A changed default has to be changed in both places.
  l.logo = storedText(o, "logo", QString(), kKey);
  l.header = storedText(o, "header", QString(), kKey);
  l.footer = storedText(o, "footer", QString(), kKey);
  l.showStoreName = storedBool(o, "showStoreName", true, kKey);
  l.showNumber = storedBool(o, "showNumber", true, kKey);
  l.showDate = storedBool(o, "showDate", true, kKey);
  l.showSeller = storedBool(o, "showSeller", true, kKey);
  l.showCustomer = storedBool(o, "showCustomer", true, kKey);
  l.showUnitPrice = storedBool(o, "showUnitPrice", true, kKey);
  l.showPayments = storedBool(o, "showPayments", true, kKey);
  l.showBarcode = storedBool(o, "showBarcode", true, kKey);
  l.language = storedText(o, "language", QString(), kKey);
  const auto style = o.find("style");
  l.style = style == o.end() ? TicketStyle::classic : styleOf(*style);
  return l;
}

Json TicketLayout::toJson() const {
  // The stored text is expected with its keys in this order. A new field needs a line here, in
  // fromJson and in copyWith.
  Json o = Json::object();
  o["logo"] = logo;
  o["header"] = header;
  o["footer"] = footer;
  o["showStoreName"] = showStoreName;
  o["showNumber"] = showNumber;
  o["showDate"] = showDate;
  o["showSeller"] = showSeller;
  o["showCustomer"] = showCustomer;
  o["showUnitPrice"] = showUnitPrice;
  o["showPayments"] = showPayments;
  o["showBarcode"] = showBarcode;
  o["language"] = language;
  o["style"] = ticketStyleName(style);
  return o;
}

QString TicketLayout::toJsonText() const { return writeJson(toJson()); }

TicketLayoutController::TicketLayoutController(std::shared_ptr<AppDatabase> db, QObject* parent)
    : StoredSettingController(std::move(db), kKey, parent) {}

QCoro::Task<void> TicketLayoutController::load() {
  // The controller may be destroyed while a read is pending. The QPointer then becomes null, so it
  // is tested after each await before a member is touched.
  QPointer<TicketLayoutController> self(this);
  const quint64 savesBefore = saves_;
  try {
    auto read = db_->readSetting(kKey);
    const std::optional<QString> stored = co_await read;
    if (!self) co_return;
    if (!stored) {
      // The older loose settings make the layout until one is saved.
      auto readBarcode = db_->readSetting(QStringLiteral("ticket.barcode"));
      const std::optional<QString> barcode = co_await readBarcode;
      if (!self) co_return;
      auto readFooter = db_->readSetting(QStringLiteral("ticket.footer"));
      const std::optional<QString> footer = co_await readFooter;
      if (!self) co_return;
      // A save made during the reads has already set a newer value, which the older settings must
      // not overwrite.
      if (saves_ == savesBefore) {
        TicketLayout legacy;
        legacy.footer = footer.value_or(QString());
        // Hidden by the exact text "0" alone: "00", an empty text and an absent key all leave the
        // barcode shown, as an empty optional never equals a string.
        legacy.showBarcode = barcode != QStringLiteral("0");
        value_ = legacy;
        emit changed();
      }
    } else if (saves_ == savesBefore) {
      // Damaged text throws before the assignment, so the value in force stays and changed is not
      // emitted.
      value_ = TicketLayout::fromJson(storedObject(*stored, kKey));
      emit changed();
    }
  } catch (...) {
    // A failed read also ends the first load, so code waiting for it can go on with the value in
    // force; the error still reaches the caller.
    if (self) finishFirstLoad();
    throw;
  }
  finishFirstLoad();
}

QCoro::Task<void> TicketLayoutController::save(TicketLayout layout) {
  // The value and the counter change before the first await, so a load already under way sees the
  // save and leaves its value alone.
  value_ = layout;
  ++saves_;
  emit changed();
  auto write = writeStored(layout.toJsonText());
  co_await write;
}

const Provider<TicketLayoutController> ticketLayoutProvider{
    "ticketLayoutProvider", [](ServiceContainer& c) {
      auto controller = std::make_shared<TicketLayoutController>(c.read(appDatabaseProvider));
      // Nobody waits for this load here, so the controller may still hold the default layout when
      // it is handed out.
      runDetached(controller->load());
      return controller;
    }};

QCoro::Task<TicketLayout> loadedTicketLayout(std::shared_ptr<TicketLayoutController> controller) {
  auto loading = controller->firstLoad();
  // The shared_ptr taken by value keeps the controller alive during the wait.
  co_await loading;
  co_return controller->value();
}

QString ticketLogoFile(const QString& photoFolder, const TicketLayout& layout) {
  if (layout.logo.isEmpty()) return {};
  // A layout can come from another device, so its logo name is checked by pictureFileIn and not
  // simply joined to the folder.
  return pictureFileIn(photoFolder, layout.logo);
}
