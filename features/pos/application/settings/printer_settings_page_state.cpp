/*
 * Holds the state behind the printer page and the Bluetooth LE search sheet. On the page, the
 * variant picks a stored-setting controller: the getters read it, the setters save a changed copy
 * through it, and its signals come back as changed(). Printing a test page and opening the drawer
 * both pass through run(), which holds the busy flag. The sheet runs one timed scan at a time,
 * gathers the devices found, and ends the scan before it connects to one. Coroutines that touch
 * their object after a wait first check that it still exists.
 */
#include "features/pos/application/settings/printer_settings_page_state.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "core/text/text.h"
#include "shared/printing/ble_printer.h"
#include "shared/printing/print_entry_points.h"
#include "shared/printing/printer_errors.h"
#include "shared/printing/thermal_printer.h"

// At most one colon is accepted, so an IPv6 address is refused. With "till:9100" the host is
// "till" and the port 9100; "till:" fails because its port is empty, and "till:70000" passes the
// digit check but not the range.
bool isValidPrinterAddress(const QString& address) {
  const QStringList parts = address.split(QLatin1Char(':'));
  if (parts.size() > 2) return false;
  // The lookahead limits the whole name to 253 characters. Each part between dots has 1 to 63: a
  // first and a last letter or digit with up to 61 characters between them, so a hyphen can't
  // stand at either end.
  static const QRegularExpression host(
      QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}"
                     "[A-Za-z0-9])?)*$"));
  if (!host.match(parts[0]).hasMatch()) return false;
  if (parts.size() == 1) return true;
  // Five digits at most keep the number at 99999 or less, so the conversion can't overflow before
  // the range is checked.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
  if (!digits.match(parts[1]).hasMatch()) return false;
  const int port = parts[1].toInt();
  return port >= 1 && port <= 65535;
}

// Zero is a valid result, so callers must test the optional and not the number. " 40 " gives 40;
// an empty text, "12.5" and "121" give nothing.
std::optional<int> labelMillimetres(const QString& text) {
  bool ok = false;
  const int value = trimWhiteSpace(text).toInt(&ok, 10);
  if (!ok || value < 0 || value > kMaxLabelMm) return std::nullopt;
  return value;
}

PrinterSettingsPageState::PrinterSettingsPageState(QObject* parent) : QObject(parent) {}

void PrinterSettingsPageState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached. A later services object is remembered but the page
  // keeps its first container.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void PrinterSettingsPageState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  watch();
}

void PrinterSettingsPageState::setLabel(bool label) {
  if (label == label_) return;
  label_ = label;
  // Another printer: its field starts with its own address.
  addressMade_ = false;
  // Once attached, watch() ends with an update that emits changed(), so none is emitted here.
  // Before that it does nothing, which lets the label flag and the station id be set ahead of the
  // services.
  watch();
}

void PrinterSettingsPageState::setStationId(const QString& id) {
  if (id == stationId_) return;
  stationId_ = id;
  addressMade_ = false;
  watch();
}

PrinterVariant PrinterSettingsPageState::variant() const {
  if (!stationId_.isEmpty()) return PrinterVariant::station;
  return label_ ? PrinterVariant::label : PrinterVariant::receipt;
}

QString PrinterSettingsPageState::variantName() const {
  switch (variant()) {
    case PrinterVariant::label:
      return QStringLiteral("label");
    case PrinterVariant::station:
      return QStringLiteral("station");
    case PrinterVariant::receipt:
      break;
  }
  return QStringLiteral("receipt");
}

