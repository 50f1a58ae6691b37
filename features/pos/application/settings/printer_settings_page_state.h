#pragma once

// The thermal printer page, in its three variants: the receipt printer, the label printer and
// the printer of one kitchen station. Every control saves at once a copy of the stored
// configuration with one or two fields changed. Also the Bluetooth LE search sheet (a 15 s
// scan) and the address check of a network printer.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/container/service_container.h"
#include "l10n/message_keys.h"
#include "shared/printing/ble_central.h"
#include "shared/printing/printer_config.h"
#include "shared/widgets/tv_timer.h"

class BleScan;

// A typed printer address: a host name or an IPv4 address, optionally followed by ":" and a
// port from 1 to 65535.
bool isValidPrinterAddress(const QString& address);

// A label field's text: a whole number from 0 to 120; nothing for any other text.
std::optional<int> labelMillimetres(const QString& text);

// The label sizes offered, width by height in millimetres, in their order.
inline constexpr std::pair<int, int> kLabelSizes[] = {{40, 30}, {50, 30}, {50, 25}, {60, 40}, {30, 20}, {58, 40}};

enum class PrinterVariant { receipt, label, station };

class PrinterSettingsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The route's arguments: a station id wins over the label flag.
  Q_PROPERTY(bool label READ label WRITE setLabel NOTIFY changed)
  Q_PROPERTY(QString stationId READ stationId WRITE setStationId NOTIFY changed)
  // "receipt", "label" or "station".
  Q_PROPERTY(QString variant READ variantName NOTIFY changed)
  // The stored configuration.
  Q_PROPERTY(QString kind READ kind NOTIFY changed)
  Q_PROPERTY(QString address READ address NOTIFY changed)
  Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
  Q_PROPERTY(QString language READ language NOTIFY changed)
  Q_PROPERTY(int paperMm READ paperMm NOTIFY changed)
  Q_PROPERTY(int copies READ copies NOTIFY changed)
  Q_PROPERTY(bool autoPrint READ autoPrint NOTIFY changed)
  Q_PROPERTY(bool autoDrawer READ autoDrawer NOTIFY changed)
  Q_PROPERTY(bool flip READ flip NOTIFY changed)
  Q_PROPERTY(int labelWidthMm READ labelWidthMm NOTIFY changed)
  Q_PROPERTY(int labelHeightMm READ labelHeightMm NOTIFY changed)
  Q_PROPERTY(int gapMm READ gapMm NOTIFY changed)
  // The parts of the page shown, in their order (see sections()).
  Q_PROPERTY(QStringList sections READ sections NOTIFY changed)
  // The device card: its title and subtitle as a message key, or the stored name or address
  // when the key is empty.
  Q_PROPERTY(QString deviceTitleKey READ deviceTitleKeyName NOTIFY changed)
  Q_PROPERTY(QString deviceSubtitleKey READ deviceSubtitleKeyName NOTIFY changed)
  // The text the address field starts with: the stored address of a network printer. Its notice
  // fires only when the field is made (once the stored value is known), never on a save: the
  // field binds its text to it, and a notice per keystroke would empty the field as it is typed.
  Q_PROPERTY(QString initialAddress READ initialAddress NOTIFY initialAddressChanged)
  // The address field holds text that is not an address (nothing saved).
  Q_PROPERTY(bool addressInvalid READ addressInvalid NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool testEnabled READ testEnabled NOTIFY changed)
  Q_PROPERTY(bool drawerEnabled READ drawerEnabled NOTIFY changed)

 public:
  explicit PrinterSettingsPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  bool label() const { return label_; }
  void setLabel(bool label);
  const QString& stationId() const { return stationId_; }
  void setStationId(const QString& id);
  PrinterVariant variant() const;
  QString variantName() const;

  PrinterConfig config() const;
  QString kind() const { return printerKindName(config().kind); }
  QString address() const { return config().address; }
  QString deviceName() const { return config().name; }
  QString language() const { return printerLanguageName(config().language); }
  int paperMm() const { return config().paperMm; }
  int copies() const { return config().copies; }
  bool autoPrint() const { return config().autoPrint; }
  bool autoDrawer() const { return config().autoDrawer; }
  bool flip() const { return config().flip; }
  int labelWidthMm() const { return config().labelWidthMm; }
  int labelHeightMm() const { return config().labelHeightMm; }
  int gapMm() const { return config().gapMm; }

  // Of "kinds", "noneBanner", "autoPrintCard", "bleCard", "usbCard", "bluetoothCard",
  // "address", "languages", "labelFlip", "labelSize", "labelFields", "paper", "copies",
  // "receiptSwitches", "testTile", "drawerTile".
  QStringList sections() const;
  l10n::MessageKey deviceTitleKey() const;
  l10n::MessageKey deviceSubtitleKey() const;
  QString deviceTitleKeyName() const { return deviceTitleKey().toString(); }
  QString deviceSubtitleKeyName() const { return deviceSubtitleKey().toString(); }
  const QString& initialAddress() const { return initialAddress_; }
  bool addressInvalid() const { return addressInvalid_; }
  bool busy() const { return busy_; }
  bool testEnabled() const;
  bool drawerEnabled() const;

  // A kind chip, the selected one included: that kind with no device.
  Q_INVOKABLE void setKind(const QString& kind);
  // Each change of the address field: the text trimmed, saved when it is an address (or empty).
  Q_INVOKABLE void setAddressText(const QString& text);
  Q_INVOKABLE void setLanguage(const QString& language);
  Q_INVOKABLE void setPaperMm(int mm);
  Q_INVOKABLE void setCopies(int copies);
  Q_INVOKABLE void setAutoPrint(bool on);
  Q_INVOKABLE void setAutoDrawer(bool on);
  Q_INVOKABLE void setFlip(bool on);
  Q_INVOKABLE void setLabelSize(int widthMm, int heightMm);
  // "width", "height" or "gap" with the field's text; true when something was saved.
  Q_INVOKABLE bool setLabelField(const QString& field, const QString& text);

  // A printer of the computer (usb), a paired device (bluetooth), a Bluetooth LE printer found
  // by the search sheet (ble; printerConnected is shown).
  Q_INVOKABLE void chooseSystemPrinter(const QString& name);
  Q_INVOKABLE void choosePaired(const QString& address, const QString& name);
  Q_INVOKABLE void chooseBle(const QString& id, const QString& name);

  // The paired classic Bluetooth printers: pairedListed with the list, or a notice.
  Q_INVOKABLE void listPaired();
  QCoro::Task<void> listingPaired();

  Q_INVOKABLE void test();
  Q_INVOKABLE void openDrawer();
  QCoro::Task<void> testing();
  QCoro::Task<void> openingDrawer();

 signals:
  void changed();
  void initialAddressChanged();
  // A message key to show as a notice, with a detail to follow it (a printer's error text).
  void notice(const QString& key, const QString& detail);
  // The paired devices, to choose from: {name, address}.
  void pairedListed(const QVariantList& devices);

 private:
  PrinterConfigController* controller() const;
  void save(const PrinterConfig::Changes& changes);
  void watch();
  // Sets the busy flag around the action; a false result shows printError and the detail.
  QCoro::Task<void> run(std::function<QCoro::Task<std::optional<QString>>()> action);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  bool label_ = false;
  QString stationId_;
  std::shared_ptr<PrinterConfigController> controller_;
  std::vector<QMetaObject::Connection> watching_;
  bool addressMade_ = false;
  QString initialAddress_;
  bool addressInvalid_ = false;
  bool busy_ = false;
};

