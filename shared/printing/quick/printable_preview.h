#pragma once

// Shows a printable view on screen: the same QPainter drawing that is sent to the printer,
// laid out at the item's width (its implicit size is the view's own).

#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickPaintedItem>

#include "shared/printing/printable_view.h"

class PrintablePreview : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(PrintableView* view READ view WRITE setView NOTIFY viewChanged)

 public:
  explicit PrintablePreview(QQuickItem* parent = nullptr);

  PrintableView* view() const { return view_; }
  void setView(PrintableView* view);

  void paint(QPainter* painter) override;

 signals:
  void viewChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void relayout();

  QPointer<PrintableView> view_;
  QMetaObject::Connection changed_;
};

// The type QML sees for the property.
struct PrintableViewForeign {
  Q_GADGET
  QML_FOREIGN(PrintableView)
  QML_ANONYMOUS
};
