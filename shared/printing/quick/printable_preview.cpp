/*
 * Keeps a QML item's implicit size and picture in step with a printable view. A new view, its
 * changed signal or a new item width leads to relayout(), which asks for a repaint.
 */
#include "shared/printing/quick/printable_preview.h"

#include <QtGui/QPainter>

PrintablePreview::PrintablePreview(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void PrintablePreview::setView(PrintableView* view) {
  if (view_ == view) return;
  // Without this the former view would go on triggering layouts here.
  if (changed_) disconnect(changed_);
  view_ = view;
  if (view_) changed_ = connect(view_, &PrintableView::changed, this, &PrintablePreview::relayout);
  relayout();
  emit viewChanged();
}

void PrintablePreview::relayout() {
  if (!view_) {
    setImplicitSize(0, 0);
    update();
    return;
  }
  setImplicitWidth(view_->logicalWidth());
  // Before the item has a width, the height is worked out for the view's own width.
  const qreal width = this->width() > 0 ? this->width() : view_->logicalWidth();
  setImplicitHeight(view_->heightForWidth(width));
  update();
}

void PrintablePreview::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // Height alone does not matter: the layout depends only on width.
  if (newGeometry.width() != oldGeometry.width()) relayout();
}

void PrintablePreview::paint(QPainter* painter) {
  if (!view_ || width() <= 0) return;
  view_->paint(*painter, width());
}
