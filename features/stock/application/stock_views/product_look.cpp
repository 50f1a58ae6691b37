/*
 * Works out how a product looks in lists and avatars: tone, initials, letter size, image width and
 * stock badge. Tones without a colour of their own come from a hash of an id or name, so the same
 * key gives the same tone in every run with nothing stored. productRowMap() gathers a product and
 * its stock into the map that QML reads, including the badge computed here.
 */
#include "features/stock/application/stock_views/product_look.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

#include "core/text/text.h"
#include "features/stock/application/stock_views/stock_texts.h"

namespace {

QString firstGrapheme(const QString& word) {
  if (word.isEmpty()) return {};
  // Cutting at a grapheme boundary keeps a letter together with its combining marks, and a
  // surrogate pair whole; taking one QChar could split them.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
  const qsizetype end = finder.toNextBoundary();
  return end > 0 ? word.left(end) : word.left(1);
}

bool present(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

quint32 productToneOf(const QString& key) {
  quint32 h = 0;
  // The mask keeps 31 bits, which unsigned wrap-around does not disturb. For "ab" h is 97, then 97
  // * 31 + 98 = 3105, so the tone at index 5 is used; an empty key gives index 0. Changing this
  // formula would recolour existing products.
  for (const QChar unit : key) h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
  return kProductTones[h % 10];
}

// Takes the first letter of up to two words, so "atlas distribution sud" gives "AD". Leading and
// repeated white space is skipped, and a blank name gives an empty text.
QString productInitials(const QString& name) {
  QString letters;
  int words = 0;
  qsizetype i = 0;
  const qsizetype n = name.size();
  while (i < n && words < 2) {
    while (i < n && isWhiteSpace(name[i])) ++i;
    const qsizetype start = i;
    while (i < n && !isWhiteSpace(name[i])) ++i;
    // No word began before the end of the name, so only white space was left.
    if (i == start) break;
    letters += firstGrapheme(name.mid(start, i - start));
    ++words;
  }
  return letters.toUpper();
}

quint32 avatarTone(const std::optional<ToneSource>& product, const std::optional<QString>& toneKey,
                   const QString& name) {
  // The first source present wins. A category id therefore gives its products one tone unless they
  // have their own colour, and variants without a category share one through their parent's id.
  // Empty ids and keys are passed over, and the name is the last resort.
  if (product && product->color) return quint32(*product->color);
  if (product && present(product->categoryId)) return productToneOf(*product->categoryId);
  if (product && present(product->parentId)) return productToneOf(*product->parentId);
  if (present(toneKey)) return productToneOf(*toneKey);
  return productToneOf(name);
}

// A side of 40 gives 12, raised to 13; 80 gives 24; 120 gives 36, cut to 34.
double avatarLetterSize(double side) { return std::clamp(0.3 * side, 13.0, 34.0); }

quint32 darkLetterTone(quint32 tone) {
  const auto lift = [](quint32 channel) {
    // Moves the channel 55% of the way to white: 0 becomes 140, 100 becomes 185 and 255 stays.
    // Alpha is copied unchanged below.
    const double c = channel / 255.0;
    return quint32(std::lround((c + 0.55 * (1.0 - c)) * 255.0));
  };
  const quint32 a = (tone >> 24) & 0xFF;
  const quint32 r = lift((tone >> 16) & 0xFF);
  const quint32 g = lift((tone >> 8) & 0xFF);
  const quint32 b = lift(tone & 0xFF);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

int avatarDecodeWidth(double side, double devicePixelRatio) {
  // A side of 40 at a ratio of 1.5 gives 60 pixels. The lower bound keeps the width at 1 or more
  // when the product rounds to zero.
  return std::max(1, int(std::lround(side * devicePixelRatio)));
}

QString stockBadgeState(bool trackStock, qint64 qtyMilli, qint64 minStockMilli) {
  // The order decides: an untracked product never shows as out, and a quantity of zero or less is
  // out before the minimum is looked at.
  if (!trackStock) return QStringLiteral("untracked");
  if (qtyMilli <= 0) return QStringLiteral("out");
  // With a minimum of 5000, a quantity of 5000 is low and 5001 is normal. A minimum of 0 turns
  // this state off, so a quantity of 1 is already normal.
  if (minStockMilli >= 1 && qtyMilli <= minStockMilli) return QStringLiteral("low");
  return QStringLiteral("normal");
}

QString stockBadgeState(const ProductWithStock& row) {
  return stockBadgeState(row.product.trackStock, row.qtyMilli, row.product.minStockMilli);
}

QVariantMap productRowMap(const ProductWithStock& row) {
  const Product& p = row.product;
  // A missing text becomes an invalid QVariant instead of an empty string, so QML can tell the two
  // apart.
  const auto text = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
  const ProductUnit unit = parseProductUnit(p.unit);
  // The 64-bit amounts and the colour are passed as doubles to suit JavaScript numbers, while
  // qtyText is formatted from the original integer.
  return {
      {QStringLiteral("id"), p.id},
      {QStringLiteral("name"), p.nameFr},
      {QStringLiteral("nameAr"), text(p.nameAr)},
      {QStringLiteral("barcode"), text(p.barcode)},
      {QStringLiteral("sku"), text(p.sku)},
      {QStringLiteral("imagePath"), text(p.imagePath)},
      {QStringLiteral("color"), p.color ? QVariant(double(*p.color)) : QVariant()},
      {QStringLiteral("categoryId"), text(p.categoryId)},
      {QStringLiteral("parentId"), text(p.parentId)},
      {QStringLiteral("variantLabel"), text(p.variantLabel)},
      {QStringLiteral("unit"), productUnitName(unit)},
      {QStringLiteral("trackStock"), p.trackStock},
      {QStringLiteral("qtyMilli"), double(row.qtyMilli)},
      {QStringLiteral("minStockMilli"), double(p.minStockMilli)},
      {QStringLiteral("salePrice"), double(p.salePrice)},
      {QStringLiteral("qtyText"), ProductUnitL10n::format(unit, row.qtyMilli)},
      {QStringLiteral("badge"), stockBadgeState(row)},
  };
}
