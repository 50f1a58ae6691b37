/*
 * Makes version 4 and version 7 UUID texts. For version 7, nextBytes draws 16 random bytes,
 * settles the time and counter under the mutex, then writes them with the version and variant bits
 * over the front of the random data. The last time and counter are shared by all callers of one
 * generator, which keeps its ids increasing across threads.
 */
#include "core/ids/uuid.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

#include "core/time/clock.h"

namespace {

void systemRandom(std::uint8_t* out, std::size_t n) {
  auto* generator = QRandomGenerator::system();
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(generator->bounded(256));
}

}  // namespace

QString newUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString newUuidV7() {
  // Declared before the generator, which keeps a reference to it.
  static SystemClock clock;
  static UuidV7Generator generator(clock);
  return generator.next();
}

UuidV7Generator::UuidV7Generator(const Clock& clock, RandomBytes random)
    : clock_(clock), random_(random ? std::move(random) : RandomBytes(systemRandom)) {}

std::array<std::uint8_t, 16> UuidV7Generator::nextBytes() {
  std::array<std::uint8_t, 16> bytes{};
  // Runs outside the lock, so a supplied random function may be called from several threads at
  // once.
  random_(bytes.data(), bytes.size());

  std::int64_t ms;
  std::uint16_t counter;
  {
    std::lock_guard lock(mutex_);
    ms = clock_.nowMs();
    if (ms <= lastMs_) {
      // Same millisecond, or the clock went back: keep counting after the last id.
      ms = lastMs_;
      // After 0xFFF the id borrows the next millisecond and the counter restarts at 0, so order
      // holds even though the time runs slightly ahead.
      if (++counter_ > 0xFFF) {
        ++ms;
        counter_ = 0;
      }
    } else {
      // A fresh millisecond starts the counter at a random point in its lower half,
      // leaving room to count up.
      counter_ = static_cast<std::uint16_t>(((bytes[6] << 8) | bytes[7]) & 0x7FF);
    }
    lastMs_ = ms;
    counter = counter_;
  }

  const auto t = static_cast<std::uint64_t>(ms) & 0xFFFFFFFFFFFFull;
  // Highest byte first, so that comparing bytes or text compares times.
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<std::uint8_t>(t >> (8 * (5 - i)));
  // A counter of 0xABC gives the bytes 0x7A and 0xBC.
  bytes[6] = static_cast<std::uint8_t>(0x70 | ((counter >> 8) & 0x0F));
  bytes[7] = static_cast<std::uint8_t>(counter & 0xFF);
  bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
  return bytes;
}

QString UuidV7Generator::next() { return uuidText(nextBytes()); }

QString uuidText(const std::array<std::uint8_t, 16>& bytes) {
  static const char digits[] = "0123456789abcdef";
  QString text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.append(QLatin1Char('-'));
    text.append(QLatin1Char(digits[bytes[i] >> 4]));
    text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
  }
  return text;
}
