#include "host/platform/windows/win32_process.h"

#include <windows.h>
// windows.h first
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "host/platform/process.h"

namespace host_platform {

std::string WideToUtf8(const wchar_t* text) {
  if (!text || !*text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string utf8(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), size, nullptr, nullptr) != size)
    return {};
  utf8.resize(static_cast<size_t>(size) - 1);  // without the terminating null
  return utf8;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return {};
  std::vector<std::string> utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(WideToUtf8(arguments[i]));
  LocalFree(arguments);
  return utf8;
}

void AttachDebugConsole() {
  if (!AllocConsole()) return;
  FILE* stream = nullptr;
  if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
}

void prepareProcess() {
  // A GUI program has no console: it writes to its parent's, or to one of its own under a
  // debugger.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) AttachDebugConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void finishProcess() { CoUninitialize(); }

std::vector<std::string> commandLineArgumentsUtf8(int, char**) {
  // The C runtime's argv is in the ANSI code page: take the wide command line instead.
  return CommandLineArgumentsUtf8();
}

}  // namespace host_platform
