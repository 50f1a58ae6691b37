// Test entry for tests that need a GUI application (windows, images, fonts).
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

#include "shared/device/device_module.h"
#include "tests/support/throwaway_home.h"

int main(int argc, char** argv) {
  const ThrowAwayHome home;
  // Test discovery runs without the test environment: never reach for a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setOrganizationName(QStringLiteral("TALVORIN"));
  QCoreApplication::setApplicationName(QStringLiteral("TALVORIN-tests"));
  QGuiApplication app(argc, argv);
  // The test programs are not beside the device module, which the build puts in "data".
  useDeviceModuleFolder(QStringLiteral(TALVORIN_DATA_DIR));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