// Moves the page to the controller of the current variant. It must run after each change of the
// label flag or the station id.
void PrinterSettingsPageState::watch() {
  if (!ref_) return;
  // Without this the controller of the previous variant would go on triggering updates of the
  // page.
  for (const QMetaObject::Connection& c : watching_) disconnect(c);
  switch (variant()) {
    case PrinterVariant::receipt:
      controller_ = ref_->read(printerConfigProvider);
      break;
    case PrinterVariant::label:
      controller_ = ref_->read(labelPrinterConfigProvider);
      break;
    case PrinterVariant::station:
      controller_ = ref_->get(stationPrinterProvider).of(stationId_);
      break;
  }
  auto update = [this] {
    // The address field is made once, with the stored address once it is known; it does not
    // follow later changes.
    if (!addressMade_ && controller_->loaded()) {
      addressMade_ = true;
      const PrinterConfig c = controller_->value();
      // For the other kinds the stored address is a device id, a hardware address or a printer
      // name, none of which belongs in the network field.
      initialAddress_ = c.kind == PrinterKind::network ? c.address : QString();
      emit initialAddressChanged();
    }
    emit changed();
  };
  watching_ = {connect(controller_.get(), &StoredSettingController::changed, this, update),
               connect(controller_.get(), &StoredSettingController::loadedChanged, this, update)};
  // The controller may have loaded before the connections were made, and then no signal would come
  // to fill the page.
  update();
}

PrinterConfigController* PrinterSettingsPageState::controller() const { return controller_.get(); }

// Before a controller is attached the getters still need values to show: the defaults, which the
// label printer has of its own.
PrinterConfig PrinterSettingsPageState::config() const {
  if (controller_) return controller_->value();
  return variant() == PrinterVariant::label ? PrinterConfig::labelDefault() : PrinterConfig();
}

// Fields not named in the changes keep their current values. The save runs detached, so the setter
// returns at once; without a controller the change is dropped.
void PrinterSettingsPageState::save(const PrinterConfig::Changes& changes) {
  if (controller_) runDetached(controller_->save(config().copyWith(changes)));
}

// A network receipt printer gives kinds, address, languages, paper, copies, receiptSwitches,
// testTile, drawerTile. A usb label printer gives kinds, usbCard, languages, labelFlip, labelSize,
// labelFields, testTile.
QStringList PrinterSettingsPageState::sections() const {
  const PrinterConfig c = config();
  const PrinterVariant v = variant();
  QStringList s{QStringLiteral("kinds")};
  if (c.kind == PrinterKind::none) {
    s << QStringLiteral("noneBanner");
    if (v == PrinterVariant::receipt) s << QStringLiteral("autoPrintCard");
    return s;
  }
  switch (c.kind) {
    case PrinterKind::ble:
      s << QStringLiteral("bleCard");
      break;
    case PrinterKind::usb:
      s << QStringLiteral("usbCard");
      break;
    case PrinterKind::bluetooth:
      s << QStringLiteral("bluetoothCard");
      break;
    case PrinterKind::network:
      s << QStringLiteral("address");
      break;
    // Already returned above; the case only keeps the switch complete.
    case PrinterKind::none:
      break;
  }
  s << QStringLiteral("languages");
  if (v == PrinterVariant::label) {
    s << QStringLiteral("labelFlip") << QStringLiteral("labelSize") << QStringLiteral("labelFields");
  } else {
    s << QStringLiteral("paper");
    if (v == PrinterVariant::receipt) s << QStringLiteral("copies") << QStringLiteral("receiptSwitches");
  }
  s << QStringLiteral("testTile");
  if (v == PrinterVariant::receipt) s << QStringLiteral("drawerTile");
  return s;
}

l10n::MessageKey PrinterSettingsPageState::deviceTitleKey() const {
  const PrinterConfig c = config();
  if (!c.name.isEmpty()) return {};
  return c.kind == PrinterKind::ble ? l10n::MessageKey("printerSearch") : l10n::MessageKey("printerChoose");
}

l10n::MessageKey PrinterSettingsPageState::deviceSubtitleKey() const {
  const PrinterConfig c = config();
  const bool stored = !c.address.isEmpty();
  switch (c.kind) {
    case PrinterKind::ble:
      return stored ? l10n::MessageKey("printerChange") : l10n::MessageKey("printerBleHint");
    case PrinterKind::usb:
      return stored ? l10n::MessageKey("printerChange") : l10n::MessageKey("printerWindowsHint");
    case PrinterKind::bluetooth:
      // The stored hardware address itself.
      return stored ? l10n::MessageKey() : l10n::MessageKey("printerPairHint");
    // A network printer or no printer has no device card, as sections() shows, so it needs no
    // subtitle.
    default:
      return {};
  }
}

