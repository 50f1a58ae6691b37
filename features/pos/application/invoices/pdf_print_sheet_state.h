#pragma once

// The document print sheet: A4 or A5 (starting on the shop's choice), then the PDF handed to
// the share step or to the system print dialog under the document's file name. The document
// comes from a source (the page that opened the sheet), built each time with the signed-in
// store's name and city and the shop's document identity. Any failure of building, sharing or
// printing shows printError; the sheet stays open and is no longer busy.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/container/service_container.h"
#include "shared/printing/captured_pdf.h"
#include "shared/printing/document_info.h"
#include "shared/printing/document_pdf.h"

struct PdfDocument {
  QString fileName;
  std::function<DocData(const QString& city, const DocumentInfo& info, const QString& shopName)> build;
};

// A page whose document can be printed (the invoice detail page).
class PdfDocumentSource {
 public:
  virtual ~PdfDocumentSource() = default;
  // Nothing while there is no document to print.
  virtual std::optional<PdfDocument> pdfDocument() const = 0;
};

class PdfPrintSheetState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // A QObject that is a PdfDocumentSource.
  Q_PROPERTY(QObject* source READ source WRITE setSource NOTIFY changed)
  Q_PROPERTY(bool paperA5 READ paperA5 WRITE setPaperA5 NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY changed)

 public:
  explicit PdfPrintSheetState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);
  QObject* source() const { return source_; }
  void setSource(QObject* source);
  bool paperA5() const { return paperA5_; }
  void setPaperA5(bool a5);
  bool busy() const { return busy_; }
  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  // Tests hand their own share step; otherwise the platform's.
  void setShare(ShareFile share) { share_ = std::move(share); }

  Q_INVOKABLE void share();
  Q_INVOKABLE void print();
  QCoro::Task<void> sharePdf();
  QCoro::Task<void> printPdf();
  // The PDF on the chosen paper, with its file name; nothing without a signed-in user or a
  // document.
  QCoro::Task<std::optional<std::pair<QString, QByteArray>>> buildPdf();

 signals:
  void changed();
  // The problem notice printError.
  void failed();

 private:
  template <class Step>
  QCoro::Task<void> run(Step step);

  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QPointer<QObject> source_;
  bool paperA5_ = false;
  bool paperTouched_ = false;
  bool busy_ = false;
  bool onScreen_ = true;
  ShareFile share_;
};
