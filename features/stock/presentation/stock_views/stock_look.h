#pragma once

// What the stock views compute for drawing, for QML: the avatar's initials and tones, the
// decode width of pictures, quantities with their unit, the stock badge, the dates, and the
// message keys of the stock enumerations (read with L10n.messages.text so that they follow the
// language).

#include <QtQml/qqmlregistration.h>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtGui/QColor>

class StockLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit StockLook(QObject* parent = nullptr);

  Q_INVOKABLE QColor productToneOf(const QString& key) const;
  // product: a row map (color, categoryId, parentId) or null; toneKey: text or null.
  Q_INVOKABLE QColor avatarTone(const QVariant& product, const QVariant& toneKey, const QString& name) const;
  Q_INVOKABLE QString initials(const QString& name) const;
  Q_INVOKABLE double letterSize(double side) const;
  Q_INVOKABLE QColor darkLetter(const QColor& tone) const;
  Q_INVOKABLE int decodeWidth(double side, double devicePixelRatio) const;

  // unit: its stored name ("kg"); qtyMilli: thousandths.
  Q_INVOKABLE QString unitFormat(const QString& unit, double qtyMilli) const;
  // The unit's label key; a name that is none is a piece.
  Q_INVOKABLE QString unitLabelKey(const QString& unit) const;
  // "untracked", "out", "low" or "normal" for a row map (trackStock, qtyMilli, minStockMilli).
  Q_INVOKABLE QString badgeState(const QVariant& row) const;

  Q_INVOKABLE QString formatDateTime(const QDateTime& moment) const;
  // The day part of formatDateTime: "05/03/2024".
  Q_INVOKABLE QString formatDate(const QDateTime& moment) const;

  // The message keys; empty for a stored name this version does not know.
  Q_INVOKABLE QString docTypeTitleKey(const QString& type) const;
  Q_INVOKABLE QString docStatusLabelKey(const QString& status) const;
  Q_INVOKABLE QString reasonLabelKey(const QString& reason) const;
  Q_INVOKABLE QString movementLabelKey(const QString& kind) const;
};
