// Test entry for headless tests: one QCoreApplication for the whole run, so that event
// loops, timers and worker threads behave as in the program.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "shared/device/device_module.h"
#include "tests/support/throwaway_home.h"

int main(int argc, char** argv) {
  const ThrowAwayHome home;
  QCoreApplication::setOrganizationName(QStringLiteral("TALVORIN"));
  QCoreApplication::setApplicationName(QStringLiteral("TALVORIN-tests"));
  QCoreApplication app(argc, argv);
  // The test programs are not beside the device module, which the build puts in "data".
  useDeviceModuleFolder(QStringLiteral(TALVORIN_DATA_DIR));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
