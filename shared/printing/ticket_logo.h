#pragma once

// The shop's logo for the top of its receipts, prepared once when it is chosen: flattened on
// white, fitted to the paper's dots and at most 200 pixels high, dithered to pure black and
// white (so that the one-bit reduction of every print leaves it unchanged), as an 8-bit grey
// PNG.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

inline constexpr int kTicketLogoMaxHeight = 200;
// Decoding stops at pictures that would need more memory than this.
inline constexpr int kTicketLogoAllocationLimitMb = 128;

// The file's content is not a picture the codec reads (or is too large to decode).
class ImageFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the file (a read failure throws std::runtime_error with the file system's message),
// then converts it on a short-lived worker; ImageFormatError "not an image".
QCoro::Task<QByteArray> makeTicketLogo(QString path, int dots);

// The conversion itself, a pure function of the bytes and the width; a picture that would need
// more than the allocation limit to decode is not an image.
QByteArray convertTicketLogo(const QByteArray& bytes, int dots, int allocationLimitMb = kTicketLogoAllocationLimitMb);

// The file of a logo (or another picture) named by a setting or a synced row, inside its
// folder: only a bare file name whose file resolves inside the folder is used; anything else
// gives an empty path (no logo).
QString pictureFileIn(const QString& folder, const QString& name);