bool PrinterSettingsPageState::testEnabled() const { return !config().address.isEmpty() && !busy_; }

// The tile is listed for every receipt printer that has a kind, but it can be pressed only when
// the printer's language is one of the two ESC/POS ones.
bool PrinterSettingsPageState::drawerEnabled() const {
  const PrinterConfig c = config();
  const bool escpos = c.language == PrinterLanguage::escpos || c.language == PrinterLanguage::escposLegacy;
  return variant() == PrinterVariant::receipt && !c.address.isEmpty() && !busy_ && escpos;
}

void PrinterSettingsPageState::setKind(const QString& kind) {
  const std::optional<PrinterKind> k = printerKindNamed(kind);
  if (!k) return;
  // What an address means depends on the kind, so the old device is forgotten together with its
  // kind. The empty address also disables the test and the drawer until a device is chosen.
  save({.kind = *k, .address = QString(), .name = QString()});
}

// Runs on each keystroke. Typing "till:9100" saves "till", skips "till:" and raises the flag, then
// saves "till:9" and lowers it, and so on to the full port.
void PrinterSettingsPageState::setAddressText(const QString& text) {
  const QString address = trimWhiteSpace(text);
  const bool ok = address.isEmpty() || isValidPrinterAddress(address);
  if (ok) save({.address = address});
  // A refused text saves nothing, so no signal would come from the controller; the flag's own
  // change has to be announced here.
  if (addressInvalid_ != !ok) {
    addressInvalid_ = !ok;
    emit changed();
  }
}

void PrinterSettingsPageState::setLanguage(const QString& language) {
  if (const std::optional<PrinterLanguage> l = printerLanguageNamed(language)) save({.language = *l});
}

void PrinterSettingsPageState::setPaperMm(int mm) {
  if (mm == 58 || mm == 80) save({.paperMm = mm});
}

// A number out of range is ignored, not brought back to the nearest limit.
void PrinterSettingsPageState::setCopies(int copies) {
  if (copies >= 1 && copies <= kMaxReceiptCopies) save({.copies = copies});
}

void PrinterSettingsPageState::setAutoPrint(bool on) { save({.autoPrint = on}); }

void PrinterSettingsPageState::setAutoDrawer(bool on) { save({.autoDrawer = on}); }

void PrinterSettingsPageState::setFlip(bool on) { save({.flip = on}); }

void PrinterSettingsPageState::setLabelSize(int widthMm, int heightMm) {
  // Both sides go into one save, so no stored configuration pairs the new width with the old
  // height.
  save({.labelWidthMm = widthMm, .labelHeightMm = heightMm});
}

bool PrinterSettingsPageState::setLabelField(const QString& field, const QString& text) {
  // The text is checked before the field's name, so an unreadable number returns false whichever
  // field it was typed in.
  const std::optional<int> mm = labelMillimetres(text);
  if (!mm) return false;
  if (field == QLatin1String("width"))
    save({.labelWidthMm = *mm});
  else if (field == QLatin1String("height"))
    save({.labelHeightMm = *mm});
  else if (field == QLatin1String("gap"))
    save({.gapMm = *mm});
  else
    return false;
  return true;
}

// A system printer has no address apart from its name. The name is stored as both, because the
// test button looks at the address.
void PrinterSettingsPageState::chooseSystemPrinter(const QString& name) { save({.address = name, .name = name}); }

void PrinterSettingsPageState::choosePaired(const QString& address, const QString& name) {
  save({.address = address, .name = name});
}

void PrinterSettingsPageState::chooseBle(const QString& id, const QString& name) {
  save({.address = id, .name = name});
  emit notice(l10n::MessageKey("printerConnected").toString(), QString());
}

void PrinterSettingsPageState::listPaired() { runDetached(listingPaired()); }

