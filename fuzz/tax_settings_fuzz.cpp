// The shared setting "settings.tax" as stored or synced: read, written again and read back.
#include "core/settings/tax_settings.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TaxSettings settings = TaxSettings::fromJson(fuzzText(data, size));
  if (TaxSettings::fromJson(settings.toJsonText()) != settings) __builtin_trap();
  for (qint64 rate : settings.rates()) TaxSettings::formatRate(rate);
  TaxSettings::formatRate(settings.defaultRate());
  return 0;
}
