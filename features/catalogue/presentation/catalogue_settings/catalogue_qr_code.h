#pragma once

// The QR code of the catalogue's link on the link card: black modules on a white rounded
// square with an 8-pixel margin.

#include <QtQml/qqmlregistration.h>
#include <QtCore/QString>
#include <QtQuick/QQuickPaintedItem>

class CatalogueQrCode : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

 public:
  static constexpr qreal kMargin = 8;

  explicit CatalogueQrCode(QQuickItem* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);

  void paint(QPainter* painter) override;
  // The square of that side at the painter's origin; only the white square without a text.
  static void draw(QPainter& painter, qreal side, const QString& text);

 signals:
  void textChanged();

 private:
  QString text_;
};
