/*
 * Shows a QML FileDialog from C++ and hands its answer back as local paths. The three ask methods
 * differ only in the mode and arguments they give to run, which creates the dialog, sets its
 * properties, opens it and suspends until the user accepts or rejects. An empty list from run
 * means no usable choice, and the single-file methods turn it into nullopt.
 */
#include "shared/files/quick_file_dialogs.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <QCoro/QCoroSignal>

namespace {

// FileDialog's answers arrive as QML signals; this turns them into one C++ signal.
class DialogWaiter : public QObject {
  Q_OBJECT
 public slots:
  // Both outcomes end in the one signal that run awaits, with the flag telling them apart.
  void accepted() { emit finished(true); }
  void rejected() { emit finished(false); }
 signals:
  void finished(bool accepted);
};

// Set on the dialog as plain numbers through setProperty, so they must equal the values of the QML
// enum.
constexpr int kOpenFile = 0;   // FileDialog.OpenFile
constexpr int kOpenFiles = 1;  // FileDialog.OpenFiles
constexpr int kSaveFile = 2;   // FileDialog.SaveFile

}  // namespace

QuickFileDialogs::QuickFileDialogs(QQmlEngine* engine, QQuickWindow* window) : engine_(engine), window_(window) {}

QStringList QuickFileDialogs::nameFilters(const QStringList& extensions) {
  // No extensions means no filter at all, which is what the save dialog relies on.
  if (extensions.isEmpty()) return {};
  QStringList globs;
  for (const QString& e : extensions) globs << QStringLiteral("*.") + e;
  // For csv and txt the joined names become "CSV, TXT" and the globs "*.csv *.txt"; only the label
  // is upper-cased.
  return {extensions.join(QStringLiteral(", ")).toUpper() + QStringLiteral(" (") + globs.join(u' ') +
          QStringLiteral(")")};
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::askSavePath(QString suggestedName) {
  auto task = run(kSaveFile, suggestedName, {});
  const QStringList paths = co_await task;
  if (paths.isEmpty()) co_return std::nullopt;
  co_return paths.front();
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::askOpenPath(QStringList extensions) {
  auto task = run(kOpenFile, QString(), extensions);
  const QStringList paths = co_await task;
  if (paths.isEmpty()) co_return std::nullopt;
  co_return paths.front();
}

QCoro::Task<QStringList> QuickFileDialogs::askOpenPaths(QStringList extensions) {
  auto task = run(kOpenFiles, QString(), extensions);
  co_return co_await task;
}

// The arguments are taken by value because the coroutine is suspended while the dialog is open and
// needs its own copies.
QCoro::Task<QStringList> QuickFileDialogs::run(int fileMode, QString suggestedName, QStringList extensions) {
  const bool save = fileMode == kSaveFile;
  // The QPointers turn null once the engine or window is destroyed; callers then see the same
  // answer as a cancel.
  if (!engine_ || !window_) co_return QStringList();
  QQmlComponent component(engine_);
  component.setData("import QtQuick.Dialogs\nFileDialog {}\n", QUrl());
  // Created in two steps so that the properties below are in place before completeCreate finishes
  // the object.
  QObject* dialog = component.beginCreate(engine_->rootContext());
  // Null when the component has errors, for instance when the QtQuick.Dialogs module is not
  // installed.
  if (!dialog) throw FileExchangeError(QStringLiteral("no file dialog: ") + component.errorString());
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(window_.data()));
  dialog->setProperty("fileMode", fileMode);
  dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
  if (save) dialog->setProperty("currentFile", QUrl::fromLocalFile(QDir(folder).filePath(suggestedName)));
  dialog->setProperty("nameFilters", nameFilters(extensions));
  component.completeCreate();

  // Lives in the coroutine frame, so it outlasts the wait below.
  DialogWaiter waiter;
  // The dialog is known here only as a QObject, so its signals are connected by name.
  QObject::connect(dialog, SIGNAL(accepted()), &waiter, SLOT(accepted()));
  QObject::connect(dialog, SIGNAL(rejected()), &waiter, SLOT(rejected()));
  QMetaObject::invokeMethod(dialog, "open");
  auto answer = qCoro(&waiter, &DialogWaiter::finished);
  const bool accepted = co_await answer;
  QList<QUrl> chosen;
  if (fileMode == kOpenFiles) {
    // The list is read by its exact type when the property has it, otherwise converted item by
    // item.
    const QVariant files = dialog->property("selectedFiles");
    if (files.metaType() == QMetaType::fromType<QList<QUrl>>())
      chosen = files.value<QList<QUrl>>();
    else
      for (const QVariant& url : files.toList()) chosen.append(url.toUrl());
  } else
    chosen.append(dialog->property("selectedFile").toUrl());
  // Nothing else owns the dialog. Deletion is deferred because this code may be running inside one
  // of its signals, and it comes after the selection was read.
  dialog->deleteLater();
  QStringList paths;
  // The selection is collected on a reject too, but dropped here.
  if (!accepted) co_return paths;
  // URLs that are not local files are left out, so a choice made only of those also comes back
  // empty.
  for (const QUrl& url : chosen)
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  co_return paths;
}

#include "quick_file_dialogs.moc"
