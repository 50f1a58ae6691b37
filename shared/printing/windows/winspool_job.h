#pragma once

// A raw job for a printer installed in Windows, through winspool.drv. The library and its
// functions are looked up by name for every job. Plain C++ (no Qt): it runs on a worker and
// is compiled with mingw-w64 on Linux to check it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace spooler {

// winspool.drv, kernel32.dll or one of their functions could not be found.
class BindingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws Failure (spooler_job.h) or BindingError.
void sendToWindowsPrinter(const std::u16string& printerName, const std::vector<std::uint8_t>& bytes);

}  // namespace spooler
