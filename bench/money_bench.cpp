// The cost of formatting and parsing amounts and quantities, per cell, as a report grows.
#include "core/money/money.h"
#include "core/money/qty.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Amounts of a report: a spread from centimes to millions of dirhams, some negative.
std::vector<qint64> amounts(std::size_t n) {
  std::vector<qint64> out;
  out.reserve(n);
  // Fixed, so a run gets the same amounts as the one before it. It must not be zero: the three
  // xor-shift steps below would turn zero into zero for ever.
  quint64 x = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The remainder keeps the magnitude from 0 to 999,999,999 centimes, that is up to
    // 9,999,999.99.
    const auto value = static_cast<qint64>(x % 1000000000ULL);
    // Indexes 0, 7, 14 and so on become negative, so the sign's handling is part of the measured
    // cost.
    out.push_back(i % 7 == 0 ? -value : value);
  }
  return out;
}

void BM_MoneyFormatCells(benchmark::State& state) {
  const std::vector<qint64> cells = amounts(static_cast<std::size_t>(state.range(0)));
  const MoneyFormatter formatter(QStringLiteral("fr"));
  for (auto _ : state)
    for (qint64 centimes : cells) benchmark::DoNotOptimize(formatter.format(centimes, /*withSymbol=*/false));
  // Counting cells rather than passes makes the rates for 1,000 and 100,000 cells comparable.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MoneyFormatCells)->Arg(1000)->Arg(100000);

// With the symbol: the shop's setting is trimmed on every call; Arabic adds the isolates.
void BM_MoneyFormatWithSymbol(benchmark::State& state) {
  const std::vector<qint64> cells = amounts(1000);
  // The symbol is a setting shared beyond this function, so it is put back after the loop;
  // otherwise benchmarks run later would inherit it.
  const QString previous = currentCurrencySymbol();
  setCurrentCurrencySymbol(state.range(0) != 0 ? QStringLiteral(" € ") : QString());
  const MoneyFormatter formatter(QStringLiteral("ar"));
  for (auto _ : state)
    for (qint64 centimes : cells) benchmark::DoNotOptimize(formatter.format(centimes));
  setCurrentCurrencySymbol(previous);
  state.SetItemsProcessed(state.iterations() * static_cast<qint64>(cells.size()));
}
BENCHMARK(BM_MoneyFormatWithSymbol)->Arg(0)->Arg(1);

void BM_MoneyParseCentimes(benchmark::State& state) {
  // The last text is no amount, so the refusal of bad input is timed together with the accepted
  // forms.
  const std::vector<QString> texts = {QStringLiteral("12,50"), QString::fromUtf16(u"1\u00A0234,5"),
                                      QStringLiteral(" 7 "), QStringLiteral("999999999.99"),
                                      QStringLiteral("not an amount")};
  for (auto _ : state)
    for (const QString& text : texts) benchmark::DoNotOptimize(MoneyInput::parseCentimes(text));
  state.SetItemsProcessed(state.iterations() * static_cast<qint64>(texts.size()));
}
BENCHMARK(BM_MoneyParseCentimes);

void BM_QtyFormatAndParse(benchmark::State& state) {
  const std::vector<qint64> quantities = amounts(1000);
  for (auto _ : state)
    for (qint64 q : quantities) benchmark::DoNotOptimize(Qty::parse(Qty::format(q / 1000)));
  // The division by 1000 brings the values below 1,000,000 in size, and parse receives exactly
  // what format wrote.
  state.SetItemsProcessed(state.iterations() * static_cast<qint64>(quantities.size()));
}
BENCHMARK(BM_QtyFormatAndParse);

}  // namespace
