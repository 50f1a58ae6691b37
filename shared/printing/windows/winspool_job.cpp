/*
 * Binds the Windows spooler functions at run time and puts them behind the Api interface, which
 * runRawJob drives to print one block of bytes. Each call of sendToWindowsPrinter builds its own
 * binding, so libraries are loaded before the job and released after it, also when it throws. The
 * wrappers turn Windows results into bool and leave the error code to be fetched separately.
 */
#include "shared/printing/windows/winspool_job.h"

#include <windows.h>

#include <cstring>

#include "shared/printing/spooler_job.h"

namespace spooler {
namespace {

// The DOC_INFO_1W record: document name, output file, data type.
struct DocInfo1 {
  LPWSTR documentName;
  LPWSTR outputFile;
  LPWSTR dataType;
};
// The record is handed over as raw bytes, so its layout must match what Windows expects; padding
// or an extra member would break the call.
static_assert(sizeof(DocInfo1) == 3 * sizeof(void*), "DOC_INFO_1W is three pointers");

using OpenPrinterWFn = BOOL(WINAPI*)(LPWSTR, HANDLE*, void*);
using StartDocPrinterWFn = DWORD(WINAPI*)(HANDLE, DWORD, BYTE*);
using HandleFn = BOOL(WINAPI*)(HANDLE);
using WritePrinterFn = BOOL(WINAPI*)(HANDLE, void*, DWORD, DWORD*);
using GetLastErrorFn = DWORD(WINAPI*)();

// Owns one loaded module. The function pointers taken from it are valid only while it lives.
class Library {
 public:
  explicit Library(const wchar_t* name) : module_(LoadLibraryW(name)) {
    // When the constructor throws, the destructor does not run, so FreeLibrary never receives a
    // null module.
    if (!module_) throw BindingError("cannot load a spooler library");
  }
  ~Library() { FreeLibrary(module_); }
  // A copy would free the same module twice.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  template <class Fn>
  Fn function(const char* name) const {
    FARPROC address = GetProcAddress(module_, name);
    if (!address) throw BindingError(std::string("cannot find ") + name);
    Fn fn = nullptr;
    static_assert(sizeof(fn) == sizeof(address), "function pointers have one size");
    // The address is copied bit by bit because FARPROC and Fn are unrelated function types; the
    // assertion above guarantees that the sizes agree.
    std::memcpy(&fn, &address, sizeof fn);
    return fn;
  }

 private:
  HMODULE module_;
};

// Each text as a zero-terminated UTF-16 buffer the calls may write into.
std::vector<wchar_t> wide(const std::u16string& text) {
  // On Windows wchar_t has 16 bits, so the code units carry over one to one, surrogate pairs
  // included.
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(L'\0');
  return buffer;
}

// The libraries are declared before the pointers taken from them, so they are loaded first. If a
// lookup throws, those already loaded are freed while the constructor unwinds.
class WinspoolApi final : public Api {
 public:
  WinspoolApi()
      : winspool_(L"winspool.drv"),
        kernel32_(L"kernel32.dll"),
        openPrinter_(winspool_.function<OpenPrinterWFn>("OpenPrinterW")),
        startDocPrinter_(winspool_.function<StartDocPrinterWFn>("StartDocPrinterW")),
        startPagePrinter_(winspool_.function<HandleFn>("StartPagePrinter")),
        writePrinter_(winspool_.function<WritePrinterFn>("WritePrinter")),
        endPagePrinter_(winspool_.function<HandleFn>("EndPagePrinter")),
        endDocPrinter_(winspool_.function<HandleFn>("EndDocPrinter")),
        closePrinter_(winspool_.function<HandleFn>("ClosePrinter")),
        getLastError_(kernel32_.function<GetLastErrorFn>("GetLastError")) {}

  bool openPrinter(const std::u16string& printerName, void** handle) override {
    std::vector<wchar_t> name = wide(printerName);
    // Starts as null and is handed to the caller even on failure, so the caller's handle is never
    // left uninitialised.
    HANDLE opened = nullptr;
    const BOOL ok = openPrinter_(name.data(), &opened, nullptr);
    *handle = opened;
    return ok != 0;
  }

  bool startDocPrinter(void* handle, const std::u16string& documentName, const std::u16string& dataType) override {
    documentName_ = wide(documentName);
    dataType_ = wide(dataType);
    // A null output file sends the document to the printer and not to a file. The level 1 passed
    // below says which record this is.
    DocInfo1 info{documentName_.data(), nullptr, dataType_.data()};
    // StartDocPrinterW gives a job number, or 0 on failure; the number is not kept.
    return startDocPrinter_(static_cast<HANDLE>(handle), 1, reinterpret_cast<BYTE*>(&info)) != 0;
  }

  bool startPagePrinter(void* handle) override { return startPagePrinter_(static_cast<HANDLE>(handle)) != 0; }

  bool writePrinter(void* handle, const std::uint8_t* data, std::uint32_t size, std::uint32_t* written) override {
    DWORD count = 0;
    // WritePrinter takes a non-const pointer but only reads the data. A call may succeed with
    // fewer bytes than asked, which is why the count is reported besides the result.
    const BOOL ok = writePrinter_(static_cast<HANDLE>(handle), const_cast<std::uint8_t*>(data), size, &count);
    *written = count;
    return ok != 0;
  }

  void endPagePrinter(void* handle) override { endPagePrinter_(static_cast<HANDLE>(handle)); }
  void endDocPrinter(void* handle) override { endDocPrinter_(static_cast<HANDLE>(handle)); }
  void closePrinter(void* handle) override { closePrinter_(static_cast<HANDLE>(handle)); }
  // Must be asked right after the call that failed and on the same thread: the code is kept per
  // thread and later calls may overwrite it.
  std::uint32_t getLastError() override { return getLastError_(); }

 private:
  Library winspool_;
  Library kernel32_;
  OpenPrinterWFn openPrinter_;
  StartDocPrinterWFn startDocPrinter_;
  HandleFn startPagePrinter_;
  WritePrinterFn writePrinter_;
  HandleFn endPagePrinter_;
  HandleFn endDocPrinter_;
  HandleFn closePrinter_;
  GetLastErrorFn getLastError_;
  // The document's texts stay alive until the document ends.
  std::vector<wchar_t> documentName_;
  std::vector<wchar_t> dataType_;
};

}  // namespace

void sendToWindowsPrinter(const std::u16string& printerName, const std::vector<std::uint8_t>& bytes) {
  WinspoolApi api;
  runRawJob(api, printerName, bytes);
}

}  // namespace spooler
