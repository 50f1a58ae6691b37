/*
 * Loads the "devices" library and hands out the table of function pointers its entry returns.
 * deviceModule reads the chosen folder under a mutex, falls back to the folder of the binary
 * holding this code, and passes it to loadDeviceModule. The outcome, a table or an error text,
 * stays in a function-local static, so a folder set after the first deviceModule call no longer
 * affects it. loadDeviceModule itself remembers nothing and tries again on each call.
 */
#include "shared/device/device_module.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QMutex>

#include <stdexcept>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <iterator>
#else
#include <dlfcn.h>
#endif

namespace {

QMutex& folderMutex() {
  static QMutex mutex;
  return mutex;
}

QString& chosenFolder() {
  static QString folder;
  return folder;
}

// The folder of the file holding this code: the application library's, where the module is
// built and installed beside it.
QString folderOfThisCode() {
#if defined(Q_OS_WIN)
  HMODULE module = nullptr;
  // The handle is looked up from an address inside this binary, and the reference count stays
  // unchanged, so nothing has to be released afterwards.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&folderOfThisCode), &module)) {
    return {};
  }
  wchar_t path[32768];
  const DWORD size = GetModuleFileNameW(module, path, DWORD(std::size(path)));
  // A path too long for the buffer is cut and reported as the full buffer size, so 32768 counts as
  // a failure just as 0 does.
  if (size == 0 || size >= std::size(path)) return {};
  return QFileInfo(QString::fromWCharArray(path, int(size))).absolutePath();
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&folderOfThisCode), &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
}

struct Loaded {
  const DeviceModule* module = nullptr;
  QString error;
};

}  // namespace

const DeviceModule* loadDeviceModule(const QString& folder, QString* error) {
  // Never deleted: the module's code must outlive every object it made, and QLibrary would not
  // unload it anyway.
  auto* library = new QLibrary(QDir(folder).filePath(QStringLiteral("devices")));
  auto fail = [&](const QString& why) -> const DeviceModule* {
    if (error) *error = QStringLiteral("the device module could not be loaded: ") + why;
    return nullptr;
  };
  if (!library->load()) {
    const QString why = library->errorString();
    delete library;
    return fail(why);
  }
  auto entry = reinterpret_cast<DeviceModuleEntry>(library->resolve(kDeviceModuleEntry));
  if (!entry) return fail(library->errorString());
  const DeviceModule* module = entry();
  // The version is checked before any function pointer of the table is used.
  if (!module || module->version != DeviceModule::kVersion) return fail(library->fileName() + " is from another build");
  return module;
}

void useDeviceModuleFolder(const QString& folder) {
  const QMutexLocker lock(&folderMutex());
  chosenFolder() = folder;
}

const DeviceModule& deviceModule() {
  static const Loaded loaded = [] {
    QString folder;
    {
      const QMutexLocker lock(&folderMutex());
      folder = chosenFolder();
    }
    if (folder.isEmpty()) folder = folderOfThisCode();
    Loaded result;
    result.module = loadDeviceModule(folder, &result.error);
    return result;
  }();
  // Thrown outside the initializer: an exception inside it would leave the static unset, and the
  // next call would load again.
  if (!loaded.module) throw std::runtime_error(loaded.error.toStdString());
  return *loaded.module;
}
