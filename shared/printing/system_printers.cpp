/*
 * Orders and looks up the system's printers, and turns a rendered view into a one-page PDF for the
 * print dialog. printBoundary ties the second half together: it renders, encodes to PNG, has
 * fallbackPagePdf lay out the page, and then awaits the dialog. Listing errors end as an empty
 * list, whereas drawing and printing errors reach the caller.
 */
#include "shared/printing/system_printers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

std::vector<SystemPrinter> systemPrinters(SystemPrinting& printing) {
  std::vector<SystemPrinter> listed;
  try {
    listed = printing.listPrinters();
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("Listing printers failed: ") + QString::fromUtf8(e.what());
    return {};
  } catch (...) {
    qDebug().noquote() << QStringLiteral("Listing printers failed: unknown error");
    return {};
  }
  std::vector<SystemPrinter> ordered;
  ordered.reserve(listed.size());
  // Two passes over the list keep the platform's order inside each group, which one pass with
  // insertions at the front would reverse.
  for (const auto& p : listed) {
    if (p.isDefault) ordered.push_back(p);
  }
  for (const auto& p : listed) {
    if (!p.isDefault) ordered.push_back(p);
  }
  return ordered;
}

std::optional<SystemPrinter> systemPrinterNamed(SystemPrinting& printing, const QString& name) {
  const std::vector<SystemPrinter> printers = systemPrinters(printing);
  for (const auto& p : printers) {
    if (p.name == name) return p;
  }
  for (const auto& p : printers) {
    if (p.isDefault) return p;
  }
  return std::nullopt;
}

QByteArray fallbackPagePdf(const QByteArray& png) {
  QImage picture;
  // The width check also protects the division below.
  if (!picture.loadFromData(png, "PNG") || picture.width() <= 0)
    throw std::runtime_error("the picture does not decode");
  // A picture of 900 × 3000 pixels gives 3000 × 226.77 / 900, about 755.9 points.
  const double height = picture.height() * kFallbackPageWidthPt / picture.width();
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the painter, then the writer, before pdf is returned; the document
    // is complete only after that.
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so writer.width() and the target below are
    // in points.
    writer.setResolution(72);
    writer.setPageSize(
        QPageSize(QSizeF(kFallbackPageWidthPt, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive()) throw std::runtime_error("the PDF writer does not start");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture fits inside the page (whose size the writer keeps in whole points), centred.
    const QSizeF page(writer.width(), writer.height());
    // On a 227 × 756 page, 900 × 3000 pixels fit as 226.8 × 756, leaving 0.1 point on each side.
    const QSizeF fitted = QSizeF(picture.size()).scaled(page, Qt::KeepAspectRatio);
    const QRectF target(QPointF((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, picture);
  }
  return pdf;
}

QCoro::Task<bool> printBoundary(std::shared_ptr<SystemPrinting> printing, std::shared_ptr<CaptureBoundary> boundary,
                                QString jobName) {
  if (!boundary || !boundary->attached()) co_return false;
  auto rendering = boundary->render(3);
  const QImage picture = co_await rendering;
  QByteArray png;
  if (!picture.isNull()) {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  // Covers both a null picture and a failed encoding, so the dialog never opens without content.
  if (png.isEmpty()) co_return false;
  const QByteArray pdf = fallbackPagePdf(png);
  auto dialog = printing->printWithDialog(jobName, pdf);
  co_return co_await dialog;
}

const Provider<SystemPrinting> systemPrintingProvider{"systemPrintingProvider",
                                                      [](ServiceContainer&) { return makeQtSystemPrinting(); }};
