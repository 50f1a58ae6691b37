#pragma once

// The stock document detail page's state ("/bon/:id"): the document followed while the page is
// open, its header, information rows, lines and actions, the actions run one at a time, and
// the A4 / A5 sheet printed or written as a PDF. DocumentDetailPage.qml lays it out.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/stock/application/signed_in_watch.h"
#include "features/stock/data/stock_queries.h"

class AppLocalizations;

std::shared_ptr<SignedInWatch<std::optional<DocumentView>>> documentWatch(ServiceContainer& c, QString documentId);

class DocumentDetailPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString documentId READ documentId WRITE setDocumentId NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // "loading", "failed", "missing" or "ready".
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString typeName READ typeName NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString number READ number NOTIFY changed)
  Q_PROPERTY(QString docStatus READ docStatus NOTIFY changed)
  Q_PROPERTY(bool cancelled READ cancelled NOTIFY changed)
  // Empty for an exit or a transfer.
  Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
  // {icon, caption, value} in their order, those that exist.
  Q_PROPERTY(QVariantList info READ info NOTIFY changed)
  // {productId, name, imagePath, qty, amount (empty for none)}.
  Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
  Q_PROPERTY(QString linesTitle READ linesTitle NOTIFY changed)
  Q_PROPERTY(QStringList actions READ actions NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString editRoute READ editRoute NOTIFY changed)
  Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
  // The paper the shop's document settings start the sheet on.
  Q_PROPERTY(bool paperA5 READ paperA5 NOTIFY changed)
  Q_PROPERTY(bool printing READ printing NOTIFY changed)

 public:
  explicit DocumentDetailPageState(QObject* parent = nullptr);
  DocumentDetailPageState(ServiceContainer& container, QString documentId, QObject* parent = nullptr);
  ~DocumentDetailPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& documentId() const { return documentId_; }
  void setDocumentId(const QString& id);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  QString status() const;
  QString typeName() const;
  QString title() const;
  QString number() const;
  QString docStatus() const;
  bool cancelled() const;
  QString valueText() const;
  QVariantList info() const;
  QVariantList lines() const;
  QString linesTitle() const;
  QStringList actions() const;
  bool busy() const { return busy_; }
  QString editRoute() const;
  QString fileName() const;
  bool paperA5() const;
  bool printing() const { return printing_; }

  const std::optional<DocumentView>& view() const;

  // The actions; the page asks for the permission and the confirmation first.
  Q_INVOKABLE void validate();
  Q_INVOKABLE void cancel(const QString& reason);
  Q_INVOKABLE void removeDraft();
  // Prints through the system dialog, or writes the PDF to `path` (a file URL or path).
  Q_INVOKABLE void print(bool a5);
  Q_INVOKABLE void savePdf(bool a5, const QString& path);

  QCoro::Task<void> runValidate();
  QCoro::Task<void> runCancel(QString reason);
  QCoro::Task<void> runDelete();
  QCoro::Task<QByteArray> pdf(bool a5);

 signals:
  void changed();
  void done(const QString& message);
  void problem(const QString& message);
  void deleted();

 private:
  void attach(ServiceContainer& container);
  void watch();
  std::unique_ptr<AppLocalizations> l10n() const;
  bool beginAction();
  void endAction(std::exception_ptr error, const DocumentView& before, const QString& message);
  QCoro::Task<void> printRun(bool a5, std::optional<QString> path);

  QPointer<QObject> services_;
  ServiceContainer* c_ = nullptr;
  QString documentId_;
  QString language_ = QStringLiteral("fr");
  std::shared_ptr<SignedInWatch<std::optional<DocumentView>>> document_;
  bool busy_ = false;
  bool printing_ = false;
};
