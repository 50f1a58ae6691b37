/*
 * Converts printer configurations to and from their stored JSON and keeps the current one for each
 * role in a controller. A controller starts with its default, load() replaces that with the stored
 * value, and save() changes it at once and writes afterwards. The two can overlap, so they share
 * the counter saves_, by which a read that finishes late gives way to a newer save. The providers
 * and StationPrinters start the first read without waiting for it; code that needs the stored
 * printer goes through loadedPrinterConfig.
 */
#include "shared/printing/printer_config.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <array>
#include <limits>

#include "core/async/detached.h"
#include "core/db/app_database.h"

namespace {

// Indexed by the enum's value, so the order has to match PrinterKind and PrinterLanguage. The
// texts are what the settings hold: changing one makes rows already stored read as none or escpos.
constexpr std::array<const char*, 5> kKindNames{"none", "ble", "bluetooth", "usb", "network"};
constexpr std::array<const char*, 5> kLanguageNames{"escpos", "escposLegacy", "tspl", "cpcl", "zpl"};

// The position of the matching name is the enum value, so "usb" at index 3 gives PrinterKind::usb.
template <class E, std::size_t N>
std::optional<E> named(const std::array<const char*, N>& names, const QString& name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return std::nullopt;
}

const QString kSetting = QStringLiteral("printer");

// A stored whole number, whole (64 bits), brought into [low, high].
int storedIntIn(const Json& o, const char* key, int fallback, int low, int high) {
  // Clamped while still 64 bits wide, then narrowed. Narrowing first would turn a copies value of
  // 4294967297 into 1; this way it becomes the upper limit 3.
  return static_cast<int>(std::clamp<qint64>(storedInt(o, key, fallback, kSetting), low, high));
}

}  // namespace

QString printerKindName(PrinterKind kind) { return QLatin1String(kKindNames[static_cast<std::size_t>(kind)]); }

QString printerLanguageName(PrinterLanguage language) {
  return QLatin1String(kLanguageNames[static_cast<std::size_t>(language)]);
}

std::optional<PrinterKind> printerKindNamed(const QString& name) { return named<PrinterKind>(kKindNames, name); }

std::optional<PrinterLanguage> printerLanguageNamed(const QString& name) {
  return named<PrinterLanguage>(kLanguageNames, name);
}

PrinterConfig PrinterConfig::labelDefault() {
  PrinterConfig config;
  config.language = PrinterLanguage::tspl;
  return config;
}

PrinterConfig PrinterConfig::copyWith(const Changes& c) const {
  PrinterConfig copy = *this;
  if (c.kind) copy.kind = *c.kind;
  // An empty text counts as a change: passing QString() clears the address and makes isSet()
  // false, while std::nullopt keeps it.
  if (c.address) copy.address = *c.address;
  if (c.name) copy.name = *c.name;
  if (c.paperMm) copy.paperMm = *c.paperMm;
  if (c.copies) copy.copies = *c.copies;
  if (c.autoPrint) copy.autoPrint = *c.autoPrint;
  if (c.autoDrawer) copy.autoDrawer = *c.autoDrawer;
  if (c.language) copy.language = *c.language;
  if (c.labelWidthMm) copy.labelWidthMm = *c.labelWidthMm;
  if (c.labelHeightMm) copy.labelHeightMm = *c.labelHeightMm;
  if (c.gapMm) copy.gapMm = *c.gapMm;
  if (c.flip) copy.flip = *c.flip;
  if (c.sheetA5) copy.sheetA5 = *c.sheetA5;
  if (c.sheetPrinter) copy.sheetPrinter = *c.sheetPrinter;
  return copy;
}

