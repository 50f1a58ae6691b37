/*
 * Turns a one-bit bitmap, or a short test text, into the byte string a thermal printer expects.
 * image() and testPage() switch on the printer language and append commands and picture data to
 * one growing QByteArray, which they return; no state is kept between calls except the cached
 * processor checks. The ESC/POS branches go through raster() or columns(), CPCL and ZPL through
 * appendHex(), and TSPL through appendInverted(). The last two work in wide vector steps first and
 * finish the remainder byte by byte, so the output is the same on each processor.
 */
#include "shared/printing/print_encoder.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define TALVORIN_X86 1
#endif

namespace {

// Plain byte arrays, not strings: they have no terminator, and the zero in kCut is part of the
// command.
constexpr char kInitialise[] = {27, 64};
constexpr char kFeed[] = {27, 100, 4};
constexpr char kCut[] = {29, 86, 66, 0};
constexpr char kColumnSpacing[] = {27, 51, 24};
constexpr char kDefaultSpacing[] = {27, 50};

// N comes from the array type, so zero bytes inside a command are kept. A string literal passed
// here would also send its terminating zero.
template <std::size_t N>
void append(QByteArray& out, const char (&bytes)[N]) {
  out.append(bytes, N);
}

// Text parts of the label languages: plain ASCII, one byte per character.
void appendAscii(QByteArray& out, const QString& text) { out.append(text.toLatin1()); }

QByteArray number(qint64 n) { return QByteArray::number(n); }

// Sends the picture in bands of at most 512 rows, each with its own header. 1000 rows give bands
// of 512 and 488 rows; a bitmap without rows gives no output.
void raster(QByteArray& out, const MonoBitmap& b) {
  const int bytesPerRow = b.bytesPerRow();
  const char* bits = b.bits().constData();
  for (int r = 0; r < b.height(); r += 512) {
    const int k = std::min(512, b.height() - r);
    // Width in bytes and height in rows go out as two bytes each, low byte first. A band of 488
    // rows ends its header with 232, 1, since 232 + 1 * 256 = 488.
    const char header[] = {29,
                           118,
                           48,
                           0,
                           static_cast<char>(bytesPerRow % 256),
                           static_cast<char>(bytesPerRow / 256),
                           static_cast<char>(k % 256),
                           static_cast<char>(k / 256)};
    out.append(header, sizeof header);
    // The offsets are widened to qsizetype before multiplying, so a long picture does not overflow
    // int.
    out.append(bits + qsizetype(r) * bytesPerRow, qsizetype(k) * bytesPerRow);
  }
}

// Turns the row-wise bitmap into vertical slices: in each band of 24 rows a column becomes three
// bytes, top to bottom, with the upper pixel in the high bit.
void columns(QByteArray& out, const MonoBitmap& b) {
  append(out, kColumnSpacing);
  const int w = b.width();
  const int h = b.height();
  const int bytesPerRow = b.bytesPerRow();
  const auto* bits = reinterpret_cast<const unsigned char*>(b.bits().constData());
  // The last band may reach below the picture but is still sent at its full height: 25 rows make
  // two bands.
  for (int r = 0; r < h; r += 24) {
    const char header[] = {27, 42, 33, static_cast<char>(w % 256), static_cast<char>(w / 256)};
    out.append(header, sizeof header);
    const qsizetype start = out.size();
    // The new bytes start out undefined; the loops below assign w * 3 of them, which is the whole
    // extension. The pointer is taken after the resize because resizing may move the buffer.
    out.resize(start + qsizetype(w) * 3);
    auto* data = reinterpret_cast<unsigned char*>(out.data() + start);
    for (int x = 0; x < w; ++x) {
      // Pixel x sits in byte x >> 3 of its row, leftmost pixel in the top bit: x = 10 is byte 1,
      // mask 0x20.
      const unsigned char mask = 0x80u >> (x & 7);
      for (int j = 0; j < 3; ++j) {
        unsigned char byte = 0;
        for (int k = 0; k < 8; ++k) {
          const int row = r + 8 * j + k;
          // The test row < h must come first: it keeps the read inside the bitmap and leaves rows
          // below the picture white.
          if (row < h && (bits[qsizetype(row) * bytesPerRow + (x >> 3)] & mask)) byte |= 0x80u >> k;
        }
        data[x * 3 + j] = byte;
      }
    }
    // The line feed prints the band and advances by the spacing set at the top, so that the next
    // band follows on.
    out.append('\n');
  }
  // Puts the line spacing back, so the feed after the picture and any later text are not affected
  // by the band setting.
  append(out, kDefaultSpacing);
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Converts in[from] up to in[n - 1]. Both pointers are to the start of the data, as the digits of
// byte i belong at 2 * i.
void hexScalar(const unsigned char* in, char* dst, qsizetype from, qsizetype n) {
  for (qsizetype i = from; i < n; ++i) {
    dst[2 * i] = kHexDigits[in[i] >> 4];
    dst[2 * i + 1] = kHexDigits[in[i] & 15];
  }
}

#if defined(TALVORIN_X86)
// Sixteen bytes at a time: each half becomes '0'..'9' or 'A'..'F'.
qsizetype hexSse2(const unsigned char* in, char* dst, qsizetype n) {
  const __m128i low4 = _mm_set1_epi8(0x0f);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  // The gap between '9' and 'A' in ASCII, which is 7. A half of 11 becomes 11 + 48 + 7 = 66, 'B';
  // a half of 9 gets no extra and becomes 57, '9'.
  const __m128i letters = _mm_set1_epi8('A' - '0' - 10);
  qsizetype i = 0;
  // Only full blocks are read, so nothing past n is touched; the returned count tells the caller
  // where to go on.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // SSE2 has no shift for single bytes. The 16-bit shift drags bits of the neighbouring byte in,
    // and the mask removes them.
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), low4);
    const __m128i lo = _mm_and_si128(v, low4);
    const __m128i hiText = _mm_add_epi8(_mm_add_epi8(hi, zero), _mm_and_si128(_mm_cmpgt_epi8(hi, nine), letters));
    const __m128i loText = _mm_add_epi8(_mm_add_epi8(lo, zero), _mm_and_si128(_mm_cmpgt_epi8(lo, nine), letters));
    // Interleaving puts each high digit before its low digit: the first store holds the text of
    // input bytes 0 to 7, the second that of bytes 8 to 15.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_unpacklo_epi8(hiText, loText));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), _mm_unpackhi_epi8(hiText, loText));
  }
  return i;
}

