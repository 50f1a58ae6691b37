#pragma once

// The logic behind the stock page's product CSV menu: exporting the catalogue, saving the empty
// template, and importing a file after a preview. The menu view (ProductTransferMenu.qml)
// shows what this holds and forwards the user's choices.
//
// Each entry first asks for the products permission: it goes on at once when the current
// employee holds it, stops while nobody is signed in, and otherwise asks the view
// (permissionWanted), whose manager's PIN dialog answers for that one entry (answerPermission). Nothing is written
// before the preview is confirmed; the import then saves row after row (the screen stays live in between) and tells how
// many rows of how many are done. A failure that escapes an entry goes to the log as "Products <entry> failed: <error>"
// and shows the notice errorUnknown. After every wait the entry stops quietly when the menu has left the screen (a
// write already started completes).

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/employees/domain/employee_model.h"
#include "features/stock/data/product_importer.h"

class AppLocalizations;

// Asks for a permission just before an action: true at once when the current employee holds
// it, otherwise what a manager's PIN decides.
using PermissionQuery = std::function<QCoro::Task<bool>(Permission)>;

// The one text of each preview note, with its icon and whether it is told in the danger colour.
struct ImportNote {
  QString icon;
  QString text;
  bool danger = false;

  bool operator==(const ImportNote&) const = default;
};

// What the preview shows of a plan: the stock note, the ignored columns, the first 20 rows in
// error with their reasons, then "+" and the number of the others.
std::vector<ImportNote> importNotes(const AppLocalizations& l10n, const ImportPlan& plan,
                                    const QStringList& ignoredTitles);
// The result dialog's text: the counts, then the lines of the first 10 failures.
QString importResultText(const AppLocalizations& l10n, const ImportResult& result);
// "produits_talvorin_2026-03-05.csv" for that local day.
QString exportFileName(const QDate& day);

class ProductTransferMenuState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  // The preview of the picked file.
  Q_PROPERTY(QString previewFileName READ previewFileName NOTIFY previewChanged)
  Q_PROPERTY(int previewCreates READ previewCreates NOTIFY previewChanged)
  Q_PROPERTY(int previewUpdates READ previewUpdates NOTIFY previewChanged)
  Q_PROPERTY(int previewSkipped READ previewSkipped NOTIFY previewChanged)
  // Each a map {icon, text, danger}.
  Q_PROPERTY(QVariantList previewNotes READ previewNotes NOTIFY previewChanged)
  // How many rows the start button imports; it is disabled at 0.
  Q_PROPERTY(int previewStartCount READ previewStartCount NOTIFY previewChanged)
  // While the confirmed import runs: rows done of rows to do.
  Q_PROPERTY(bool importing READ importing NOTIFY progressChanged)
  Q_PROPERTY(int progressDone READ progressDone NOTIFY progressChanged)
  Q_PROPERTY(int progressTotal READ progressTotal NOTIFY progressChanged)
  // The result of the last import.
  Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)
  Q_PROPERTY(bool resultHasFailures READ resultHasFailures NOTIFY resultChanged)

 public:
  // permission: none asks the view for a manager's PIN when the current employee may not.
  explicit ProductTransferMenuState(ServiceContainer& container, PermissionQuery permission = {},
                                    QObject* parent = nullptr);
  ~ProductTransferMenuState() override;

  bool onScreen() const { return onScreen_; }
  void setOnScreen(bool onScreen);
  bool busy() const { return busy_; }

  QString previewFileName() const { return previewFileName_; }
  int previewCreates() const;
  int previewUpdates() const;
  int previewSkipped() const;
  QVariantList previewNotes() const;
  int previewStartCount() const { return previewCreates() + previewUpdates(); }
  const std::vector<ImportNote>& notes() const { return notes_; }

  bool importing() const { return importing_; }
  int progressDone() const { return int(progressDone_); }
  int progressTotal() const { return int(progressTotal_); }

  QString resultText() const { return resultText_; }
  bool resultHasFailures() const { return resultHasFailures_; }

  // Runs an entry: "export", "import" or "template"; anything else does nothing.
  Q_INVOKABLE void choose(const QString& entry);
  // The preview's two ways out.
  Q_INVOKABLE void confirmImport();
  Q_INVOKABLE void cancelImport();
  // The view's answer to permissionWanted: whether a manager's PIN lent the permission.
  Q_INVOKABLE void answerPermission(bool allowed);

  // The same entries, for callers that wait for them.
  QCoro::Task<void> run(QString entry);
  QCoro::Task<void> applyConfirmed();

 signals:
  void onScreenChanged();
  void busyChanged();
  void previewChanged();
  void progressChanged();
  void resultChanged();
  // Open the preview sheet / the result dialog.
  void previewReady();
  void resultReady();
  // A plain notice to show.
  void notice(const QString& text);
  // Ask for a manager's PIN for this permission (its stored name), then answerPermission.
  void permissionWanted(const QString& permission);
  void permissionAnswered();

 private:
  struct Pending;

  QCoro::Task<void> exportProducts(AuthUser user);
  QCoro::Task<void> saveTemplate();
  QCoro::Task<void> pickAndPlan(AuthUser user);
  QCoro::Task<bool> allowed();
  void failed(const QString& entry, const QString& error);
  void setBusy(bool busy);
  void setProgress(bool importing, qint64 done, qint64 total);
  std::unique_ptr<AppLocalizations> l10n() const;

  ServiceContainer& c_;
  PermissionQuery permission_;
  // While the view asks for a PIN: empty until it answers.
  bool asking_ = false;
  std::optional<bool> answer_;
  bool onScreen_ = true;
  bool busy_ = false;
  QString previewFileName_;
  std::unique_ptr<Pending> pending_;
  std::vector<ImportNote> notes_;
  bool importing_ = false;
  qint64 progressDone_ = 0;
  qint64 progressTotal_ = 0;
  QString resultText_;
  bool resultHasFailures_ = false;
};
