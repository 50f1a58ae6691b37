#pragma once

// Whole files exchanged with the user through the platform's save and open dialogs: the only
// way the system hands files over (exports) or takes them in (imports, the display video).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

#include "core/container/service_container.h"

struct PickedFile {
  QByteArray bytes;
  QString name;  // without its folder
};

// A file could not be written or read; the text says which and why (for the log).
class FileExchangeError : public std::runtime_error {
 public:
  explicit FileExchangeError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The picked file is larger than the caller allows; nothing of it was read.
class FileTooLargeError : public FileExchangeError {
 public:
  FileTooLargeError(const QString& name, qint64 size, qint64 limit);
  qint64 size() const { return size_; }
  qint64 limit() const { return limit_; }

 private:
  qint64 size_, limit_;
};

// The platform's dialogs: each answers the path the user confirmed, or nothing on cancel.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The save dialog with the suggested name filled in and no filter on the type.
  virtual QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) = 0;
  // The open dialog filtered to these extensions (without the dot).
  virtual QCoro::Task<std::optional<QString>> askOpenPath(QStringList extensions) = 0;
  // The open dialog for several files at once; the paths in the order given (empty on cancel).
  // A platform without it offers one file.
  virtual QCoro::Task<QStringList> askOpenPaths(QStringList extensions);
};

class FileExchange {
 public:
  static constexpr qint64 kDefaultPickLimit = 20LL * 1024 * 1024;

  explicit FileExchange(std::shared_ptr<FileDialogs> dialogs);

  // True once the bytes replaced the content of the file the user chose; false on cancel
  // (nothing written). A failed write fails with FileExchangeError.
  QCoro::Task<bool> saveFile(QString suggestedName, QByteArray bytes);

  // The whole content and the name of the file the user chose, or nothing on cancel. A file
  // above maxBytes fails with FileTooLargeError before anything is read; a failed read with
  // FileExchangeError.
  QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions, qint64 maxBytes = kDefaultPickLimit);

  // The paths the user chose, without reading them (the caller checks and reads each with
  // readWhole); empty on cancel. several: the dialog takes several files.
  QCoro::Task<QStringList> pickPaths(QStringList extensions, bool several);

  // The two steps after the dialog, for a path already chosen.
  static void writeWhole(const QString& path, const QByteArray& bytes);
  static PickedFile readWhole(const QString& path, qint64 maxBytes);

 private:
  std::shared_ptr<FileDialogs> dialogs_;
};

// Start-up gives the exchange bound to the main window's dialogs.
extern const Provider<FileExchange> fileExchangeProvider;
