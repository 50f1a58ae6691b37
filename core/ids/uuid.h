#pragma once

// Row identifiers: UUID texts in the usual lower-case 8-4-4-4-12 form.
//
// Version 7 ids start with the creation time in milliseconds, so they sort by creation;
// ids made within one millisecond still increase, through a 12-bit counter that follows
// the time. Version 4 ids are wholly random (the device id, some cart line keys).

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

class Clock;

QString newUuidV4();

// From the process-wide generator, on the system clock.
QString newUuidV7();

class UuidV7Generator {
 public:
  using RandomBytes = std::function<void(std::uint8_t* out, std::size_t n)>;

  // random defaults to the system's secure source.
  explicit UuidV7Generator(const Clock& clock, RandomBytes random = {});

  QString next();
  std::array<std::uint8_t, 16> nextBytes();

 private:
  const Clock& clock_;
  RandomBytes random_;
  std::mutex mutex_;
  std::int64_t lastMs_ = -1;
  std::uint16_t counter_ = 0;
};

// Text form of 16 bytes.
QString uuidText(const std::array<std::uint8_t, 16>& bytes);
