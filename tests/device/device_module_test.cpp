/*
 * Checks the loading of the device module from both sides: the built one offers its entries, and a
 * missing or unreadable one gives an error that names it. The fixture points the loader at an
 * empty folder, then drives Bluetooth, printing, the cart sound and the camera scanner through
 * their usual entry points. Some of these throw the loader's error, while others log it once and
 * carry on with a fallback. The logging cases share one global message list, which each clears
 * before installing the capturing handler.
 */
#include "shared/device/device_module.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "features/pos/application/cart_sound.h"
#include "features/stock/presentation/scanner/barcode_decoder.h"
#include "features/stock/presentation/scanner/scanner_camera.h"
#include "shared/printing/ble_central.h"
#include "shared/printing/classic_bluetooth.h"
#include "shared/printing/system_printers.h"
#include "tests/support/event_loop.h"

namespace {

// The start of the loader's error, matched alone because the rest varies. Logged messages carry it
// after a prefix of their own.
const QString kNotLoaded = QStringLiteral("the device module could not be loaded: ");

// Global because a Qt message handler is a plain function pointer and cannot capture a test's
// locals.
QStringList gMessages;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { gMessages << message; }

// The file name the loader asks for.
QString moduleFileIn(const QString& folder) {
#if defined(Q_OS_WIN)
  return QDir(folder).filePath(QStringLiteral("devices.dll"));
#else
  return QDir(folder).filePath(QStringLiteral("libdevices.so"));
#endif
}

TEST(DeviceModuleTest, TheBuiltModuleHasEveryEntry) {
  QString error;
  // The folder is fixed at build time, so the module must have been built there before this test
  // runs.
  const DeviceModule* module = loadDeviceModule(QStringLiteral(TALVORIN_DATA_DIR), &error);
  ASSERT_NE(module, nullptr) << error.toStdString();
  EXPECT_EQ(module->version, DeviceModule::kVersion);
  EXPECT_TRUE(module->bleCentral && module->classicBtLink && module->cartSoundPlayer && module->systemPrinters &&
              module->printDialog && module->cameraScan && module->decodeBarcodes);
}

TEST(DeviceModuleTest, AModuleThatCannotBeOpenedIsNamedInTheError) {
  struct Case {
    const char* what;
    QByteArray contents;  // empty: no file at all
  };
  const Case cases[] = {{"no module", {}}, {"not a library", "not a library"}};
  for (const Case& c : cases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file is closed at the end of this block, so its bytes are on disk before the loader
    // tries to open it.
    if (!c.contents.isEmpty()) {
      QFile file(moduleFileIn(folder.path()));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.contents);
    }
    QString error;
    EXPECT_EQ(loadDeviceModule(folder.path(), &error), nullptr) << c.what;
    EXPECT_TRUE(error.startsWith(kNotLoaded)) << c.what << ": " << error.toStdString();
    // Common to both platform names, devices.dll and libdevices.so, so one check serves either.
    EXPECT_TRUE(error.contains(QStringLiteral("devices"))) << c.what << ": " << error.toStdString();
  }
}

// A program whose module is missing: each transport fails where it is used, with the module's
// error, and nothing crashes. The calls that need no device answer without it.
class WithoutTheModule : public ::testing::Test {
 protected:
  // Runs before each test body, so the loader already looks in the empty folder when a transport
  // first needs the module.
  void SetUp() override {
    ASSERT_TRUE(empty.isValid());
    useDeviceModuleFolder(empty.path());
  }

  template <typename Call>
  static void expectModuleError(Call call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(kNotLoaded)) << e.what();
    }
  }

  QTemporaryDir empty;
};

TEST_F(WithoutTheModule, EveryUseSaysWhy) {
  expectModuleError([] { deviceModule(); });
  // The failure is kept: the same answer again, at once.
  expectModuleError([] { deviceModule(); });
}

TEST_F(WithoutTheModule, Bluetooth) {
  auto central = makeQtBleCentral();
  // Nothing was ever connected or scanned, so these two answer without the module. Asking for
  // availability or starting a scan needs it and throws.
  EXPECT_FALSE(awaitTask(central->isConnected(QStringLiteral("66:22:B3:00:11:22"))));
  EXPECT_NO_THROW(central->stopScan());
  expectModuleError([&] { awaitTask(central->availability()); });
  expectModuleError([&] { central->startScan([](const BleScanResult&) {}); });

  auto link = makeQtClassicBtLink();
  // Same split as above: the state of a link never opened is known, and closing it does nothing.
  EXPECT_EQ(link->connectedAddress(), std::nullopt);
  EXPECT_NO_THROW(link->disconnect());
  expectModuleError([&] { awaitTask(link->isOn()); });
  expectModuleError([&] { awaitTask(link->connect(QStringLiteral("66:22:B3:00:11:22"))); });
}

TEST_F(WithoutTheModule, SystemPrinting) {
  auto printing = makeQtSystemPrinting();
  // The direct call throws, whereas systemPrinters() below turns the same failure into an empty
  // list and one logged message.
  expectModuleError([&] { printing->listPrinters(); });
  gMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  const std::vector<SystemPrinter> listed = systemPrinters(*printing);
  // Restored before the checks, so gMessages holds only what the listing logged.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(listed.empty());
  ASSERT_EQ(gMessages.size(), 1);
  EXPECT_TRUE(gMessages[0].startsWith(QStringLiteral("Listing printers failed: ") + kNotLoaded))
      << gMessages[0].toStdString();
  expectModuleError([&] { awaitTask(printing->printWithDialog(QStringLiteral("Receipt"), QByteArray("%PDF"))); });
}

TEST_F(WithoutTheModule, CartSound) {
  // Clears any player set earlier, so that play() has to turn to the module. The same call at the
  // end leaves none behind for later tests.
  CartSound::usePlayer(nullptr);
  gMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  EXPECT_NO_THROW(CartSound::play());
  qInstallMessageHandler(previous);
  ASSERT_EQ(gMessages.size(), 1);
  EXPECT_TRUE(gMessages[0].startsWith(QStringLiteral("Cart sound unavailable: ") + kNotLoaded))
      << gMessages[0].toStdString();
  CartSound::usePlayer(nullptr);
}

TEST_F(WithoutTheModule, CameraScanner) {
  // Decoding an image throws to its caller; the camera below reports through error() and the log
  // instead.
  expectModuleError([] { decodeBarcodes(QImage(8, 8, QImage::Format_RGB32)); });
  QObject viewfinder;
  ScannerCamera camera;
  camera.setVideoOutput(&viewfinder);
  gMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  // Called by hand because no QML engine creates this object. The failed start must leave error()
  // at "unknown" and no torch, without throwing.
  camera.componentComplete();
  qInstallMessageHandler(previous);
  EXPECT_EQ(camera.error(), QStringLiteral("unknown"));
  EXPECT_FALSE(camera.torchSupported());
  // Outside the capture, so the single message counted below comes from componentComplete() alone.
  EXPECT_NO_THROW(camera.toggleTorch());
  ASSERT_EQ(gMessages.size(), 1);
  EXPECT_TRUE(gMessages[0].startsWith(QStringLiteral("Camera scanner unavailable: ") + kNotLoaded))
      << gMessages[0].toStdString();
}

}  // namespace
