#pragma once

// One printer as the system drives it (how it is reached, the language it speaks, paper and
// label sizes, a few switches), stored as JSON under one settings key per role: the receipt
// printer "printer.config", the label printer "label.printer.config" and one printer per
// kitchen station "kitchen.printer.<station id>".

#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "core/json/json.h"
#include "shared/printing/stored_setting.h"

// The transports, in this order; stored by name.
enum class PrinterKind { none, ble, bluetooth, usb, network };
// The command languages, in this order; stored by name.
enum class PrinterLanguage { escpos, escposLegacy, tspl, cpcl, zpl };

// What the printer pages set: one to three copies of a receipt, label sizes and gaps of 0 to
// 120 mm. A stored number is read into its range (a receipt never prints no copy, a job never
// holds billions of them).
inline constexpr int kMaxReceiptCopies = 3;
inline constexpr int kMaxLabelMm = 120;

QString printerKindName(PrinterKind kind);
QString printerLanguageName(PrinterLanguage language);
// The member whose name is exactly the text; nothing for any other text.
std::optional<PrinterKind> printerKindNamed(const QString& name);
std::optional<PrinterLanguage> printerLanguageNamed(const QString& name);

class PrinterConfig {
 public:
  // The arguments of copyWith: a field left empty keeps its value. sheetAddress and
  // sheetPaper are not among them: a copy keeps them.
  struct Changes {
    std::optional<PrinterKind> kind = std::nullopt;
    std::optional<QString> address = std::nullopt;
    std::optional<QString> name = std::nullopt;
    std::optional<int> paperMm = std::nullopt;
    std::optional<int> copies = std::nullopt;
    std::optional<bool> autoPrint = std::nullopt;
    std::optional<bool> autoDrawer = std::nullopt;
    std::optional<PrinterLanguage> language = std::nullopt;
    std::optional<int> labelWidthMm = std::nullopt;
    std::optional<int> labelHeightMm = std::nullopt;
    std::optional<int> gapMm = std::nullopt;
    std::optional<bool> flip = std::nullopt;
    std::optional<bool> sheetA5 = std::nullopt;
    std::optional<QString> sheetPrinter = std::nullopt;
  };

  PrinterKind kind = PrinterKind::none;
  // Bluetooth LE device id, classic Bluetooth hardware address, system printer name, or a
  // host name or IP address with an optional ":port".
  QString address;
  QString name;
  int paperMm = 80;
  int copies = 1;
  bool autoPrint = false;
  bool autoDrawer = false;
  PrinterLanguage language = PrinterLanguage::escpos;
  int labelWidthMm = 40;
  int labelHeightMm = 30;
  int gapMm = 2;
  bool flip = false;
  bool sheetA5 = false;
  QString sheetPrinter;
  QString sheetAddress;
  QString sheetPaper = QStringLiteral("a4");

  // The label printer's default: the same, in TSPL.
  static PrinterConfig labelDefault();

  bool isSet() const { return kind != PrinterKind::none && !address.isEmpty(); }
  PrinterConfig copyWith(const Changes& changes) const;

  // The sixteen keys in their order. An unknown kind reads as none, an unknown language as
  // escpos (for every role). A text, whole-number or truth-value key of another JSON type
  // throws StoredSettingError. Whole numbers are read as 64 bits and brought into their range:
  // paperMm into 32 bits, copies into 1 to kMaxReceiptCopies, the label sizes and gap into 0 to
  // kMaxLabelMm.
  static PrinterConfig fromJson(const Json& object);
  Json toJson() const;
  QString toJsonText() const;

  bool operator==(const PrinterConfig&) const = default;
};

// The observable holder of one printer: the default until the stored value is read.
class PrinterConfigController : public StoredSettingController {
  Q_OBJECT

 public:
  PrinterConfigController(std::shared_ptr<AppDatabase> db, QString key, PrinterConfig defaultValue,
                          QObject* parent = nullptr);

  const PrinterConfig& value() const { return value_; }

  QCoro::Task<void> load() override;
  // Publishes the configuration first, then stores it; a failed write fails the task after
  // the new value is already in force.
  QCoro::Task<void> save(PrinterConfig config);

 private:
  PrinterConfig value_;
};

// The printers of the kitchen stations, one controller per station id, each kept for the run.
class StationPrinters {
 public:
  explicit StationPrinters(std::shared_ptr<AppDatabase> db);
  // "kitchen.printer." followed by the id; built (and its read started) on first use.
  std::shared_ptr<PrinterConfigController> of(const QString& stationId);
  static QString keyOf(const QString& stationId);

 private:
  std::shared_ptr<AppDatabase> db_;
  std::map<QString, std::shared_ptr<PrinterConfigController>> controllers_;
};

// The configuration in force once it has been read (a kitchen ticket right after start).
QCoro::Task<PrinterConfig> loadedPrinterConfig(std::shared_ptr<PrinterConfigController> controller);

extern const Provider<PrinterConfigController> printerConfigProvider;
extern const Provider<PrinterConfigController> labelPrinterConfigProvider;
extern const Provider<StationPrinters> stationPrinterProvider;
