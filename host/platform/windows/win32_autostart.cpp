/*
 * Adds, removes and looks up one value under the current user's Run key. Writing goes through
 * WriteAutostartValue, which takes the path from the running module; the lookup asks the registry
 * directly, and no state is kept between calls.
 */
#include "host/platform/windows/win32_autostart.h"

#include <windows.h>

#include <string>

namespace host_platform {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"TALVORIN";
constexpr DWORD kPathRoom = 260;

}  // namespace

bool WriteAutostartValue(bool enable) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LSTATUS status;
  if (enable) {
    wchar_t path[kPathRoom];
    const DWORD length = GetModuleFileNameW(nullptr, path, kPathRoom);
    // A path that fills the room was cut.
    if (length == 0 || length == kPathRoom) {
      RegCloseKey(key);
      return false;
    }
    const std::wstring quoted = L"\"" + std::wstring(path, length) + L"\"";
    // The size is in bytes and counts the terminating null: a quoted path of 10 characters gives
    // (10 + 1) * 2 = 22.
    status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                            static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t)));
  } else {
    status = RegDeleteValueW(key, kValueName);
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool Win32AutostartStore::write(bool enable) { return WriteAutostartValue(enable); }

bool Win32AutostartStore::isEnabled() const {
  DWORD size = 0;
  // No data buffer is passed: the answer rests on the value being there as a REG_SZ, whatever its
  // text.
  return RegGetValueW(HKEY_CURRENT_USER, kRunKey, kValueName, RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

}  // namespace host_platform
