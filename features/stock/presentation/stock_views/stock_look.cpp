/*
 * Adapts loosely typed QML values to the typed functions of the stock application code and
 * converts their answers back to colours, texts and numbers. Row maps and nullable arguments first
 * pass through plain() and textOf(), so that the different forms of a missing value end up the
 * same. Stored enumeration names are parsed and then turned into message keys, not translated
 * text. The object holds no state, so calls may come in any order.
 */
#include "features/stock/presentation/stock_views/stock_look.h"

#include <QtCore/QVariantMap>
#include <QtQml/QJSValue>

#include "features/stock/application/stock_views/product_look.h"
#include "features/stock/application/stock_views/stock_texts.h"

namespace {

// A value from QML as a plain one: JavaScript's null and undefined as an invalid value.
QVariant plain(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QJSValue>()) {
    const QJSValue js = value.value<QJSValue>();
    return js.isNull() || js.isUndefined() ? QVariant() : js.toVariant();
  }
  if (value.metaType() == QMetaType::fromType<std::nullptr_t>()) return {};
  return value;
}

// Missing, null and empty values all become nullopt, so callers have a single case for "no text".
std::optional<QString> textOf(const QVariant& raw) {
  const QVariant value = plain(raw);
  if (!value.isValid() || value.isNull()) return std::nullopt;
  const QString text = value.toString();
  return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QColor colorOf(quint32 argb) { return QColor::fromRgba(argb); }

template <class T, class Parse>
std::optional<T> parsed(const QString& name, Parse parse) {
  // Only std::invalid_argument counts as an unknown name; any other exception passes on to the
  // caller.
  try {
    return parse(name);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace

StockLook::StockLook(QObject* parent) : QObject(parent) {}

// The leading :: selects the free function; without it the name would resolve to this method. The
// same holds for avatarTone and formatDateTime below.
QColor StockLook::productToneOf(const QString& key) const { return colorOf(::productToneOf(key)); }

QColor StockLook::avatarTone(const QVariant& product, const QVariant& toneKey, const QString& name) const {
  std::optional<ToneSource> source;
  const QVariant given = plain(product);
  if (given.isValid() && !given.isNull()) {
    const QVariantMap row = given.toMap();
    // An engaged but empty source means there is a product without a colour or category, while
    // nullopt means there is no product at all.
    source = ToneSource{};
    const QVariant color = plain(row.value(QStringLiteral("color")));
    bool number = false;
    // The colour is read as a double because a JavaScript number arrives that way and an opaque
    // ARGB value exceeds a signed 32-bit int: 0xFF123456 is 4279383126. A value that does not
    // convert leaves the colour unset instead of turning it into 0.
    const double argb = color.isValid() && !color.isNull() ? color.toDouble(&number) : 0;
    if (number) source->color = qint64(argb);
    source->categoryId = textOf(row.value(QStringLiteral("categoryId")));
    source->parentId = textOf(row.value(QStringLiteral("parentId")));
  }
  return colorOf(::avatarTone(source, textOf(toneKey), name));
}

QString StockLook::initials(const QString& name) const { return productInitials(name); }

double StockLook::letterSize(double side) const { return avatarLetterSize(side); }

QColor StockLook::darkLetter(const QColor& tone) const { return colorOf(darkLetterTone(tone.rgba())); }

int StockLook::decodeWidth(double side, double devicePixelRatio) const {
  return avatarDecodeWidth(side, devicePixelRatio);
}

QString StockLook::unitFormat(const QString& unit, double qtyMilli) const {
  // The conversion to qint64 cuts off any fraction of a thousandth: 1500.9 becomes 1500.
  return ProductUnitL10n::format(parseProductUnit(unit), qint64(qtyMilli));
}

QString StockLook::unitLabelKey(const QString& unit) const {
  return ProductUnitL10n::labelKey(parseProductUnit(unit)).toString();
}

QString StockLook::badgeState(const QVariant& row) const {
  const QVariantMap map = plain(row).toMap();
  // Keys absent from the row read as false or 0, so an empty or null row counts as untracked with
  // zero quantities.
  return stockBadgeState(map.value(QStringLiteral("trackStock")).toBool(),
                         qint64(map.value(QStringLiteral("qtyMilli")).toDouble()),
                         qint64(map.value(QStringLiteral("minStockMilli")).toDouble()));
}

QString StockLook::formatDateTime(const QDateTime& moment) const {
  return moment.isValid() ? ::formatDateTime(moment) : QString();
}

QString StockLook::formatDate(const QDateTime& moment) const {
  const QString text = formatDateTime(moment);
  // For a text starting "05/03/2024 " the space is at index 10, which leaves the date. An invalid
  // moment gives an empty text; indexOf() then answers -1, and left(-1) returns the whole, still
  // empty, text.
  return text.left(text.indexOf(QLatin1Char(' ')));
}

QString StockLook::docTypeTitleKey(const QString& type) const {
  const auto t = parsed<StockDocType>(type, [](const QString& n) { return parseStockDocType(n); });
  return t ? StockDocTypeL10n::titleKey(*t).toString() : QString();
}

QString StockLook::docStatusLabelKey(const QString& status) const {
  const auto s = parsed<StockDocStatus>(status, [](const QString& n) { return parseStockDocStatus(n); });
  return s ? StockDocStatusL10n::labelKey(*s).toString() : QString();
}

QString StockLook::reasonLabelKey(const QString& reason) const {
  // An empty reason is passed to the parser as nullopt, not as an empty name, since a movement may
  // have no reason.
  const std::optional<StockReason> r = parseStockReason(reason.isEmpty() ? std::nullopt : std::optional(reason));
  return r ? StockReasonL10n::labelKey(*r).toString() : QString();
}

QString StockLook::movementLabelKey(const QString& kind) const {
  return MovementKindL10n::labelKey(parseMovementKind(kind)).toString();
}
