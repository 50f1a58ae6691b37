/*
 * Turns a view into an A4 PDF and hands it to a share step. shareBoundaryAsPdf renders the
 * boundary and encodes the picture as PNG, slicePicture cuts it into bands on a worker thread, and
 * slicesPdf places one band on each page. The bands are PNG bytes too, written by libpng. An
 * exception in the worker is carried back in Sliced and thrown again in the coroutine.
 */
#include "shared/printing/captured_pdf.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFuture>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <QCoro/QCoroFuture>

#include <png.h>

#include "shared/files/file_exchange.h"

#include <exception>
#include <stdexcept>

namespace {

// The io pointer is the QByteArray that writeBand registers with png_set_write_fn.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// Memory output needs no flush, but passing null would select libpng's own, which treats the io
// pointer as a FILE.
void flushPng(png_structp) {}

// libpng reports its failures by a long jump back here; nothing with a destructor lives in
// this frame.
bool writeBand(QByteArray* out, const QImage* picture, int top, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must come before the writing calls, whose errors jump here. png and info are not changed after
  // this point, so both are still valid to destroy after a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, &appendPng, &flushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width()), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(picture->constScanLine(top + y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// One band of the picture (RGBA, 8 bits) as a PNG.
QByteArray encodeBand(const QImage& picture, int top, int height) {
  QByteArray out;
  if (!writeBand(&out, &picture, top, height)) throw std::runtime_error("cannot encode PNG");
  return out;
}

// Holds either the slices or, when slicing threw, the error with the slices left empty.
struct Sliced {
  std::vector<QByteArray> slices;
  std::exception_ptr error;
};

}  // namespace

std::vector<QByteArray> slicePicture(const QByteArray& png, double ratio) {
  QBuffer source;
  source.setData(png);
  source.open(QIODevice::ReadOnly);
  QImageReader reader(&source, "PNG");
  // The picture is this program's own capture, as tall as the report it shows: no size limit.
  reader.setAllocationLimit(0);
  const QImage decoded = reader.read();
  if (decoded.isNull()) throw std::runtime_error("the captured picture does not decode");
  // This format stores bytes in the order R, G, B, A on every host, which is the row layout
  // writeBand declares to libpng.
  const QImage picture = decoded.convertToFormat(QImage::Format_RGBA8888);
  // A width of 1200 gives 1748.77, cut to 1748 rows.
  const int sliceHeight = static_cast<int>(picture.width() * ratio);
  // A step of zero would keep the loop below from advancing.
  if (sliceHeight <= 0) throw std::runtime_error("the captured picture is empty");
  std::vector<QByteArray> slices;
  for (int top = 0; top < picture.height(); top += sliceHeight) {
    slices.push_back(encodeBand(picture, top, std::min(sliceHeight, picture.height() - top)));
  }
  return slices;
}

QByteArray slicesPdf(const std::vector<QByteArray>& slices) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The painter and then the writer are destroyed at the end of this block, which completes the
    // PDF in the buffer before it is returned.
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit is one point, so the constants in points serve directly as
    // coordinates.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("TALVORIN"));
    QPainter painter(&writer);
    if (!painter.isActive()) throw std::runtime_error("the PDF writer does not start");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < slices.size(); ++i) {
      // The writer starts with a page already open, so the first slice needs no new one.
      if (i > 0) writer.newPage();
      QImage slice;
      if (!slice.loadFromData(slices[i], "PNG")) throw std::runtime_error("a slice does not decode");
      // A slice of 1200 × 1748 becomes 785.55 points tall, just inside the 785.89 points between
      // the margins.
      const double height = slice.height() * kSliceContentWidthPt / slice.width();
      painter.drawImage(QRectF(kSliceMarginPt, kSliceMarginPt, kSliceContentWidthPt, height), slice);
    }
  }
  return pdf;
}

QCoro::Task<bool> shareBoundaryAsPdf(std::shared_ptr<CaptureBoundary> boundary, QString fileName, ShareFile share) {
  if (!boundary || !boundary->attached()) co_return false;
  QByteArray png;
  {
    auto rendering = boundary->render(3);
    const QImage picture = co_await rendering;
    if (!picture.isNull()) {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      picture.save(&buffer, "PNG");
    }
  }
  // Still empty when the picture was null, as nothing was saved.
  if (png.isEmpty()) co_return false;
  QFuture<Sliced> worker = QtConcurrent::run([png]() {
    Sliced result;
    try {
      result.slices = slicePicture(png, kSliceRatio);
    } catch (...) {
      result.error = std::current_exception();
    }
    return result;
  });
  Sliced sliced = co_await worker;
  if (sliced.error) std::rethrow_exception(sliced.error);
  const QByteArray pdf = slicesPdf(sliced.slices);
  auto sharing = share(pdf, fileName);
  co_return co_await sharing;
}

ShareFile shareBySaving(ServiceContainer& container) {
  std::shared_ptr<FileExchange> files = container.read(fileExchangeProvider);
  // The lambda keeps the exchange alive and swaps the order: ShareFile gets the bytes first,
  // saveFile the name.
  return [files](QByteArray bytes, QString fileName) { return files->saveFile(std::move(fileName), std::move(bytes)); };
}
