/*
 * Checks that StockLook treats the different forms of a missing QML value alike when choosing an
 * avatar tone. The expected tone comes from the same free function the application uses, so the
 * test does not depend on particular palette colours.
 */
#include "features/stock/presentation/stock_views/stock_look.h"

#include <gtest/gtest.h>

#include <QtCore/QVariantMap>
#include <QtQml/QJSValue>

#include "features/stock/application/stock_views/product_look.h"

namespace {

TEST(StockLook, AProductWithoutColourFromQmlTakesItsCategorysTone) {
  const StockLook look;
  const QColor category = QColor::fromRgba(productToneOf(QStringLiteral("cat")));
  // What QML hands over for a colour that is not there.
  const QVariant noColour[] = {QVariant(), QVariant::fromValue(nullptr), QVariant::fromValue(QJSValue()),
                               QVariant::fromValue(QJSValue(QJSValue::NullValue))};
  for (const QVariant& colour : noColour) {
    const QVariantMap row{{QStringLiteral("color"), colour}, {QStringLiteral("categoryId"), QStringLiteral("cat")}};
    EXPECT_EQ(look.avatarTone(row, QVariant(), QStringLiteral("Lait")), category) << colour.typeName();
  }
  // Handed over as a double, like a JavaScript number. The category is still present, which shows
  // that the product's own colour wins over it.
  const QVariantMap coloured{{QStringLiteral("color"), double(0xFF123456)},
                             {QStringLiteral("categoryId"), QStringLiteral("cat")}};
  EXPECT_EQ(look.avatarTone(coloured, QVariant(), QStringLiteral("Lait")), QColor::fromRgba(0xFF123456));
  // With a JavaScript null as the product, the tone key alone decides the colour.
  EXPECT_EQ(look.avatarTone(QVariant::fromValue(QJSValue(QJSValue::NullValue)), QStringLiteral("cat"),
                            QStringLiteral("Lait")),
            category);
}

}  // namespace
