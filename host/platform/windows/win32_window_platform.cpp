#include "host/platform/windows/win32_window_platform.h"

#include <commctrl.h>
#include <dwmapi.h>

#include "host/platform/kiosk_keys.h"

namespace host_platform {

namespace {

constexpr UINT_PTR kSubclassId = 0x54414C56;  // "TALV"
// DWMWA_USE_IMMERSIVE_DARK_MODE, missing from older SDK headers.
constexpr DWORD kImmersiveDarkMode = 20;
constexpr UINT kColorizationChanged = 0x0320;  // WM_DWMCOLORIZATIONCOLORCHANGED
constexpr WORD kProgramIcon = 101;             // the icon group of talvorin.rc.in

// Read by the hook procedure, which has no object. One thread: the hook is called back on
// the thread that installed it, the one that runs the window.
HWND kioskWindow = nullptr;
HHOOK kioskHook = nullptr;

LRESULT CALLBACK KioskKeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && kioskWindow && GetForegroundWindow() == kioskWindow) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const KioskKeyEvent event{kioskKeyFromVirtualKey(key->vkCode), (key->flags & LLKHF_ALTDOWN) != 0,
                              (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0, true};
    if (kioskSwallowsKey(event)) return 1;
  }
  return CallNextHookEx(kioskHook, code, wParam, lParam);
}

void removeKioskHook() {
  if (kioskHook) {
    UnhookWindowsHookEx(kioskHook);
    kioskHook = nullptr;
  }
}

bool refusedInKiosk(UINT message, WPARAM wParam) {
  if (message == WM_CLOSE) return true;
  if (message != WM_SYSCOMMAND) return false;
  switch (wParam & 0xFFF0) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE:
    case SC_RESTORE:
      return true;
    default:
      return false;
  }
}

// Qt's window class looks for an icon under a name of its own: the title bar and the task
// bar show the program's icon only when the window is given it.
void applyProgramIcon(HWND window) {
  const struct {
    WPARAM kind;
    int width, height;
  } sizes[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
               {ICON_SMALL, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)}};
  for (const auto& size : sizes) {
    // Shared: the system keeps the handle, loaded once per size.
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, size.width,
                             size.height, LR_SHARED);
    if (icon) SendMessageW(window, WM_SETICON, size.kind, reinterpret_cast<LPARAM>(icon));
  }
}

}  // namespace

void ApplyTitleBarTheme(HWND window) {
  DWORD lightTheme = 1;
  DWORD size = sizeof(lightTheme);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS)
    return;
  const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
}

Win32WindowPlatform::Win32WindowPlatform(HWND window) : window_(window) {
  savedPlacement_.length = sizeof(WINDOWPLACEMENT);
  SetWindowSubclass(window_, &Win32WindowPlatform::windowProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  applyProgramIcon(window_);
  ApplyTitleBarTheme(window_);
}

Win32WindowPlatform::~Win32WindowPlatform() { releaseWindow(); }

void Win32WindowPlatform::releaseWindow() {
  if (!window_) return;
  // The window goes away in kiosk mode: the hook goes with it; style and placement stay.
  removeKioskHook();
  if (kioskWindow == window_) kioskWindow = nullptr;
  RemoveWindowSubclass(window_, &Win32WindowPlatform::windowProc, kSubclassId);
  window_ = nullptr;
}

void Win32WindowPlatform::enterKiosk() {
  if (!window_) return;
  kioskOn_ = true;
  savedStyle_ = GetWindowLongPtrW(window_, GWL_STYLE);
  savedPlacement_.length = sizeof(WINDOWPLACEMENT);
  GetWindowPlacement(window_, &savedPlacement_);

  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  SetWindowLongPtrW(window_, GWL_STYLE, (savedStyle_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
  const RECT& area = monitor.rcMonitor;
  SetWindowPos(window_, HWND_TOPMOST, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED);

  kioskWindow = window_;
  if (!kioskHook) kioskHook = SetWindowsHookExW(WH_KEYBOARD_LL, KioskKeyboardHook, GetModuleHandleW(nullptr), 0);
}

void Win32WindowPlatform::leaveKiosk() {
  if (!window_) return;
  kioskOn_ = false;
  removeKioskHook();
  kioskWindow = nullptr;
  SetWindowLongPtrW(window_, GWL_STYLE, savedStyle_);
  SetWindowPlacement(window_, &savedPlacement_);
  SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

LRESULT CALLBACK Win32WindowPlatform::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32WindowPlatform*>(data);
  // Answered before anything else sees them, so Qt never turns them into a close or a move.
  if (self->kioskOn_ && refusedInKiosk(message, wParam)) return 0;
  switch (message) {
    case kColorizationChanged:
      ApplyTitleBarTheme(window);
      break;
    case WM_NCDESTROY:
      self->releaseWindow();
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace host_platform
