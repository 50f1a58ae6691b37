// The two other JSON columns of products: pack_items and variant_groups, each read, written
// again and read back; and the variant labels of the groups.
#include "features/stock/domain/product_models.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  // A quantity below one thousandth reads as 0 and is then written as 0, which reads as no
  // component: the second reading is the stable one.
  const std::vector<PackItem> items = PackItem::parse(PackItem::encode(PackItem::parse(text)));
  if (PackItem::parse(PackItem::encode(items)) != items) __builtin_trap();
  const std::vector<VariantGroup> groups = VariantGroup::parse(text);
  if (VariantGroup::parse(VariantGroup::encode(groups)) != groups) __builtin_trap();
  // Combinations multiply: only a few thousand labels are spelled out (the count stops
  // growing past that, so it cannot overflow).
  constexpr qint64 kMostLabels = 4096;
  qint64 count = 1;
  for (const VariantGroup& g : groups) {
    count *= std::max<qint64>(1, g.options.size());
    if (count > kMostLabels) break;
  }
  if (count <= kMostLabels) VariantGroup::combinations(groups);
  return 0;
}
