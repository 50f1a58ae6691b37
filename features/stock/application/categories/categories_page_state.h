#pragma once

// The categories page ("/categories", and the categories tab of the stock page): the account's
// categories in their till order with the number of products in each, the drag into a new
// order, and the way into the category sheet. CategoriesPage.qml lays it out.
//
// Opening the sheet and reordering first ask for the products permission: at once when the
// current employee holds it, otherwise the view asks for a manager's PIN (permissionWanted,
// answered by answerPermission). A refusal changes nothing and shows nothing. The page never
// moves a row itself: the new order shows when the category list is read again.

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/container/service_container.h"
#include "features/employees/domain/employee_model.h"
#include "features/stock/application/signed_in_watch.h"

class AppLocalizations;

// Category id to the number of the account's active top-level products in it, for the
// signed-in user; one empty map while nobody is signed in. Made for one page and dropped with
// it, so that no product write re-counts while no page shows the counts.
std::shared_ptr<SignedInWatch<QMap<QString, qint64>>> categoryCountsWatch(ServiceContainer& c);

// The ids after a drag: the id at oldIndex taken out and put back at newIndex, where newIndex
// counts the rows before the removal (one less when moving down). Out-of-range indexes change
// nothing.
QStringList reorderedIds(QStringList ids, int oldIndex, int newIndex);

class CategoriesPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
  // {id, name, imagePath, countText} per category, in till order.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  using PermissionQuery = std::function<QCoro::Task<bool>(Permission)>;

  explicit CategoriesPageState(QObject* parent = nullptr);
  // permission: none asks the view for a manager's PIN when the current employee may not.
  explicit CategoriesPageState(ServiceContainer& container, PermissionQuery permission = {}, QObject* parent = nullptr);
  ~CategoriesPageState() override;

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  const QString& language() const { return language_; }
  void setLanguage(const QString& language);

  QVariantList rows() const;
  // The ids as shown.
  QStringList shownIds() const;

  // Asks for the permission, then wants the sheet for that category ("" for a new one).
  Q_INVOKABLE void edit(const QString& categoryId);
  // A row dragged from oldIndex to newIndex (counted before its removal).
  Q_INVOKABLE void reorder(int oldIndex, int newIndex);
  // The view's answer to permissionWanted: whether a manager's PIN lent the permission.
  Q_INVOKABLE void answerPermission(bool allowed);

  QCoro::Task<void> runEdit(QString categoryId);
  QCoro::Task<void> runReorder(int oldIndex, int newIndex);

 signals:
  void changed();
  // Ask for a manager's PIN for this permission (its stored name), then answerPermission.
  void permissionWanted(const QString& permission);
  // Open the category sheet for that category; "" makes a new one.
  void sheetWanted(const QString& categoryId);

 private:
  void attach(ServiceContainer& container);
  QCoro::Task<bool> allowed();

  QPointer<QObject> services_;
  ServiceContainer* c_ = nullptr;
  PermissionQuery permission_;
  QString language_ = QStringLiteral("fr");
  std::shared_ptr<SignedInWatch<QMap<QString, qint64>>> counts_;
  // While the view asks for a PIN; it outlives nothing but the question.
  std::unique_ptr<QPromise<bool>> asking_;
};
