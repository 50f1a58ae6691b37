#pragma once

// The supplier form of one opening (editSupplierDialog): name, phone and opening debt as typed,
// whether the opening debt may be changed, and the answer it closes with. It only collects;
// whoever opened it saves.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>

#include "features/suppliers/application/supplier_form.h"

class SupplierEditorState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
  Q_PROPERTY(QString openingDebt READ openingDebt WRITE setOpeningDebt NOTIFY changed)
  Q_PROPERTY(bool canDebt READ canDebt NOTIFY changed)
  // The interface language: the opening debt's field shows the shop's currency in it.
  Q_PROPERTY(QString language MEMBER language_ NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)

 public:
  explicit SupplierEditorState(QObject* parent = nullptr);

  // supplier: supplierMap of the supplier edited, or null for a new one.
  Q_INVOKABLE void start(const QVariant& supplier, const QString& initialName, bool canDebt);
  // supplierInputMap of the answer, or null (not confirmed, blank name, unreadable amount).
  Q_INVOKABLE QVariant finish(bool confirmed) const;
  // False while the opening debt holds a text that is not an amount: the form stays open.
  Q_INVOKABLE bool openingDebtValid() const;

  bool isNew() const { return !supplier_.has_value(); }
  const QString& name() const { return values_.name; }
  void setName(const QString& v);
  const QString& phone() const { return values_.phone; }
  void setPhone(const QString& v);
  const QString& openingDebt() const { return values_.openingDebt; }
  void setOpeningDebt(const QString& v);
  bool canDebt() const { return values_.canDebt; }
  QString symbol() const;

 signals:
  void changed();

 private:
  QString language_;
  std::optional<Supplier> supplier_;
  SupplierFormValues values_;
};
