#pragma once

// Passwords and PINs as the database stores them: PBKDF2 with HMAC-SHA256, in the text
// "pbkdf2-sha256$<iterations>$<salt Base64>$<key Base64>". The count travels in the text, so
// a stored hash is always checked with the count that made it. Every derivation runs on a
// worker of its own, never on the calling thread.

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include "core/container/service_container.h"
#include "core/diagnostics/stack_trace.h"

// A stored hash whose salt or key is not Base64.
class FormatError : public TracedError {
 public:
  using TracedError::TracedError;
};

class PasswordHasher {
 public:
  // Stored counts outside 1 to this are refused: the text comes from other devices, and a huge
  // count would hold a worker on every attempt.
  static constexpr int maxIterations = 1'000'000;

  explicit PasswordHasher(int iterations) : iterations(iterations) {}

  // The stored text of a fresh salt and `iterations`. Fails when the count is outside
  // 1 to maxIterations or the system has no random bytes to give.
  QCoro::Task<QString> hash(QString password) const;

  // Whether the password matches the stored text, derived with the text's own count. False
  // for a text of the wrong shape; fails with FormatError when its salt or key is not Base64.
  QCoro::Task<bool> verify(QString password, QString stored) const;

  int iterations;
};

// The hasher of account passwords (120,000 iterations).
extern const Provider<PasswordHasher> passwordHasherProvider;
