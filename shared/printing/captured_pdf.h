#pragma once

// A tall view shared exactly as it looks (a report's print preview): captured at three
// pixels per logical pixel, cut into slices of one A4 page each, one picture per page.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

#include "shared/printing/capture.h"

// The height of a slice over its width: the A4 content box (595.28 × 841.89 points less a
// margin of 28 on every side).
inline constexpr double kSliceRatio = 1.4573063894404858;
inline constexpr double kSliceMarginPt = 28;
inline constexpr double kSliceContentWidthPt = 539.28;

// Hands a file to the user (on Linux the save dialog): true when it was taken.
using ShareFile = std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName)>;

// The picture cut from the top into bands of its width × ratio (fraction dropped) rows, the
// last one what is left, each as a PNG (Paeth filter, compression level 6). Throws when the
// PNG does not decode.
std::vector<QByteArray> slicePicture(const QByteArray& png, double ratio);

// One A4 page per slice, the slice at the top of the content box, scaled to its width.
QByteArray slicesPdf(const std::vector<QByteArray>& slices);

// false when the boundary is gone or gives no picture; otherwise what the share step answers.
// The cutting runs on a worker of its own.
QCoro::Task<bool> shareBoundaryAsPdf(std::shared_ptr<CaptureBoundary> boundary, QString fileName, ShareFile share);

class ServiceContainer;
// The share step of this platform: the save dialog (FileExchange::saveFile).
ShareFile shareBySaving(ServiceContainer& container);