// Thirty-two bytes at a time, the digits looked up with a byte shuffle.
__attribute__((target("avx2"))) qsizetype hexAvx2(const unsigned char* in, char* dst, qsizetype n) {
  // The shuffle looks up within its own 128-bit lane, hence the sixteen digits are given twice.
  // The function is built for AVX2 whatever the flags of the file, so it may run only after
  // haveAvx2() has said yes.
  const __m256i digits =
      _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', '0', '1', '2',
                       '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m256i low4 = _mm256_set1_epi8(0x0f);
  qsizetype i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i hi = _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(v, 4), low4));
    const __m256i lo = _mm256_shuffle_epi8(digits, _mm256_and_si256(v, low4));
    // Interleaving works within each 128-bit lane: put the lanes back in order.
    const __m256i first = _mm256_unpacklo_epi8(hi, lo);
    const __m256i second = _mm256_unpackhi_epi8(hi, lo);
    // Here first holds the text of bytes 0-7 and 16-23, second that of 8-15 and 24-31. Selector
    // 0x20 joins the two low lanes, bytes 0 to 15, and 0x31 the two high ones, bytes 16 to 31.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * i), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * i + 32), _mm256_permute2x128_si256(first, second, 0x31));
  }
  return i;
}

// Sixty-four bytes at a time, as hexAvx2 does with twice its width.
__attribute__((target("avx512bw"))) qsizetype hexAvx512(const unsigned char* in, char* dst, qsizetype n) {
  // "01234567" and "89ABCDEF" in every lane (the broadcast intrinsic trips GCC 12's warning).
  const long long low = 0x3736353433323130LL;
  // The constants read backwards because x86 stores the lowest byte first: 0x30, '0', lands at
  // index 0 and 0x38, '8', at index 8.
  const long long high = 0x4645444342413938LL;
  const __m512i digits = _mm512_setr_epi64(low, high, low, high, low, high, low, high);
  const __m512i low4 = _mm512_set1_epi8(0x0f);
  // The interleaved halves of lanes 0 and 1, then of lanes 2 and 3, in the order of the text.
  const __m512i firstHalf = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  // Indices 0 to 7 name 64-bit parts of first, 8 to 15 parts of second. Lane 2 of both is 4, 5 and
  // 12, 13, which is the text of input bytes 32 to 47.
  const __m512i secondHalf = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  qsizetype i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __m512i hi = _mm512_shuffle_epi8(digits, _mm512_and_si512(_mm512_srli_epi16(v, 4), low4));
    const __m512i lo = _mm512_shuffle_epi8(digits, _mm512_and_si512(v, low4));
    const __m512i first = _mm512_unpacklo_epi8(hi, lo);
    const __m512i second = _mm512_unpackhi_epi8(hi, lo);
    _mm512_storeu_si512(dst + 2 * i, _mm512_permutex2var_epi64(first, firstHalf, second));
    _mm512_storeu_si512(dst + 2 * i + 64, _mm512_permutex2var_epi64(first, secondHalf, second));
  }
  return i;
}

