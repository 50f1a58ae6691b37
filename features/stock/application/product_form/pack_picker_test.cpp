/*
 * Runs one picker through a table of queries and compares the ids it shows, in candidate order,
 * then reads a finished row. The picker is reused, so each case also shows that a new query
 * replaces the previous one.
 */
#include "features/stock/application/product_form/pack_picker.h"

#include <gtest/gtest.h>

namespace {

// A null pointer leaves the optional field without a value, which is different from setting it to
// empty text.
Product product(const char* id, const char* name, const char* barcode = nullptr, const char* sku = nullptr,
                const char* label = nullptr) {
  Product p;
  p.id = QString::fromUtf8(id);
  p.nameFr = QString::fromUtf8(name);
  if (barcode) p.barcode = QString::fromUtf8(barcode);
  if (sku) p.sku = QString::fromUtf8(sku);
  if (label) p.variantLabel = QString::fromUtf8(label);
  return p;
}

TEST(PackPickerTest, TheQueryNarrowsTheCandidates) {
  PackPickerState picker({product("tea", "Thé vert", "6111000000017", "TV-01"),
                          product("tee-s", "T-shirt - S", nullptr, nullptr, "S / Rouge"),
                          product("cup", "Tasse", "ABC12")});
  struct Case {
    const char* query;
    QStringList ids;
  } cases[] = {
      {"", {"tea", "tee-s", "cup"}},
      {"  ", {"tea", "tee-s", "cup"}},
      {"THÉ", {"tea"}},
      {"thé", {"tea"}},
      {"rouge", {"tee-s"}},
      {"tv-0", {"tea"}},
      {"6111000000017", {"tea"}},
      {"611100", {}},
      {"abc12", {"cup"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    picker.setQuery(QString::fromUtf8(c.query));
    QStringList ids;
    // Only ids are compared, so a failure prints a short list.
    for (const Product& p : picker.shown()) ids << p.id;
    EXPECT_EQ(ids, c.ids);
  }
  picker.setQuery(QStringLiteral("rouge"));
  const QVariantMap first = picker.rows().front().toMap();
  EXPECT_EQ(first.value("name").toString(), QStringLiteral("T-shirt - S · S / Rouge"));
  // The T-shirt has no barcode, and its row holds empty text instead.
  EXPECT_EQ(first.value("barcode").toString(), QString());
}

}  // namespace
