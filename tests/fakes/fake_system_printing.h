#pragma once

// The computer's printers for the tests: a fixed list (or a listing that fails), and the jobs
// sent straight to a printer, kept with their PDF. A job may be made to fail.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <stdexcept>
#include <vector>

#include "shared/printing/system_printers.h"

class FakeSystemPrinting final : public SystemPrinting {
 public:
  struct Job {
    QString printer;
    QString name;
    QByteArray pdf;
  };

  std::vector<SystemPrinter> printers;
  bool listingFails = false;
  bool printFails = false;
  std::vector<Job> jobs;

  static SystemPrinter printer(const QString& name, bool isDefault = false) {
    SystemPrinter p;
    p.id = p.name = name;
    p.isDefault = isDefault;
    return p;
  }

  std::vector<SystemPrinter> listPrinters() override {
    if (listingFails) throw std::runtime_error("no print service");
    return printers;
  }
  // The dialogs opened (job name and document); each answers dialogConfirms.
  std::vector<Job> dialogs;
  bool dialogConfirms = false;
  QCoro::Task<bool> printWithDialog(QString jobName, QByteArray pdf) override {
    dialogs.push_back({QString(), jobName, pdf});
    co_return dialogConfirms;
  }
  QCoro::Task<void> printTo(SystemPrinter printer, QString jobName, QByteArray pdf) override {
    if (printFails) throw std::runtime_error("printer stopped");
    jobs.push_back({printer.name, jobName, pdf});
    co_return;
  }
};
