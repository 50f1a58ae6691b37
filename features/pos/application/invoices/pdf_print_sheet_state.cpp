/*
 * Shares or prints a document through one common path: run() checks that nothing is under way and
 * that someone is signed in, buildPdf() turns the source's document into bytes, and the step
 * passed in hands them on. Work is asynchronous and the sheet may be destroyed during any wait, so
 * afterwards its members are reached only through a checked QPointer. Property changes all go out
 * through the single signal changed.
 */
#include "features/pos/application/invoices/pdf_print_sheet_state.h"

#include "core/async/detached.h"
#include "core/container/service_scope.h"
#include "features/auth/application/auth_controller.h"
#include "shared/printing/system_printers.h"

PdfPrintSheetState::PdfPrintSheetState(QObject* parent) : QObject(parent) {}

void PdfPrintSheetState::setServices(QObject* services) {
  if (services == services_) return;
  services_ = services;
  // Only the first container found is attached; a later change of services leaves ref_ as it is.
  if (ServiceContainer* ref = ServiceScope::containerOf(services); ref && !ref_) attach(*ref);
  emit changed();
}

void PdfPrintSheetState::attach(ServiceContainer& ref) {
  ref_ = &ref;
  // The sheet starts on the shop's paper once its identity has been read.
  QPointer<PdfPrintSheetState> self(this);
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine's frame while captures would die with the lambda at the end of this
  // statement.
  runDetached([](QPointer<PdfPrintSheetState> self, std::shared_ptr<DocumentInfoController> info) -> QCoro::Task<void> {
    auto loading = loadedDocumentInfo(info);
    const DocumentInfo loaded = co_await loading;
    if (self && !self->paperTouched_ && self->paperA5_ != loaded.paperA5) {
      self->paperA5_ = loaded.paperA5;
      emit self->changed();
    }
  }(self, ref.read(documentInfoProvider)));
  emit changed();
}

void PdfPrintSheetState::setSource(QObject* source) {
  if (source == source_) return;
  source_ = source;
  emit changed();
}

void PdfPrintSheetState::setPaperA5(bool a5) {
  // Set before the comparison: choosing A4 while A4 already shows still counts as a choice, and a
  // shop default of A5 arriving later no longer replaces it.
  paperTouched_ = true;
  if (a5 == paperA5_) return;
  paperA5_ = a5;
  emit changed();
}

void PdfPrintSheetState::setOnScreen(bool onScreen) {
  if (onScreen == onScreen_) return;
  onScreen_ = onScreen;
  emit changed();
}

QCoro::Task<std::optional<std::pair<QString, QByteArray>>> PdfPrintSheetState::buildPdf() {
  if (!ref_) co_return std::nullopt;
  const std::optional<AuthUser> user = ref_->get(authControllerProvider).currentUser();
  // Gives null both for no source and for a QObject that does not implement the interface.
  auto* source = dynamic_cast<PdfDocumentSource*>(source_.data());
  if (!user || !source) co_return std::nullopt;
  std::optional<PdfDocument> document = source->pdfDocument();
  if (!document) co_return std::nullopt;
  // Taken before the first wait, so a switch of paper during the build does not affect this PDF.
  const bool a5 = paperA5_;
  auto loading = loadedDocumentInfo(ref_->read(documentInfoProvider));
  const DocumentInfo info = co_await loading;
  const DocData data = document->build(user->storeCity, info, user->storeName);
  auto building = DocumentPdf::build(data, a5 ? DocumentPdf::a5 : DocumentPdf::a4);
  QByteArray pdf = co_await building;
  co_return std::make_pair(document->fileName, pdf);
}

template <class Step>
QCoro::Task<void> PdfPrintSheetState::run(Step step) {
  if (busy_ || !ref_) co_return;
  if (!ref_->get(authControllerProvider).currentUser()) co_return;
  QPointer<PdfPrintSheetState> self(this);
  busy_ = true;
  emit changed();
  bool ok = true;
  try {
    auto building = buildPdf();
    const std::optional<std::pair<QString, QByteArray>> pdf = co_await building;
    // Having no document is not a failure: the step is skipped, ok stays true and failed is not
    // emitted.
    if (pdf && self) {
      auto stepTask = step(pdf->first, pdf->second);
      co_await stepTask;
    }
  } catch (...) {
    // Only noted here; failed goes out after busy_ is cleared, so its handler finds the sheet
    // ready for another try.
    ok = false;
  }
  if (!self) co_return;
  busy_ = false;
  emit changed();
  if (!ok && onScreen_) emit failed();
}

void PdfPrintSheetState::share() { runDetached(sharePdf()); }

void PdfPrintSheetState::print() { runDetached(printPdf()); }

QCoro::Task<void> PdfPrintSheetState::sharePdf() {
  // A step set by setShare comes first. The empty one arises only without a container, and then
  // run returns before calling it.
  ShareFile share = share_ ? share_ : (ref_ ? shareBySaving(*ref_) : ShareFile{});
  auto task = run([share](QString name, QByteArray bytes) -> QCoro::Task<void> {
    auto handing = share(std::move(bytes), std::move(name));
    co_await handing;
  });
  co_await task;
}

QCoro::Task<void> PdfPrintSheetState::printPdf() {
  std::shared_ptr<SystemPrinting> printing = ref_ ? ref_->read(systemPrintingProvider) : nullptr;
  // The step is held in run's own frame, which keeps the captured printing alive until the dialog
  // has answered.
  auto task = run([printing](QString name, QByteArray bytes) -> QCoro::Task<void> {
    auto printingTask = printing->printWithDialog(std::move(name), std::move(bytes));
    co_await printingTask;
  });
  co_await task;
}