// Ends in one of three ways while the page is open: a notice of the problem, a notice that nothing
// is paired, or pairedListed with the devices.
QCoro::Task<void> PrinterSettingsPageState::listingPaired() {
  if (!ref_) co_return;
  QPointer<PrinterSettingsPageState> self(this);
  std::vector<PairedDevice> devices;
  l10n::MessageKey problem;
  try {
    auto listing = ref_->read(thermalPrinterProvider)->pairedDevices();
    devices = co_await listing;
  } catch (const PrinterException& e) {
    // The problem is only noted here and shown further down, after the check that the page still
    // exists. Bluetooth being off has its own message; any other PrinterException is shown as a
    // missing permission.
    problem = e.message() == printer_messages::bluetoothOff ? l10n::MessageKey("printerBluetoothOff")
                                                            : l10n::MessageKey("printerNoPermission");
  }
  if (!self) co_return;
  if (!problem.isEmpty()) {
    emit notice(problem.toString(), QString());
    co_return;
  }
  if (devices.empty()) {
    emit notice(l10n::MessageKey("printerNoPaired").toString(), QString());
    co_return;
  }
  QVariantList list;
  for (const PairedDevice& d : devices)
    list << QVariantMap{{QStringLiteral("name"), d.name}, {QStringLiteral("address"), d.address}};
  emit pairedListed(list);
}

// No value from the action means success; any text, even an empty one, is a failure and becomes
// the notice's detail. A second action started while one is running is dropped. The action must
// report failure through its result, since the flag is cleared only after it returns normally.
QCoro::Task<void> PrinterSettingsPageState::run(std::function<QCoro::Task<std::optional<QString>>()> action) {
  if (!ref_ || busy_) co_return;
  QPointer<PrinterSettingsPageState> self(this);
  busy_ = true;
  emit changed();
  // The action is a parameter held by value in this coroutine. That keeps the lambda and its
  // captures alive while the coroutine it started is suspended.
  auto running = action();
  const std::optional<QString> failure = co_await running;
  // A page closed meanwhile says nothing.
  if (!self) co_return;
  busy_ = false;
  emit changed();
  if (failure) emit notice(l10n::MessageKey("printError").toString(), *failure);
}

void PrinterSettingsPageState::test() { runDetached(testing()); }

QCoro::Task<void> PrinterSettingsPageState::testing() {
  // A copy, so settings changed while the page prints don't affect it. The width is the label's
  // for a label printer and the paper's for the other two variants.
  const PrinterConfig c = config();
  const int widthMm = variant() == PrinterVariant::label ? c.labelWidthMm : c.paperMm;
  // The lambda captures this pointer and not the page, which may close while printing. It may be
  // null before attach(), but run() then returns without calling the lambda.
  ServiceContainer* ref = ref_;
  // Through the entry point, which logs a failure as every print does; its text is shown.
  auto task = run([ref, c, widthMm]() -> QCoro::Task<std::optional<QString>> {
    auto printing = testPageFailure(*ref, c, widthMm);
    co_return co_await printing;
  });
  co_await task;
}

void PrinterSettingsPageState::openDrawer() { runDetached(openingDrawer()); }

QCoro::Task<void> PrinterSettingsPageState::openingDrawer() {
  ServiceContainer* ref = ref_;
  auto task = run([ref]() -> QCoro::Task<std::optional<QString>> {
    auto pulse = openCashDrawer(*ref);
    const bool ok = co_await pulse;
    // The entry point gives only yes or no, so a failure becomes an empty text: printError is
    // shown with no detail.
    co_return ok ? std::nullopt : std::optional<QString>(QString());
  });
  co_await task;
}

BleSearchState::BleSearchState(QObject* parent) : QObject(parent) {}

BleSearchState::~BleSearchState() {
  // Closing the sheet in any way stops the search.
  if (timer_) timer_->stop();
  scan_.reset();
}

void BleSearchState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

// The search starts at once, and start() is what creates the timer, so another timer factory has
// to be set before this call.
void BleSearchState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  start();
}

