#pragma once

// How a product looks in every list: the initials and tone of its avatar when it has no
// picture, the size its picture is decoded at, and the stock badge beside it. Also the one map
// a product row becomes for the views (ProductAvatar, StockQtyBadge, the picker).

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

#include "core/db/tables/stock_tables.h"
#include "features/stock/domain/product_models.h"

// The ten tones of avatars without a picture (32-bit ARGB), in palette order.
inline constexpr quint32 kProductTones[10] = {0xFF1359A8, 0xFF0E7C86, 0xFF2E7D4F, 0xFF7A6A12, 0xFFB0621B,
                                              0xFFB04A3A, 0xFFA63E6B, 0xFF7448A8, 0xFF4A5DB5, 0xFF5B6B7C};

// The tone of a key: h = (h × 31 + code unit) kept to 31 bits over the UTF-16 code units,
// then palette entry h mod 10.
quint32 productToneOf(const QString& key);

// The first user-perceived character of each of the first two words of the trimmed name,
// upper-cased ("café au lait" gives "CA"); a blank name gives nothing.
QString productInitials(const QString& name);

// What decides an avatar's tone when no picture shows.
struct ToneSource {
  std::optional<qint64> color{};        // the product's own colour (ARGB)
  std::optional<QString> categoryId{};  // the product's category
  std::optional<QString> parentId{};    // a variant takes its parent's tone
};

// The product's own colour, else the tone of its category id, else of its parent id, else of
// the avatar's tone key, else of the name as given. Empty keys count as none.
quint32 avatarTone(const std::optional<ToneSource>& product, const std::optional<QString>& toneKey,
                   const QString& name);

// The letters' size: 0.3 × the side, within 13 … 34.
double avatarLetterSize(double side);
// The tone's letters in the dark theme: each channel 55 % of the way to white.
quint32 darkLetterTone(quint32 tone);
// The width a picture is decoded at: the side in device pixels, to the nearest pixel.
int avatarDecodeWidth(double side, double devicePixelRatio);

// The stock badge of a row: "untracked" (shows "—"), "out", "low" or "normal".
QString stockBadgeState(const ProductWithStock& row);
QString stockBadgeState(bool trackStock, qint64 qtyMilli, qint64 minStockMilli);

// The map of a row for the views: id, name, nameAr, barcode, sku, imagePath, color (null
// without one), categoryId, parentId, variantLabel, unit, trackStock, qtyMilli, minStockMilli,
// salePrice, qtyText (the quantity with its unit) and badge (stockBadgeState).
QVariantMap productRowMap(const ProductWithStock& row);