// Flips whole 32-byte blocks and returns how many bytes it did; the caller does the rest.
__attribute__((target("avx2"))) qsizetype invertAvx2(const unsigned char* in, unsigned char* dst, qsizetype n) {
  const __m256i ones = _mm256_set1_epi8(static_cast<char>(0xff));
  qsizetype i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_xor_si256(v, ones));
  }
  return i;
}

__attribute__((target("avx512f"))) qsizetype invertAvx512(const unsigned char* in, unsigned char* dst, qsizetype n) {
  const __m512i ones = _mm512_set1_epi32(-1);
  qsizetype i = 0;
  for (; i + 64 <= n; i += 64) _mm512_storeu_si512(dst + i, _mm512_xor_si512(_mm512_loadu_si512(in + i), ones));
  return i;
}

bool haveAvx2() {
  // Asked once, on the first call; a static local is initialised safely even when threads arrive
  // together.
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// The processor's and the system's support both (the builtin looks at what the system saves).
bool haveAvx512() {
  // Both features are required, since hexAvx512 needs the byte instructions and invertAvx512 only
  // the foundation set.
  static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return have;
}
#endif

// Grows out by two characters per byte, then fills the gap in place. Every new character gets
// written, because the scalar loop takes whatever the wider steps leave.
void appendHex(QByteArray& out, const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  const qsizetype start = out.size();
  out.resize(start + 2 * n);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  char* dst = out.data() + start;
  qsizetype done = 0;
#if defined(TALVORIN_X86)
  // The widest steps first; each narrower one takes what is left.
  if (haveAvx512()) done = hexAvx512(in, dst, n);
  // Each step starts at done and writes at 2 * done. With AVX-512, 127 bytes split into 64, 32 and
  // 16, and hexScalar takes the last 15.
  if (haveAvx2()) done += hexAvx2(in + done, dst + 2 * done, n - done);
  done += hexSse2(in + done, dst + 2 * done, n - done);
#endif
  hexScalar(in, dst, done, n);
}

// TSPL prints a dot where the bit is 0, while the bitmap marks black with 1, so each byte is
// flipped on its way into the job.
void appendInverted(QByteArray& out, const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  const qsizetype start = out.size();
  out.resize(start + n);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
  qsizetype i = 0;
#if defined(TALVORIN_X86)
  if (haveAvx512()) i = invertAvx512(in, dst, n);
  if (haveAvx2()) i += invertAvx2(in + i, dst + i, n - i);
  const __m128i ones = _mm_set1_epi8(static_cast<char>(0xff));
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_xor_si128(v, ones));
  }
#endif
  for (; i < n; ++i) dst[i] = in[i] ^ 0xffu;
}

QString upperName(PrinterLanguage language) { return printerLanguageName(language).toUpper(); }

}  // namespace

