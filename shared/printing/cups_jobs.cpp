#include "shared/printing/cups_jobs.h"

#include <QtCore/QLibrary>

#include <cups/cups.h>

#include <QtCore/QDeadlineTimer>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "shared/printing/printer_errors.h"

namespace {

constexpr qsizetype kWriteChunk = 64 * 1024;

// The calls of libcups that the jobs make. The library is opened at the first job (on the
// worker that sends it), not with the application: it brings in its TLS and service-discovery
// libraries, several milliseconds of every start-up, and nothing is printed before the first
// screen is up.
struct Cups {
  decltype(&cupsLastError) lastError = nullptr;
  decltype(&cupsLastErrorString) lastErrorString = nullptr;
  decltype(&cupsServer) server = nullptr;
  decltype(&ippPort) port = nullptr;
  decltype(&cupsEncryption) encryption = nullptr;
  decltype(&httpConnect2) connect = nullptr;
  decltype(&httpClose) close = nullptr;
  decltype(&httpSetTimeout) setTimeout = nullptr;
  decltype(&cupsGetNamedDest) namedDest = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsAddOption) addOption = nullptr;
  decltype(&cupsFreeOptions) freeOptions = nullptr;
  decltype(&cupsCreateJob) createJob = nullptr;
  decltype(&cupsCancelJob2) cancelJob = nullptr;
  decltype(&cupsStartDocument) startDocument = nullptr;
  decltype(&cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&cupsFinishDocument) finishDocument = nullptr;
};

template <typename Call>
bool bind(QLibrary& library, Call& call, const char* name) {
  call = reinterpret_cast<Call>(library.resolve(name));
  return call != nullptr;
}

// The calls, bound once for the process; throws when the library or one of its calls is missing.
const Cups& cups() {
  static const std::optional<Cups> loaded = []() -> std::optional<Cups> {
    QLibrary library(QStringLiteral("cups"), 2);
    // It stays loaded for the rest of the process (QLibrary does not unload on destruction).
    if (!library.load()) return std::nullopt;
    Cups calls;
    const bool bound =
        bind(library, calls.lastError, "cupsLastError") &&
        bind(library, calls.lastErrorString, "cupsLastErrorString") && bind(library, calls.server, "cupsServer") &&
        bind(library, calls.port, "ippPort") && bind(library, calls.encryption, "cupsEncryption") &&
        bind(library, calls.connect, "httpConnect2") && bind(library, calls.close, "httpClose") &&
        bind(library, calls.setTimeout, "httpSetTimeout") && bind(library, calls.namedDest, "cupsGetNamedDest") &&
        bind(library, calls.freeDests, "cupsFreeDests") && bind(library, calls.addOption, "cupsAddOption") &&
        bind(library, calls.freeOptions, "cupsFreeOptions") && bind(library, calls.createJob, "cupsCreateJob") &&
        bind(library, calls.cancelJob, "cupsCancelJob2") && bind(library, calls.startDocument, "cupsStartDocument") &&
        bind(library, calls.writeRequestData, "cupsWriteRequestData") &&
        bind(library, calls.finishDocument, "cupsFinishDocument");
    if (!bound) return std::nullopt;
    return calls;
  }();
  if (!loaded) throw TracedError("the printing library (libcups 2) could not be loaded");
  return *loaded;
}

// The scheduler's status of this thread's last call.
qint64 lastStatus() {
  const ipp_status_t status = cups().lastError();
  return status == IPP_STATUS_OK ? IPP_STATUS_ERROR_INTERNAL : status;
}

// How often a wait on the scheduler looks at the deadline.
constexpr double kWaitSliceSeconds = 0.2;

// One connection to the scheduler, for one job that must be over by its deadline. CUPS waits
// ten seconds at a time for an answer and tries again on its own; every wait here lasts a
// slice, after which the connection asks whether time is left, and gives up once it is not.
class Connection {
 public:
  explicit Connection(const CupsLink& link) : limit_(link.deadline), deadline_(link.deadline) {
    const int connectMs = static_cast<int>(std::max<qint64>(1, deadline_.remainingTime()));
    http_ = cups().connect(link.server.isEmpty() ? cups().server() : link.server.constData(),
                           link.server.isEmpty() ? cups().port() : link.port, nullptr, AF_UNSPEC, cups().encryption(),
                           1, connectMs, nullptr);
    if (http_) cups().setTimeout(http_, kWaitSliceSeconds, &Connection::keepWaiting, this);
  }
  ~Connection() {
    if (http_) cups().close(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }
  // The deadline passed (while waiting or between two steps).
  bool expired() const { return timedOut_ || deadline_.hasExpired(); }
  // Why the job stopped, for its error.
  std::string noAnswer() const {
    return QStringLiteral("the printing service did not answer within %1 s")
        .arg(QString::number(double(limit_.count()) / 1000.0))
        .toStdString();
  }

 private:
  static int keepWaiting(http_t*, void* self) {
    auto* connection = static_cast<Connection*>(self);
    if (!connection->deadline_.hasExpired()) return 1;
    connection->timedOut_ = true;
    return 0;
  }

  std::chrono::milliseconds limit_;
  QDeadlineTimer deadline_;
  http_t* http_ = nullptr;
  bool timedOut_ = false;
};

// A step of a raw job that failed, or ran out of time.
[[noreturn]] void failStep(const Connection& connection, const char* operation) {
  if (connection.expired()) {
    throw WindowsPrinterException(QLatin1String(operation), IPP_STATUS_ERROR_TIMEOUT,
                                  QString::fromStdString(connection.noAnswer()));
  }
  throw WindowsPrinterException(QLatin1String(operation), lastStatus());
}

// True when the scheduler knows the queue.
bool queueExists(http_t* http, const QByteArray& name) {
  cups_dest_t* dest = cups().namedDest(http, name.constData(), nullptr);
  if (!dest) return false;
  cups().freeDests(1, dest);
  return true;
}

}  // namespace