PrinterConfig PrinterConfig::fromJson(const Json& o) {
  PrinterConfig c;
  // The two names compare exactly; a value that is not a text names no member.
  const auto kind = jsonString(o, "kind");
  c.kind = kind.present() ? printerKindNamed(kind.value).value_or(PrinterKind::none) : PrinterKind::none;
  const auto language = jsonString(o, "language");
  c.language = language.present() ? printerLanguageNamed(language.value).value_or(PrinterLanguage::escpos)
                                  : PrinterLanguage::escpos;
  c.address = storedText(o, "address", QString(), kSetting);
  c.name = storedText(o, "name", QString(), kSetting);
  c.paperMm = storedIntIn(o, "paperMm", 80, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  c.copies = storedIntIn(o, "copies", 1, 1, kMaxReceiptCopies);
  c.autoPrint = storedBool(o, "autoPrint", false, kSetting);
  c.autoDrawer = storedBool(o, "autoDrawer", false, kSetting);
  c.labelWidthMm = storedIntIn(o, "labelWidthMm", 40, 0, kMaxLabelMm);
  c.labelHeightMm = storedIntIn(o, "labelHeightMm", 30, 0, kMaxLabelMm);
  c.gapMm = storedIntIn(o, "gapMm", 2, 0, kMaxLabelMm);
  c.flip = storedBool(o, "flip", false, kSetting);
  c.sheetA5 = storedBool(o, "sheetA5", false, kSetting);
  c.sheetPrinter = storedText(o, "sheetPrinter", QString(), kSetting);
  c.sheetAddress = storedText(o, "sheetAddress", QString(), kSetting);
  c.sheetPaper = storedText(o, "sheetPaper", QStringLiteral("a4"), kSetting);
  return c;
}

// The keys have to match those read in fromJson. Values are written as they are, without the
// ranges: copies 0 held in memory is stored as 0 and comes back as 1.
Json PrinterConfig::toJson() const {
  Json o = Json::object();
  o["kind"] = printerKindName(kind);
  o["address"] = address;
  o["name"] = name;
  o["paperMm"] = paperMm;
  o["copies"] = copies;
  o["autoPrint"] = autoPrint;
  o["autoDrawer"] = autoDrawer;
  o["language"] = printerLanguageName(language);
  o["labelWidthMm"] = labelWidthMm;
  o["labelHeightMm"] = labelHeightMm;
  o["gapMm"] = gapMm;
  o["flip"] = flip;
  o["sheetA5"] = sheetA5;
  o["sheetPrinter"] = sheetPrinter;
  o["sheetAddress"] = sheetAddress;
  o["sheetPaper"] = sheetPaper;
  return o;
}

QString PrinterConfig::toJsonText() const { return writeJson(toJson()); }

PrinterConfigController::PrinterConfigController(std::shared_ptr<AppDatabase> db, QString key,
                                                 PrinterConfig defaultValue, QObject* parent)
    : StoredSettingController(std::move(db), std::move(key), parent), value_(std::move(defaultValue)) {}

QCoro::Task<void> PrinterConfigController::load() {
  // The controller may be destroyed while the read is suspended, so members are used after it only
  // once this pointer has been checked.
  QPointer<PrinterConfigController> self(this);
  // If a save raises saves_ from 0 to 1 during the read, the counts differ below and the older
  // stored value is dropped.
  const quint64 savesBefore = saves_;
  try {
    auto read = db_->readSetting(key());
    const std::optional<QString> stored = co_await read;
    if (!self) co_return;
    // A save made meanwhile is newer than what was read.
    if (saves_ == savesBefore && stored && !stored->isEmpty()) {
      // Replaces the whole value, so keys missing from the stored text take the fallbacks of
      // fromJson, not this controller's default.
      value_ = PrinterConfig::fromJson(storedObject(*stored, key()));
      emit changed();
    }
  } catch (...) {
    // A failed read ends the first load as well, with the default still in force, before the error
    // goes on to whoever runs load().
    if (self) finishFirstLoad();
    throw;
  }
  finishFirstLoad();
}

QCoro::Task<void> PrinterConfigController::save(PrinterConfig config) {
  value_ = config;
  // Raised before the first suspension, so a load already under way sees it when it resumes.
  ++saves_;
  emit changed();
  auto write = writeStored(config.toJsonText());
  // No member is used after this wait, so no check that the controller still exists is needed.
  co_await write;
}

// The task holds its own shared_ptr, which keeps the controller alive during the wait. The value
// is copied only afterwards, so it includes a save made in the meantime.
QCoro::Task<PrinterConfig> loadedPrinterConfig(std::shared_ptr<PrinterConfigController> controller) {
  auto loading = controller->firstLoad();
  co_await loading;
  co_return controller->value();
}

StationPrinters::StationPrinters(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) {}

QString StationPrinters::keyOf(const QString& stationId) { return QStringLiteral("kitchen.printer.") + stationId; }

std::shared_ptr<PrinterConfigController> StationPrinters::of(const QString& stationId) {
  // A new id gets a null entry here, which the next lines fill. Later calls return the same
  // controller, so the read starts once per station and a save is seen by everyone holding it.
  auto& controller = controllers_[stationId];
  if (!controller) {
    controller = std::make_shared<PrinterConfigController>(db_, keyOf(stationId), PrinterConfig());
    runDetached(controller->load());
  }
  return controller;
}

namespace {

// The controller is returned while its read may still be running, so value() can be the default
// for a while.
std::shared_ptr<PrinterConfigController> startedController(ServiceContainer& c, const char* key,
                                                           PrinterConfig defaultValue) {
  auto controller =
      std::make_shared<PrinterConfigController>(c.read(appDatabaseProvider), QLatin1String(key), defaultValue);
  runDetached(controller->load());
  return controller;
}

}  // namespace

const Provider<PrinterConfigController> printerConfigProvider{
    "printerConfigProvider",
    [](ServiceContainer& c) { return startedController(c, "printer.config", PrinterConfig()); }};

const Provider<PrinterConfigController> labelPrinterConfigProvider{
    "labelPrinterConfigProvider",
    [](ServiceContainer& c) { return startedController(c, "label.printer.config", PrinterConfig::labelDefault()); }};

// Creating this reads no setting; a station's read starts with the first of() for its id.
const Provider<StationPrinters> stationPrinterProvider{
    "stationPrinterProvider",
    [](ServiceContainer& c) { return std::make_shared<StationPrinters>(c.read(appDatabaseProvider)); }};
