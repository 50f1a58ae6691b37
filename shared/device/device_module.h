#pragma once

// The device module: the transports built on Qt's heavy native modules (the camera and its
// barcode reader, sound, Bluetooth, the system print dialog and printer list), kept in a shared
// library of their own, "devices" beside the application library. Linked into the application
// they would load Qt Multimedia, Qt Bluetooth, Qt Print Support, CUPS and the sound system's
// libraries, some thirty in all, before the first frame; the module is opened the first time
// one of them is used instead. The transports' own interfaces (BleCentral, ClassicBtLink,
// SystemPrinting, CartSoundPlayer, ScannerCamera) stay as they were: their Qt versions forward
// to the module.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BleCentral;
class CartSoundPlayer;
class ClassicBtLink;
class QImage;
class QObject;
struct SystemPrinter;

// The choice made in the system print dialog.
struct PrintDialogChoice {
  QString printerName;
  int copies = 1;
  // Set when the user asked for a PDF file rather than a printer.
  QString pdfFile;
};

// The camera feeding a viewfinder while it lives; frames are read for codes on a worker.
class CameraScan {
 public:
  virtual ~CameraScan() = default;
  virtual bool torchSupported() const = 0;
  virtual bool torchOn() const = 0;
  virtual void toggleTorch() = 0;
};

// What the camera tells, on the thread that made it.
struct CameraScanEvents {
  std::function<void()> failed;
  std::function<void()> torchChanged;
  // The raw values of the codes found in one frame.
  std::function<void(const QStringList&)> detected;
};

// The module's entries. Built with the application from the same sources, so the types cross
// the boundary as they are; the version guards against a module left from another build.
struct DeviceModule {
  static constexpr int kVersion = 1;
  int version = kVersion;
  std::shared_ptr<BleCentral> (*bleCentral)() = nullptr;
  std::shared_ptr<ClassicBtLink> (*classicBtLink)() = nullptr;
  std::unique_ptr<CartSoundPlayer> (*cartSoundPlayer)(QString bundleRoot) = nullptr;
  // QPrinterInfo's printers; throws when they cannot be listed.
  std::vector<SystemPrinter> (*systemPrinters)() = nullptr;
  // Opens the print dialog; nothing when the user closed it. Needs the program's QApplication.
  QCoro::Task<std::optional<PrintDialogChoice>> (*printDialog)(QString jobName) = nullptr;
  // The default camera into the VideoOutput; null when there is no camera.
  std::unique_ptr<CameraScan> (*cameraScan)(QObject* videoOutput, CameraScanEvents events) = nullptr;
  QStringList (*decodeBarcodes)(const QImage& picture) = nullptr;
};

// The name of the module's exported entry: `const DeviceModule* talvorinDevices()`.
inline constexpr char kDeviceModuleEntry[] = "talvorinDevices";
using DeviceModuleEntry = const DeviceModule* (*)();

// The module, opened on the first call from the folder of the code that calls (the application
// library's folder) and kept for the rest of the process. Thread-safe. Throws
// std::runtime_error naming the module and why it could not be opened; the failure is kept, so
// later calls fail the same way at once.
const DeviceModule& deviceModule();

// The module opened from the given folder; nothing when it cannot be, the reason in error.
const DeviceModule* loadDeviceModule(const QString& folder, QString* error);

// Programs whose code is not beside the module (the test programs) name its folder before the
// first use; after it, the module is the one already opened.
void useDeviceModuleFolder(const QString& folder);
