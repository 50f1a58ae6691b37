#pragma once

// The pictures picked or taken for a product, made ready for the photo folder: decoded by
// their content under an allocation limit, turned upright, shrunk in proportion to fit the
// product photo's box (never enlarged), laid on white and written as JPEG.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include "core/diagnostics/stack_trace.h"

// The bytes are no picture that can be read within the limit.
class PictureError : public TracedError {
 public:
  using TracedError::TracedError;
};

struct PictureLimits {
  int maxWidth = 900;
  int maxHeight = 900;
  int quality = 82;
  // What decoding may allocate, in megabytes.
  int allocationLimitMb = 128;
};

// The JPEG bytes of the shrunk picture; PictureError when the bytes do not decode.
QByteArray shrinkPicture(const QByteArray& bytes, const PictureLimits& limits = {});

// shrinkPicture of the bytes, written into the folder under a new name; answers the new
// file's path. PictureError when they do not decode, TracedError when the copy cannot be
// written. Reentrant: pickers run it on a worker.
QString shrinkPictureInto(const QByteArray& bytes, const QString& folder, const PictureLimits& limits = {});

// shrinkPictureInto on a worker.
QCoro::Task<QString> shrinkPictureOnWorker(QByteArray bytes, QString folder, PictureLimits limits = {});