// The search sheet for Bluetooth LE printers: a scan of at most 15 s, the devices found
// strongest first, and the connection to the one tapped.
class BleSearchState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // {id, name, connecting}, strongest signal first (no strength counts as -999).
  Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
  Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
  // A message key; empty for none.
  Q_PROPERTY(QString errorKey READ errorKeyName NOTIFY changed)
  Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
  // No device, no scan, no error: "no printer found".
  Q_PROPERTY(bool showNoneFound READ showNoneFound NOTIFY changed)

 public:
  static constexpr int kScanMs = 15000;

  explicit BleSearchState(QObject* parent = nullptr);
  ~BleSearchState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  // Starts the first search.
  void attach(ServiceContainer& ref);
  void setTimers(TvTimerFactory timers) { timers_ = std::move(timers); }

  QVariantList devices() const;
  bool scanning() const { return scanning_; }
  l10n::MessageKey errorKey() const { return errorKey_; }
  QString errorKeyName() const { return errorKey_.toString(); }
  bool connecting() const { return !connectingId_.isEmpty(); }
  bool showNoneFound() const { return found_.empty() && !scanning_ && errorKey_.isEmpty(); }

  // The search-again button: the list is cleared and a new search starts.
  Q_INVOKABLE void searchAgain();
  Q_INVOKABLE void start();
  // The end of the search (the timer, a pick, the sheet closing).
  Q_INVOKABLE void end();
  Q_INVOKABLE void pick(const QString& id);
  QCoro::Task<void> picking(QString id);

 signals:
  void changed();
  // Connected: the sheet closes with that device.
  void picked(const QString& id, const QString& name);

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  TvTimerFactory timers_ = qtTvTimers();
  std::unique_ptr<TvTimer> timer_;
  std::unique_ptr<BleScan> scan_;
  // By id, with the order of first sight.
  std::vector<BleScanResult> found_;
  bool scanning_ = true;
  QString connectingId_;
  l10n::MessageKey errorKey_;
};