void cupsSendRaw(const QString& printerName, const QByteArray& bytes, const CupsLink& link) {
  const QByteArray name = printerName.toUtf8();
  Connection connection(link);
  http_t* http = connection.get();
  if (!http) {
    if (connection.expired()) failStep(connection, "OpenPrinter");
    throw WindowsPrinterException(QStringLiteral("OpenPrinter"), IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
  }
  if (name.isEmpty()) throw WindowsPrinterException(QStringLiteral("OpenPrinter"), IPP_STATUS_ERROR_NOT_FOUND);
  if (!queueExists(http, name)) {
    if (connection.expired()) failStep(connection, "OpenPrinter");
    throw WindowsPrinterException(QStringLiteral("OpenPrinter"), IPP_STATUS_ERROR_NOT_FOUND);
  }
  // CUPS refuses an empty document: an empty job has nothing to deliver.
  if (bytes.isEmpty()) return;
  if (connection.expired()) failStep(connection, "StartDocPrinter");
  const int job = cups().createJob(http, name.constData(), "TALVORIN", 0, nullptr);
  if (job == 0) failStep(connection, "StartDocPrinter");
  auto fail = [&](const char* operation) {
    const bool late = connection.expired();
    const qint64 status = late ? qint64(IPP_STATUS_ERROR_TIMEOUT) : lastStatus();
    // Past the deadline the cancel gets one slice of waiting.
    cups().cancelJob(http, name.constData(), job, 0);
    if (late) {
      throw WindowsPrinterException(QLatin1String(operation), status, QString::fromStdString(connection.noAnswer()));
    }
    throw WindowsPrinterException(QLatin1String(operation), status);
  };
  if (cups().startDocument(http, name.constData(), job, "TALVORIN", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    fail("StartPagePrinter");
  }
  for (qsizetype offset = 0; offset < bytes.size(); offset += kWriteChunk) {
    const qsizetype size = std::min(kWriteChunk, bytes.size() - offset);
    if (connection.expired() ||
        cups().writeRequestData(http, bytes.constData() + offset, static_cast<size_t>(size)) != HTTP_STATUS_CONTINUE) {
      fail("WritePrinter");
    }
  }
  // Unlike Windows, CUPS says here whether it took the job.
  if (cups().finishDocument(http, name.constData()) != IPP_STATUS_OK) fail("EndDocPrinter");
}

void cupsSendDocument(const QString& printerName, const QString& title, const char* format, const QByteArray& bytes,
                      int copies, const CupsLink& link) {
  const QByteArray name = printerName.toUtf8();
  const QByteArray jobTitle = title.toUtf8();
  Connection connection(link);
  http_t* http = connection.get();
  if (!http) {
    if (connection.expired()) throw std::runtime_error(connection.noAnswer());
    throw std::runtime_error("the printing service cannot be reached");
  }
  cups_option_t* options = nullptr;
  int optionCount = 0;
  if (copies > 1)
    optionCount = cups().addOption("copies", QByteArray::number(copies).constData(), optionCount, &options);
  const int job = cups().createJob(http, name.constData(), jobTitle.constData(), optionCount, options);
  cups().freeOptions(optionCount, options);
  if (job == 0) throw std::runtime_error(connection.expired() ? connection.noAnswer() : cups().lastErrorString());
  bool sent =
      cups().startDocument(http, name.constData(), job, jobTitle.constData(), format, 1) == HTTP_STATUS_CONTINUE;
  for (qsizetype offset = 0; sent && offset < bytes.size(); offset += kWriteChunk) {
    const qsizetype size = std::min(kWriteChunk, bytes.size() - offset);
    sent = !connection.expired() &&
           cups().writeRequestData(http, bytes.constData() + offset, static_cast<size_t>(size)) == HTTP_STATUS_CONTINUE;
  }
  if (!sent || cups().finishDocument(http, name.constData()) != IPP_STATUS_OK) {
    const std::string error = connection.expired() ? connection.noAnswer() : std::string(cups().lastErrorString());
    cups().cancelJob(http, name.constData(), job, 0);
    throw std::runtime_error(error);
  }
}
