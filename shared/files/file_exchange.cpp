#include "shared/files/file_exchange.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

const Provider<FileExchange> fileExchangeProvider{"fileExchangeProvider",
                                                  Provider<FileExchange>::mustBeOverridden("fileExchangeProvider")};

FileTooLargeError::FileTooLargeError(const QString& name, qint64 size, qint64 limit)
    : FileExchangeError(QStringLiteral("\"%1\" is %2 bytes, more than the %3 bytes allowed: not read")
                            .arg(name)
                            .arg(size)
                            .arg(limit)),
      size_(size),
      limit_(limit) {}

FileExchange::FileExchange(std::shared_ptr<FileDialogs> dialogs) : dialogs_(std::move(dialogs)) {}

void FileExchange::writeWhole(const QString& path, const QByteArray& bytes) {
  // Written beside the target and renamed over it: a failed write leaves the old content.
  // Unbuffered, so a write the disk cuts short (full, or over a size limit) shows as one: the
  // buffered flush of Qt 6.4 reports such a write as complete and the half file would be
  // renamed into place.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    throw FileExchangeError(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw FileExchangeError(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

PickedFile FileExchange::readWhole(const QString& path, qint64 maxBytes) {
  const QFileInfo info(path);
  if (!info.isFile()) throw FileExchangeError(QStringLiteral("cannot read \"%1\": not a file").arg(path));
  if (info.size() > maxBytes) throw FileTooLargeError(info.fileName(), info.size(), maxBytes);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileExchangeError(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
  // The file may grow after the check: never read more than one byte past the limit.
  QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError)
    throw FileExchangeError(QStringLiteral("cannot read \"%1\": %2").arg(path, file.errorString()));
  if (bytes.size() > maxBytes) throw FileTooLargeError(info.fileName(), bytes.size(), maxBytes);
  return PickedFile{std::move(bytes), info.fileName()};
}

QCoro::Task<bool> FileExchange::saveFile(QString suggestedName, QByteArray bytes) {
  auto ask = dialogs_->askSavePath(suggestedName);
  const std::optional<QString> path = co_await ask;
  if (!path || path->isEmpty()) co_return false;
  writeWhole(*path, bytes);
  co_return true;
}

QCoro::Task<QStringList> FileDialogs::askOpenPaths(QStringList extensions) {
  auto ask = askOpenPath(std::move(extensions));
  const std::optional<QString> path = co_await ask;
  if (!path || path->isEmpty()) co_return QStringList();
  co_return QStringList{*path};
}

QCoro::Task<QStringList> FileExchange::pickPaths(QStringList extensions, bool several) {
  if (several) {
    auto ask = dialogs_->askOpenPaths(std::move(extensions));
    co_return co_await ask;
  }
  auto ask = dialogs_->askOpenPath(std::move(extensions));
  const std::optional<QString> path = co_await ask;
  if (!path || path->isEmpty()) co_return QStringList();
  co_return QStringList{*path};
}

QCoro::Task<std::optional<PickedFile>> FileExchange::pickFile(QStringList extensions, qint64 maxBytes) {
  auto ask = dialogs_->askOpenPath(extensions);
  const std::optional<QString> path = co_await ask;
  if (!path || path->isEmpty()) co_return std::nullopt;
  co_return readWhole(*path, maxBytes);
}
