#pragma once

// The platform's file dialogs through Qt Quick Dialogs' FileDialog: the desktop's own dialog
// where Qt has one (GTK), else Qt Quick's, over the given window.

#include <QtCore/QPointer>

#include "shared/files/file_exchange.h"

class QQmlEngine;
class QQuickWindow;

class QuickFileDialogs final : public FileDialogs {
 public:
  QuickFileDialogs(QQmlEngine* engine, QQuickWindow* window);

  QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) override;
  QCoro::Task<std::optional<QString>> askOpenPath(QStringList extensions) override;
  QCoro::Task<QStringList> askOpenPaths(QStringList extensions) override;

  // "CSV, TXT (*.csv *.txt)" for {"csv", "txt"}; empty for none.
  static QStringList nameFilters(const QStringList& extensions);

 private:
  // fileMode: FileDialog's OpenFile, OpenFiles or SaveFile. The chosen local paths.
  QCoro::Task<QStringList> run(int fileMode, QString suggestedName, QStringList extensions);

  QPointer<QQmlEngine> engine_;
  QPointer<QQuickWindow> window_;
};