namespace PrintEncoder {

// The length is given because the third byte is zero; without it the array would end after two
// bytes.
QByteArray drawerPulse() { return QByteArray("\x1b\x70\x00\x19\xfa", 5); }

QByteArray hex(const QByteArray& bytes) {
  QByteArray out;
  appendHex(out, bytes);
  return out;
}

// Copies are made in two ways: ESC/POS and CPCL repeat the data in the job, while TSPL and ZPL
// send the picture once and give the printer a count. gapMm is used by TSPL alone.
QByteArray image(PrinterLanguage language, const MonoBitmap& bitmap, int copies, int widthMm,
                 std::optional<int> labelHeightMm, std::optional<int> gapMm) {
  const int B = bitmap.bytesPerRow();
  const int H = bitmap.height();
  const qsizetype N = bitmap.bits().size();
  QByteArray out;
  switch (language) {
    case PrinterLanguage::escpos: {
      const qsizetype bands = (H + 511) / 512;
      // Two bytes to initialise, then per copy the bitmap, an 8-byte header per band and 7 bytes
      // of feed and cut. qMax keeps a negative count from shrinking the sum; with no copies only
      // the initialise goes out.
      out.reserve(2 + qMax(copies, 0) * (N + 8 * bands + 7));
      append(out, kInitialise);
      for (int c = 0; c < copies; ++c) {
        raster(out, bitmap);
        append(out, kFeed);
        append(out, kCut);
      }
      break;
    }
    case PrinterLanguage::escposLegacy: {
      append(out, kInitialise);
      for (int c = 0; c < copies; ++c) {
        columns(out, bitmap);
        append(out, kFeed);
        append(out, kCut);
      }
      break;
    }
    case PrinterLanguage::tspl: {
      // Without a label height the rows decide, at 8 dots per mm and rounded up so the last rows
      // fit: 1001 rows give 1008 / 8 = 126 mm.
      const int h = labelHeightMm ? *labelHeightMm : (H + 7) / 8;
      const int g = gapMm ? *gapMm : 0;
      out.reserve(N + 128);
      appendAscii(out, QStringLiteral("SIZE %1 mm,%2 mm\r\nGAP %3 mm,0 mm\r\nDIRECTION 1\r\nCLS\r\nBITMAP 0,0,%4,%5,0,")
                           .arg(widthMm)
                           .arg(h)
                           .arg(g)
                           .arg(B)
                           .arg(H));
      appendInverted(out, bitmap.bits());
      appendAscii(out, QStringLiteral("\r\nPRINT 1,%1\r\n").arg(copies));
      break;
    }
    case PrinterLanguage::cpcl: {
      // CPCL takes the height in dots, so a 30 mm label is 240; a receipt uses its row count as it
      // is.
      const int h = labelHeightMm ? 8 * *labelHeightMm : H;
      QByteArray one;
      one.reserve(2 * N + 128);
      // The page width is that of whole bytes, so a 20-dot picture with 3 bytes per row is
      // announced as 24 dots.
      appendAscii(one,
                  QStringLiteral("! 0 200 200 %1 1\r\nPAGE-WIDTH %2\r\nEG %3 %4 0 0 ").arg(h).arg(8 * B).arg(B).arg(H));
      appendHex(one, bitmap.bits());
      appendAscii(one, QStringLiteral("\r\nFORM\r\nPRINT\r\n"));
      out.reserve(qMax(copies, 0) * one.size());
      for (int c = 0; c < copies; ++c) out.append(one);
      break;
    }
    case PrinterLanguage::zpl: {
      const int h = labelHeightMm ? 8 * *labelHeightMm : H;
      out.reserve(2 * N + 128);
      out.append("^XA^PW");
      out.append(number(8 * B));
      out.append("^LL");
      out.append(number(h));
      out.append("^PQ");
      out.append(number(copies));
      out.append("^FO0,0^GFA,");
      // Both counts are of bitmap bytes, not of hexadecimal digits: 9600 is followed by 19200
      // digits.
      out.append(number(N));
      out.append(',');
      out.append(number(N));
      out.append(',');
      out.append(number(B));
      out.append(',');
      appendHex(out, bitmap.bits());
      out.append("^FS^XZ");
      break;
    }
  }
  return out;
}

// Needs no bitmap: one line with width and language is built first, then set in the text command
// of the language. The label languages get fixed positions and their own fonts.
QByteArray testPage(PrinterLanguage language, int widthMm) {
  const QString t = QStringLiteral("Test OK - %1 mm - %2").arg(widthMm).arg(upperName(language));
  QByteArray out;
  switch (language) {
    case PrinterLanguage::escpos:
    case PrinterLanguage::escposLegacy:
      append(out, kInitialise);
      appendAscii(out, QStringLiteral("TALVORIN\n") + t + QLatin1Char('\n'));
      append(out, kFeed);
      append(out, kCut);
      break;
    case PrinterLanguage::tspl:
      appendAscii(out,
                  QStringLiteral("SIZE %1 mm,20 mm\r\nGAP 0 mm,0 mm\r\nCLS\r\nTEXT 10,10,\"3\",0,1,1,\"TALVORIN\"\r\n"
                                 "TEXT 10,60,\"2\",0,1,1,\"%2\"\r\nPRINT 1,1\r\n")
                      .arg(widthMm)
                      .arg(t));
      break;
    case PrinterLanguage::cpcl:
      appendAscii(
          out, QStringLiteral("! 0 200 200 160 1\r\nTEXT 4 0 10 10 TALVORIN\r\nTEXT 7 0 10 80 %1\r\nFORM\r\nPRINT\r\n")
                   .arg(t));
      break;
    case PrinterLanguage::zpl:
      appendAscii(out, QStringLiteral("^XA^FO20,20^A0N,40,40^FDTALVORIN^FS^FO20,80^A0N,24,24^FD%1^FS^XZ").arg(t));
      break;
  }
  return out;
}

}  // namespace PrintEncoder
