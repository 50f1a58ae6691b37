// The cost of a thermal print: encoding a 576 × 2000 receipt picture in ESC/POS, TSPL and ZPL,
// set against copying the packed one-bit picture (the floor of any encoding), and drawing a
// 40-line receipt into its one-bit picture.
//
// Its own entry (a QGuiApplication: receipts draw text), so bench_main.cpp is not linked in.

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstring>

#include "shared/printing/mono_bitmap.h"
#include "shared/printing/print_encoder.h"
#include "tests/fakes/sample_receipt_view.h"

namespace {

MonoBitmap receiptPicture() {
  const int width = 576, height = 2000, bytesPerRow = 72;
  QByteArray bits(bytesPerRow * height, '\0');
  quint32 x = 0x9E3779B9u;
  for (auto& byte : bits) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<char>(x);
  }
  return MonoBitmap(width, height, bits);
}

void BM_CopyPackedPicture(benchmark::State& state) {
  const MonoBitmap picture = receiptPicture();
  QByteArray target(picture.bits().size(), '\0');
  for (auto _ : state) {
    std::memcpy(target.data(), picture.bits().constData(), picture.bits().size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * picture.bits().size());
}
BENCHMARK(BM_CopyPackedPicture);

void BM_EncodeReceipt(benchmark::State& state) {
  const auto language = static_cast<PrinterLanguage>(state.range(0));
  const MonoBitmap picture = receiptPicture();
  for (auto _ : state) {
    QByteArray job = PrintEncoder::image(language, picture, 1, 80);
    benchmark::DoNotOptimize(job.data());
  }
  state.SetLabel(printerLanguageName(language).toStdString());
  state.SetBytesProcessed(state.iterations() * picture.bits().size());
}
BENCHMARK(BM_EncodeReceipt)
    ->Arg(static_cast<int>(PrinterLanguage::escpos))
    ->Arg(static_cast<int>(PrinterLanguage::tspl))
    ->Arg(static_cast<int>(PrinterLanguage::zpl));

void BM_RenderReceiptToOneBit(benchmark::State& state) {
  SampleReceiptView receipt(state.range(0) != 0, 40);
  for (auto _ : state) {
    const QImage picture = renderPrintable(receipt, 576.0 / 384);
    const MonoBitmap bitmap = MonoBitmap::of(picture, 576);
    benchmark::DoNotOptimize(bitmap.bits().constData());
  }
  state.SetLabel(state.range(0) != 0 ? "ar" : "fr");
  state.counters["rows"] = MonoBitmap::of(renderPrintable(receipt, 1.5), 576).height();
}
BENCHMARK(BM_RenderReceiptToOneBit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
