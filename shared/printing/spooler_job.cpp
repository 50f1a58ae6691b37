/*
 * Drives one job through the spooler's calls in a fixed order, each failing step undoing what the
 * earlier ones opened before it throws Failure. The error code is read before the clean-up calls,
 * since those may replace the thread's last error.
 */
#include "shared/printing/spooler_job.h"

namespace spooler {

Failure::Failure(std::string operation, std::uint32_t code)
    : std::runtime_error(operation + " failed with error " + std::to_string(code)),
      operation_(std::move(operation)),
      code_(code) {}

void runRawJob(Api& api, const std::u16string& printerName, const std::vector<std::uint8_t>& bytes) {
  void* handle = nullptr;
  if (!api.openPrinter(printerName, &handle)) throw Failure("OpenPrinter", api.getLastError());
  if (!api.startDocPrinter(handle, kDocumentName, kDataType)) {
    const std::uint32_t code = api.getLastError();
    api.closePrinter(handle);
    throw Failure("StartDocPrinter", code);
  }
  if (!api.startPagePrinter(handle)) {
    const std::uint32_t code = api.getLastError();
    api.endDocPrinter(handle);
    api.closePrinter(handle);
    throw Failure("StartPagePrinter", code);
  }
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    std::uint32_t written = 0;
    const auto left = static_cast<std::uint32_t>(bytes.size() - offset);
    const bool ok = api.writePrinter(handle, bytes.data() + offset, left, &written);
    // Zero bytes written counts as a failure even when the call succeeds; otherwise offset would
    // stand still and the loop never end.
    if (!ok || written == 0) {
      const std::uint32_t code = api.getLastError();
      api.endDocPrinter(handle);
      api.closePrinter(handle);
      throw Failure("WritePrinter", code);
    }
    offset += written;
  }
  api.endPagePrinter(handle);
  api.endDocPrinter(handle);
  api.closePrinter(handle);
}

}  // namespace spooler