// Sorts a copy, leaving found_ in the order of first sight; devices of equal strength keep that
// order. Strengths of -70, none and -40 come out as -40, -70, none.
QVariantList BleSearchState::devices() const {
  std::vector<BleScanResult> sorted = found_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const BleScanResult& a, const BleScanResult& b) {
    return a.rssi.value_or(-999) > b.rssi.value_or(-999);
  });
  QVariantList out;
  for (const BleScanResult& d : sorted)
    out << QVariantMap{{QStringLiteral("id"), d.deviceId},
                       {QStringLiteral("name"), d.name},
                       {QStringLiteral("connecting"), d.deviceId == connectingId_}};
  return out;
}

// start() alone keeps the devices already found; only this button empties the list.
void BleSearchState::searchAgain() {
  found_.clear();
  start();
}

// Also serves as a restart: the old timer is stopped and the old scan dropped first, so neither
// can end or feed the new search.
void BleSearchState::start() {
  if (!ref_) return;
  scanning_ = true;
  errorKey_ = {};
  if (timer_) timer_->stop();
  scan_.reset();
  scan_ = ref_->get(blePrinterProvider).scan();
  connect(scan_.get(), &BleScan::found, this, [this](const BleScanResult& device) {
    // A device reported again replaces its earlier entry in place, which refreshes its name and
    // strength without listing it twice.
    auto same = std::find_if(found_.begin(), found_.end(),
                             [&](const BleScanResult& d) { return d.deviceId == device.deviceId; });
    if (same != found_.end())
      *same = device;
    else
      found_.push_back(device);
    emit changed();
  });
  connect(scan_.get(), &BleScan::failed, this, [this](const QString& error) {
    // The scan is the sender of this signal, so it isn't destroyed here; end() or the next start()
    // does that.
    scanning_ = false;
    errorKey_ = error.contains(QLatin1String("bluetooth off")) ? l10n::MessageKey("printerBluetoothOff")
                                                               : l10n::MessageKey("printerNoPermission");
    emit changed();
  });
  timer_ = timers_();
  timer_->start(kScanMs, [this] { end(); });
  emit changed();
  // Started last, once the signals are connected and the timer runs, so no early result or failure
  // is missed.
  runDetached(scan_->start());
}

void BleSearchState::end() {
  // The timer may be the caller: it is stopped, not destroyed.
  if (timer_) timer_->stop();
  // The devices found stay in the list, so one can still be picked after the scan is over.
  scan_.reset();
  scanning_ = false;
  emit changed();
}

void BleSearchState::pick(const QString& id) {
  if (connecting()) return;
  runDetached(picking(id));
}

// The id is taken by value because the coroutine may outlive the string passed to pick().
QCoro::Task<void> BleSearchState::picking(QString id) {
  if (!ref_ || connecting()) co_return;
  // The scan stops before the connection begins. This has to come before the connecting id is set
  // only in so far as each step announces its own state.
  end();
  connectingId_ = id;
  errorKey_ = {};
  emit changed();
  QPointer<BleSearchState> self(this);
  // This local share keeps the printer service alive during the wait, even if the sheet is closed.
  std::shared_ptr<BlePrinter> ble = ref_->read(blePrinterProvider);
  QString failure;
  bool ok = false;
  try {
    auto connecting = ble->connect(id);
    co_await connecting;
    ok = true;
  } catch (...) {
    failure = printFailureText(std::current_exception());
  }
  if (!self) co_return;
  if (!ok) {
    // Clearing the id lets another device be picked. After a success it stays set, so further taps
    // are ignored while the sheet closes.
    connectingId_.clear();
    errorKey_ = failure.contains(QLatin1String("not a printer")) ? l10n::MessageKey("printerNotSupported")
                                                                 : l10n::MessageKey("printError");
    emit changed();
    co_return;
  }
  // Stays empty if the device has left the list, as when a new search cleared it during the
  // connection.
  QString name;
  for (const BleScanResult& d : found_)
    if (d.deviceId == id) name = d.name;
  emit picked(id, name);
}
