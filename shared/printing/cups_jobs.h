#pragma once

// Jobs through CUPS, on the calling thread (CUPS keeps its state per thread: each job runs
// on a worker of its own and opens its own connection to the scheduler).

#include <QtCore/QByteArray>
#include <QtCore/QString>

// A raw job titled "TALVORIN" for the named queue. The spooler steps keep their Windows
// names: reaching the queue is "OpenPrinter", creating the job "StartDocPrinter", starting
// its document "StartPagePrinter", sending it "WritePrinter", finishing it "EndDocPrinter";
// a failure throws WindowsPrinterException with the step and the CUPS status, after
// cancelling a job that was created. An empty job only checks the queue: CUPS refuses empty
// documents.
void cupsSendRaw(const QString& printerName, const QByteArray& bytes);

// A document of the given MIME type (a PDF) for the named queue, in that many copies; throws
// std::runtime_error with the CUPS message.
void cupsSendDocument(const QString& printerName, const QString& title, const char* format, const QByteArray& bytes,
                      int copies);
