#pragma once

// One raw document through the Windows print spooler, written against the spooler's calls so
// that the order of the calls and the clean-up after each failure are the same everywhere the
// algorithm is used (winspool on Windows, a recording fake in tests). Plain C++: no Qt, no
// <windows.h>.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace spooler {

// The calls of winspool.drv and kernel32.dll the job makes, one to one.
class Api {
 public:
  virtual ~Api() = default;
  // OpenPrinterW(name, &handle, no defaults): false on failure.
  virtual bool openPrinter(const std::u16string& printerName, void** handle) = 0;
  // StartDocPrinterW(handle, 1, {document name, no output file, data type}).
  virtual bool startDocPrinter(void* handle, const std::u16string& documentName, const std::u16string& dataType) = 0;
  virtual bool startPagePrinter(void* handle) = 0;
  virtual bool writePrinter(void* handle, const std::uint8_t* data, std::uint32_t size, std::uint32_t* written) = 0;
  virtual void endPagePrinter(void* handle) = 0;
  virtual void endDocPrinter(void* handle) = 0;
  virtual void closePrinter(void* handle) = 0;
  virtual std::uint32_t getLastError() = 0;
};

// A failed call: "OpenPrinter", "StartDocPrinter", "StartPagePrinter" or "WritePrinter", and
// the code GetLastError gave right after it.
class Failure : public std::runtime_error {
 public:
  Failure(std::string operation, std::uint32_t code);
  const std::string& operation() const { return operation_; }
  std::uint32_t code() const { return code_; }

 private:
  std::string operation_;
  std::uint32_t code_;
};

inline const std::u16string kDocumentName = u"TALVORIN";
inline const std::u16string kDataType = u"RAW";

// Open, start the document "TALVORIN" of type "RAW", start a page, write every byte (further
// calls from the offset reached when a call takes only part), end the page and the document,
// close. A failed step throws Failure after the clean-up calls the spooler needs:
// StartDocPrinter closes the printer; StartPagePrinter and WritePrinter end the document and
// close it. An empty job makes no write.
void runRawJob(Api& api, const std::u16string& printerName, const std::vector<std::uint8_t>& bytes);

}  // namespace spooler
