// option_groups.options and products.option_group_ids as stored or synced.
#include "features/stock/data/option_item.h"
#include "fuzz/fuzz_input.h"

// Feeds one text to both readers. Malformed input may lose content on the first read, but what was
// kept must survive writing and rereading; a difference traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = fuzzText(data, size);
  const std::vector<OptionItem> options = OptionItem::parse(text);
  if (OptionItem::parse(OptionItem::encode(options)) != options) __builtin_trap();
  const QStringList ids = optionGroupIdsOf(std::optional<QString>(text));
  if (optionGroupIdsOf(encodeOptionGroupIds(ids)) != ids) __builtin_trap();
  return 0;
}
