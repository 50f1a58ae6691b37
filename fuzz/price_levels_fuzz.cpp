// products.price_levels as stored or synced: read, written again and read back.
#include "features/stock/domain/price_levels.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  const PriceLevelMap levels = PriceLevels::parse(text);
  const std::optional<QString> encoded = PriceLevels::encode(levels);
  const PriceLevelMap again = PriceLevels::parse(encoded);
  // What was written reads back as what was kept.
  if (PriceLevels::encode(again) != encoded) __builtin_trap();
  return 0;
}
