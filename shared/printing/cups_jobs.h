#pragma once

// Jobs through CUPS, on the calling thread (CUPS keeps its state per thread: each job runs
// on a worker of its own and opens its own connection to the scheduler).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <chrono>

// The scheduler a job goes to, and the time the whole job may take, from the connection to the
// scheduler's last answer: a scheduler that takes the connection and never answers fails the
// job then, instead of holding it through CUPS's own waits and retries.
struct CupsLink {
  // Empty: the system's scheduler (cupsServer() and ippPort()).
  QByteArray server;
  int port = 0;
  std::chrono::milliseconds deadline{30000};
};

// A raw job titled "TALVORIN" for the named queue. The spooler steps keep their Windows
// names: reaching the queue is "OpenPrinter", creating the job "StartDocPrinter", starting
// its document "StartPagePrinter", sending it "WritePrinter", finishing it "EndDocPrinter";
// a failure throws WindowsPrinterException with the step and the CUPS status, after
// cancelling a job that was created. An empty job only checks the queue: CUPS refuses empty
// documents. Past the deadline the step under way fails with IPP_STATUS_ERROR_TIMEOUT.
void cupsSendRaw(const QString& printerName, const QByteArray& bytes, const CupsLink& link = {});

// A document of the given MIME type (a PDF) for the named queue, in that many copies; throws
// std::runtime_error with the CUPS message (or the deadline that passed).
void cupsSendDocument(const QString& printerName, const QString& title, const char* format, const QByteArray& bytes,
                      int copies, const CupsLink& link = {});
