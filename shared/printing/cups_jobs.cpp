#include "shared/printing/cups_jobs.h"

#include <cups/cups.h>

#include <algorithm>
#include <stdexcept>

#include "shared/printing/printer_errors.h"

namespace {

constexpr qsizetype kWriteChunk = 64 * 1024;

// The scheduler's status of this thread's last call.
qint64 lastStatus() {
  const ipp_status_t status = cupsLastError();
  return status == IPP_STATUS_OK ? IPP_STATUS_ERROR_INTERNAL : status;
}

class Connection {
 public:
  Connection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr)) {}
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }

 private:
  http_t* http_;
};

// True when the scheduler knows the queue.
bool queueExists(http_t* http, const QByteArray& name) {
  cups_dest_t* dest = cupsGetNamedDest(http, name.constData(), nullptr);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  return true;
}

}  // namespace

void cupsSendRaw(const QString& printerName, const QByteArray& bytes) {
  const QByteArray name = printerName.toUtf8();
  Connection connection;
  http_t* http = connection.get();
  if (!http) throw WindowsPrinterException(QStringLiteral("OpenPrinter"), IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
  if (name.isEmpty() || !queueExists(http, name)) {
    throw WindowsPrinterException(QStringLiteral("OpenPrinter"), IPP_STATUS_ERROR_NOT_FOUND);
  }
  // CUPS refuses an empty document: an empty job has nothing to deliver.
  if (bytes.isEmpty()) return;
  const int job = cupsCreateJob(http, name.constData(), "TALVORIN", 0, nullptr);
  if (job == 0) throw WindowsPrinterException(QStringLiteral("StartDocPrinter"), lastStatus());
  auto fail = [&](const char* operation) {
    const qint64 status = lastStatus();
    cupsCancelJob2(http, name.constData(), job, 0);
    throw WindowsPrinterException(QLatin1String(operation), status);
  };
  if (cupsStartDocument(http, name.constData(), job, "TALVORIN", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    fail("StartPagePrinter");
  }
  for (qsizetype offset = 0; offset < bytes.size(); offset += kWriteChunk) {
    const qsizetype size = std::min(kWriteChunk, bytes.size() - offset);
    if (cupsWriteRequestData(http, bytes.constData() + offset, static_cast<size_t>(size)) != HTTP_STATUS_CONTINUE) {
      fail("WritePrinter");
    }
  }
  // Unlike Windows, CUPS says here whether it took the job.
  if (cupsFinishDocument(http, name.constData()) != IPP_STATUS_OK) fail("EndDocPrinter");
}

void cupsSendDocument(const QString& printerName, const QString& title, const char* format, const QByteArray& bytes,
                      int copies) {
  const QByteArray name = printerName.toUtf8();
  const QByteArray jobTitle = title.toUtf8();
  Connection connection;
  http_t* http = connection.get();
  if (!http) throw std::runtime_error("the printing service cannot be reached");
  cups_option_t* options = nullptr;
  int optionCount = 0;
  if (copies > 1) optionCount = cupsAddOption("copies", QByteArray::number(copies).constData(), optionCount, &options);
  const int job = cupsCreateJob(http, name.constData(), jobTitle.constData(), optionCount, options);
  cupsFreeOptions(optionCount, options);
  if (job == 0) throw std::runtime_error(cupsLastErrorString());
  bool sent = cupsStartDocument(http, name.constData(), job, jobTitle.constData(), format, 1) == HTTP_STATUS_CONTINUE;
  for (qsizetype offset = 0; sent && offset < bytes.size(); offset += kWriteChunk) {
    const qsizetype size = std::min(kWriteChunk, bytes.size() - offset);
    sent = cupsWriteRequestData(http, bytes.constData() + offset, static_cast<size_t>(size)) == HTTP_STATUS_CONTINUE;
  }
  if (!sent || cupsFinishDocument(http, name.constData()) != IPP_STATUS_OK) {
    const std::string error = cupsLastErrorString();
    cupsCancelJob2(http, name.constData(), job, 0);
    throw std::runtime_error(error);
  }
}
