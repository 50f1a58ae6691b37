#pragma once

// The payment methods page: the signed-in tenant's methods, active and inactive, each with
// its switch, and the editor that renames a method or adds one. Methods are never deleted
// here. Screens build it through QML with their `services` (App.services).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

#include "core/container/service_container.h"
#include "features/pos/domain/pos_models.h"

class PaymentMethodsPageState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* services READ services WRITE setServices NOTIFY changed)
  // The methods by their order: {id, name, kind (a kind's name; an unknown stored kind is
  // "other"), active}.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // The editor: a new method (kind chips shown) or the method being renamed.
  Q_PROPERTY(bool editorNew READ editorNew NOTIFY editorChanged)
  Q_PROPERTY(QString editorName READ editorName WRITE setEditorName NOTIFY editorChanged)
  Q_PROPERTY(QString editorKind READ editorKind WRITE setEditorKind NOTIFY editorChanged)
  // The kinds a new method may take, in their order.
  Q_PROPERTY(QStringList editorKinds READ editorKinds CONSTANT)

 public:
  explicit PaymentMethodsPageState(QObject* parent = nullptr);

  QObject* services() const { return services_; }
  void setServices(QObject* services);
  void attach(ServiceContainer& ref);

  QVariantList rows() const;
  Q_INVOKABLE void setActive(const QString& id, bool active);

  // Prepares the editor for that method, or for a new one when the id is empty.
  Q_INVOKABLE void edit(const QString& id);
  bool editorNew() const { return editingId_.isEmpty(); }
  const QString& editorName() const { return editorName_; }
  void setEditorName(const QString& name);
  QString editorKind() const { return paymentKindName(editorKind_); }
  void setEditorKind(const QString& kind);
  static QStringList editorKinds();
  // The dialog closed, confirmed or not: a confirmed name that is not blank is saved (a new
  // method, or the new name of the one edited; its kind stays). True when something was saved.
  Q_INVOKABLE void finishEdit(bool confirmed);
  QCoro::Task<bool> finishing(bool confirmed);

 signals:
  void changed();
  void editorChanged();

 private:
  QPointer<QObject> services_;
  ServiceContainer* ref_ = nullptr;
  QString editingId_;
  QString editorName_;
  PaymentKind editorKind_ = PaymentKind::other;
};
